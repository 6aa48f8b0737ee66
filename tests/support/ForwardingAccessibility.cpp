#include "support/ForwardingAccessibility.h"

namespace pellam::test {

using namespace platform;

bool ForwardingAccessibility::isProcessTrusted() {
    return inner_.isProcessTrusted();
}

void ForwardingAccessibility::requestTrust() {
    inner_.requestTrust();
}

AXElementHandle ForwardingAccessibility::createApplication(std::int32_t pid) {
    return inner_.createApplication(pid);
}

AXElementHandle ForwardingAccessibility::createSystemWide() {
    return inner_.createSystemWide();
}

AXError ForwardingAccessibility::setMessagingTimeout(const AXElementHandle& element, float seconds) {
    return inner_.setMessagingTimeout(element, seconds);
}

AXError ForwardingAccessibility::setDeadline(const AXElementHandle& element, double seconds) {
    return inner_.setDeadline(element, seconds);
}

AXResult<AXValue> ForwardingAccessibility::copyAttributeValue(const AXElementHandle& element,
                                                              std::string_view name) {
    return inner_.copyAttributeValue(element, name);
}

AXResult<std::int64_t> ForwardingAccessibility::attributeValueCount(const AXElementHandle& element,
                                                                    std::string_view name) {
    return inner_.attributeValueCount(element, name);
}

AXResult<AXElementHandle> ForwardingAccessibility::copyElementAtPosition(const AXElementHandle& systemWide,
                                                                         float x, float y,
                                                                         std::optional<Date> releasedAt) {
    return inner_.copyElementAtPosition(systemWide, x, y, releasedAt);
}

AXResult<std::int32_t> ForwardingAccessibility::pid(const AXElementHandle& element) {
    return inner_.pid(element);
}

} // namespace pellam::test

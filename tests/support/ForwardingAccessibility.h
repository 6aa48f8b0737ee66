#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Accessibility.h"

namespace pellam::test {

// Passes every request on to another backend. A test derives from it and overrides the one request it
// holds back or counts.
class ForwardingAccessibility : public platform::Accessibility {
public:
    explicit ForwardingAccessibility(platform::Accessibility& inner) : inner_(inner) {}

    bool isProcessTrusted() override;
    void requestTrust() override;
    platform::AXElementHandle createApplication(std::int32_t pid) override;
    platform::AXElementHandle createSystemWide() override;
    platform::AXError setMessagingTimeout(const platform::AXElementHandle& element, float seconds) override;
    platform::AXError setDeadline(const platform::AXElementHandle& element, double seconds) override;
    platform::AXResult<platform::AXValue> copyAttributeValue(const platform::AXElementHandle& element,
                                                             std::string_view name) override;
    platform::AXResult<std::int64_t> attributeValueCount(const platform::AXElementHandle& element,
                                                         std::string_view name) override;
    platform::AXResult<platform::AXElementHandle>
    copyElementAtPosition(const platform::AXElementHandle& systemWide, float x, float y,
                          std::optional<Date> releasedAt) override;
    platform::AXResult<std::int32_t> pid(const platform::AXElementHandle& element) override;

private:
    platform::Accessibility& inner_;
};

} // namespace pellam::test

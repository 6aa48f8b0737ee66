#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Date.h"

namespace pellam::platform {

// Error codes of accessibility requests, with the values of the macOS Accessibility API.
enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    cannotComplete = -25204, // the target did not answer within the messaging timeout
    attributeUnsupported = -25205,
    notImplemented = -25208,
    apiDisabled = -25211,
    noValue = -25212,
};

// An element of some application's accessibility tree. The backend subclasses it; the handle owns
// whatever the backend needs to reach the element and carries its own messaging timeout.
class AXElementRef {
public:
    virtual ~AXElementRef() = default;
};
using AXElementHandle = std::shared_ptr<AXElementRef>;

struct AXPoint {
    double x = 0;
    double y = 0;
    bool operator==(const AXPoint&) const = default;
};
struct AXSize {
    double width = 0;
    double height = 0;
    bool operator==(const AXSize&) const = default;
};

// An attribute value: text, a number (integer, float or boolean), an element, a list of elements,
// a point or a size.
using AXValue = std::variant<std::string, std::int64_t, double, bool, AXElementHandle,
                             std::vector<AXElementHandle>, AXPoint, AXSize>;

template <class T> struct AXResult {
    AXError error = AXError::failure;
    T value{};
    bool ok() const { return error == AXError::success; }
};

// The accessibility operations the program relies on. Every request is synchronous and blocks until
// the target answers or the element's messaging timeout expires. Implementations must be safe to call
// from several threads at once.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    virtual bool isProcessTrusted() = 0;
    // Asks the desktop to grant access; the outcome shows in later isProcessTrusted calls.
    virtual void requestTrust() = 0;

    virtual AXElementHandle createApplication(std::int32_t pid) = 0;
    virtual AXElementHandle createSystemWide() = 0;
    // Later requests through this handle fail with cannotComplete instead of blocking longer.
    virtual AXError setMessagingTimeout(const AXElementHandle& element, float seconds) = 0;
    // Ends the read the handle belongs to `seconds` from now: from then on its requests, and those of every
    // element reached from the same application element, fail with cannotComplete, and a request under way
    // waits no longer, whatever its own timeout. A backend that answers a request with many calls stops
    // between them. Backends without deadlines answer notImplemented, and requests keep their timeouts.
    virtual AXError setDeadline(const AXElementHandle& /*element*/, double /*seconds*/) {
        return AXError::notImplemented;
    }
    virtual AXResult<AXValue> copyAttributeValue(const AXElementHandle& element, std::string_view name) = 0;
    virtual AXResult<std::int64_t> attributeValueCount(const AXElementHandle& element,
                                                       std::string_view name) = 0;
    // The element under a screen point. `releasedAt`: when the click being resolved there ended. An element
    // that had left the point before then (a menu closed or its item left) does not answer, nor one that
    // already answered an earlier release of the same selection (the second click of a double click).
    // Without it: the element there now.
    virtual AXResult<AXElementHandle> copyElementAtPosition(const AXElementHandle& systemWide, float x,
                                                            float y, std::optional<Date> releasedAt) = 0;
    virtual AXResult<std::int32_t> pid(const AXElementHandle& element) = 0;
};

} // namespace pellam::platform

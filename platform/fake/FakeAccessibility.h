#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "FakeClock.h"
#include "FakeElement.h"
#include "platform/Accessibility.h"

namespace pellam::platform {

// In-memory accessibility backend. Applications are scripted element trees; each request to an element
// advances the clock by the element's delay, and fails with cannotComplete when that delay exceeds the
// handle's messaging timeout or reaches past the read's deadline (the clock then advances only that far).
class FakeAccessibility final : public Accessibility {
public:
    // The timeout of a handle that was given none.
    static constexpr float defaultTimeout = 6.0f;

    explicit FakeAccessibility(FakeClock& clock) : clock_(clock) {}

    // Registers an application element for pid and returns it for scripting. Elements reached from it
    // report that pid.
    FakeNode addApplication(std::int32_t pid, FakeNode menuBar = nullptr);
    // The application quits: its elements become invalid and its pid unknown.
    void terminate(std::int32_t pid);
    void setTrusted(bool trusted) { trusted_ = trusted; }
    int trustRequests() const { return trustRequests_; }
    // Number of requests answered so far (timeouts and failures included).
    std::int64_t requestCount() const { return requests_; }

    bool isProcessTrusted() override { return trusted_; }
    void requestTrust() override { ++trustRequests_; }
    AXElementHandle createApplication(std::int32_t pid) override;
    AXElementHandle createSystemWide() override;
    AXError setMessagingTimeout(const AXElementHandle& element, float seconds) override;
    AXError setDeadline(const AXElementHandle& element, double seconds) override;
    AXResult<AXValue> copyAttributeValue(const AXElementHandle& element, std::string_view name) override;
    AXResult<std::int64_t> attributeValueCount(const AXElementHandle& element,
                                               std::string_view name) override;
    AXResult<AXElementHandle> copyElementAtPosition(const AXElementHandle& systemWide, float x, float y,
                                                    std::optional<Date> releasedAt) override;
    AXResult<std::int32_t> pid(const AXElementHandle& element) override;

    // The backend's element reference: a node, the pid it was reached through, its own timeout and the
    // deadline it shares with every element reached from the same application element.
    class Handle;

private:
    // Charges the request's time to the clock; success when the element answers in time.
    AXError answer(const Handle& handle);

    FakeClock& clock_;
    std::mutex mutex_;
    std::map<std::int32_t, FakeNode> applications_;
    FakeNode systemWide_ = FakeElement::make("AXSystemWide");
    std::atomic<bool> trusted_ = true;
    std::atomic<int> trustRequests_ = 0;
    std::atomic<std::int64_t> requests_ = 0;
};

} // namespace pellam::platform

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "AtspiConnectionPool.h"
#include "AtspiElement.h"
#include "AtspiSelectionTracker.h"
#include "AtspiWindowLocator.h"
#include "platform/Accessibility.h"

namespace pellam::platform {

class AtspiCalls;

// Accessibility over AT-SPI 2. Applications' menu bars are presented in the menu-bar shape the scraper
// reads: a placeholder system menu first, then each top-level menu with its menu as its one child.
// A menu bar is read in bulk on its first request and answered from memory for the handles reached from
// the same createApplication. Safe to use from several threads: each request borrows its own connection.
class AtspiAccessibility final : public Accessibility {
public:
    static constexpr float defaultTimeout = 6.0f;

    AtspiAccessibility();
    ~AtspiAccessibility() override;

    bool isProcessTrusted() override;
    void requestTrust() override;
    AXElementHandle createApplication(std::int32_t pid) override;
    AXElementHandle createSystemWide() override;
    AXError setMessagingTimeout(const AXElementHandle& element, float seconds) override;
    AXResult<AXValue> copyAttributeValue(const AXElementHandle& element, std::string_view name) override;
    AXResult<std::int64_t> attributeValueCount(const AXElementHandle& element,
                                               std::string_view name) override;
    AXResult<AXElementHandle> copyElementAtPosition(const AXElementHandle& systemWide, float x,
                                                    float y) override;
    AXResult<std::int32_t> pid(const AXElementHandle& element) override;

    // True once the selected-menu-item listener is subscribed (tests wait for it).
    bool listening() const { return tracker_.listening(); }

private:
    std::optional<std::string> busNameOf(AtspiApplicationState& app, AtspiCalls& calls);
    AXResult<std::shared_ptr<const AtspiMenuSnapshot>>
    snapshotOf(AtspiApplicationState& app, AtspiCalls& calls, std::uint64_t timeoutUsec);
    AXResult<std::vector<AXElementHandle>> children(const AtspiElement& element, AtspiCalls& calls);
    AXResult<AXValue> nodeAttribute(const AtspiElement& element, std::string_view name, AtspiCalls& calls);

    AtspiConnectionPool pool_;
    AtspiWindowLocator windows_;
    std::mutex busNamesMutex_;
    std::map<std::int32_t, std::string> busNames_; // pid → bus name, checked before each use
    AtspiSelectionTracker tracker_;
};

} // namespace pellam::platform

#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AtspiConnectionPool.h"
#include "AtspiElement.h"
#include "AtspiSelectionTracker.h"
#include "AtspiWindowLocator.h"
#include "ScreenScale.h"
#include "platform/Accessibility.h"

namespace pellam::platform {

class AtspiCalls;

// Accessibility over AT-SPI 2. Applications' menu bars are presented in the menu-bar shape the scraper
// reads: a placeholder system menu first, then each top-level menu with its menu as its one child.
// A menu bar is read in bulk on its first request and answered from memory for the handles reached from
// the same createApplication. Safe to use from several threads: each request borrows its own connection.
// Positions (AXPosition, AXSize, copyElementAtPosition) are in the logical pixels of the screen scale it was
// given; each application's own coordinates, device or logical pixels, are converted at this boundary.
class AtspiAccessibility final : public Accessibility {
public:
    static constexpr float defaultTimeout = 6.0f;
    // How long a menu item answers a click without a place after it was deselected: the click that picks
    // an item also closes its menu, and the menu may tell so before the click reaches us.
    static constexpr std::chrono::milliseconds unplacedClickGrace{300};

    AtspiAccessibility();
    ~AtspiAccessibility() override;

    bool isProcessTrusted() override;
    void requestTrust() override;
    AXElementHandle createApplication(std::int32_t pid) override;
    AXElementHandle createSystemWide() override;
    AXError setMessagingTimeout(const AXElementHandle& element, float seconds) override;
    // For the handles of one application element; the system-wide element has none.
    AXError setDeadline(const AXElementHandle& element, double seconds) override;
    AXResult<AXValue> copyAttributeValue(const AXElementHandle& element, std::string_view name) override;
    AXResult<std::int64_t> attributeValueCount(const AXElementHandle& element,
                                               std::string_view name) override;
    // A point that is not a number (a click whose place nobody knows, as in a Wayland session) gives the
    // menu item or menu title the toolkit marks as hovered, while its menu is open or just closed by the
    // click.
    AXResult<AXElementHandle> copyElementAtPosition(const AXElementHandle& systemWide, float x, float y,
                                                    std::optional<Date> releasedAt) override;
    AXResult<std::int32_t> pid(const AXElementHandle& element) override;

    // The screens as the program's windows see them; until it is called, positions pass unconverted.
    void setScreenScale(ScreenScale scale);

    // True once the selected-menu-item listener is subscribed (tests wait for it).
    bool listening() const { return tracker_.listening(); }

private:
    std::optional<std::string> busNameOf(AtspiApplicationState& app, AtspiCalls& calls);
    AXResult<std::shared_ptr<const AtspiMenuSnapshot>> snapshotOf(AtspiApplicationState& app,
                                                                  AtspiCalls& calls,
                                                                  std::uint64_t timeoutUsec,
                                                                  std::uint64_t deadlineUsec);
    AXResult<std::vector<AXElementHandle>> children(const AtspiElement& element, AtspiCalls& calls);
    AXResult<AXValue> nodeAttribute(const AtspiElement& element, std::string_view name, AtspiCalls& calls);
    ScreenScale screenScale();
    // The space the application on `busName` reports positions in, measured once per screen scale from its
    // frames (their extents when the caller has them) against its windows on the X server; device pixels
    // when nothing tells.
    ScreenScale::Space spaceOf(const std::string& busName, std::int32_t pid, const ScreenScale& scale,
                               AtspiCalls& calls,
                               const std::vector<std::optional<atspi::Extents>>* frames = nullptr);

    AtspiConnectionPool pool_;
    AtspiWindowLocator windows_;
    std::mutex busNamesMutex_;
    std::map<std::int32_t, std::string> busNames_; // pid → bus name, checked before each use
    AtspiSelectionTracker tracker_;
    std::mutex scaleMutex_;
    ScreenScale scale_;
    std::map<std::string, ScreenScale::Space> spaces_; // bus name → its application's space, for scale_
};

} // namespace pellam::platform

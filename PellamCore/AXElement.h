#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Accessibility.h"

namespace pellam {

// Attribute names of a menu item's shortcut.
namespace AXMenuAttribute {
inline constexpr std::string_view cmdChar = "AXMenuItemCmdChar";
inline constexpr std::string_view cmdVirtualKey = "AXMenuItemCmdVirtualKey";
inline constexpr std::string_view cmdGlyph = "AXMenuItemCmdGlyph";
inline constexpr std::string_view cmdModifiers = "AXMenuItemCmdModifiers";
inline constexpr std::string_view markChar = "AXMenuItemMarkChar";
} // namespace AXMenuAttribute

// An accessibility element with its request timeout. Every failed read is an absent value, and so is
// what another program could only hand over to hurt the reader: a text longer than any label, a child
// list longer than any menu.
class AXElement {
public:
    static constexpr std::size_t maxTextBytes = 4096;
    // Children past this many are not taken.
    static constexpr std::size_t maxChildren = 4096;

    // Applies the timeout to the reference when it is greater than 0.
    AXElement(platform::Accessibility& ax, platform::AXElementHandle raw, float timeout);

    static AXElement application(platform::Accessibility& ax, std::int32_t pid, float timeout);
    static AXElement systemWide(platform::Accessibility& ax, float timeout);
    // `releasedAt`: when the click being resolved at the point ended (see copyElementAtPosition).
    static std::optional<AXElement> elementAt(platform::Accessibility& ax, double x, double y, float timeout,
                                              std::optional<Date> releasedAt = std::nullopt);
    static bool isTrusted(platform::Accessibility& ax);
    static void requestTrust(platform::Accessibility& ax);

    // The same reference with another timeout.
    AXElement withTimeout(float timeout) const;
    // Ends the read this element belongs to (every element reached from the same application element)
    // `seconds` from now, where the backend can; false where it cannot.
    bool setDeadline(double seconds) const;

    std::optional<platform::AXValue> value(std::string_view name) const;
    std::optional<std::string> string(std::string_view name) const;
    std::optional<std::int64_t> integer(std::string_view name) const;
    std::optional<bool> boolean(std::string_view name) const;
    std::optional<AXElement> element(std::string_view name) const;
    std::optional<platform::AXPoint> point(std::string_view name) const;
    std::optional<platform::AXSize> size(std::string_view name) const;
    std::vector<AXElement> children() const;
    std::int64_t childCount() const;

    std::optional<std::string> role() const { return string("AXRole"); }
    std::optional<std::string> title() const { return string("AXTitle"); }
    std::optional<std::string> axDescription() const { return string("AXDescription"); }
    bool isEnabled() const { return boolean("AXEnabled").value_or(true); }
    std::optional<std::int32_t> pid() const;

    const platform::AXElementHandle& raw() const { return raw_; }
    float timeout() const { return timeout_; }

private:
    platform::Accessibility* ax_;
    platform::AXElementHandle raw_;
    float timeout_;
};

} // namespace pellam

#pragma once

#include "platform/linux/AtspiKeyBinding.h"

#include <optional>
#include <string_view>

namespace pellam::platform {

// The shortcut a Gecko <key> element gives, as Gecko's Linux builds read it ("accel" is Ctrl there), in
// the form menu items carry their shortcuts.
class GeckoKey {
public:
    // `key` is one character ("O", "+"), from the element or from its Fluent message's .key; when empty,
    // `keycode` names the key ("VK_F5", "VK_PAGE_UP"). `modifiers` lists Gecko's modifier names separated
    // by commas or spaces ("accel,shift"). Absent when the key is none that a menu could show: no key, a
    // key with no printable character or known name, or a modifier that has no equivalent here.
    static std::optional<AtspiKeyBinding> binding(std::string_view key, std::string_view keycode,
                                                  std::string_view modifiers);
};

} // namespace pellam::platform

#pragma once

#include "platform/linux/AtspiKeyBinding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {

// One bindsym (or unbindsym) command of sway's configuration once its variables are resolved: its options,
// its key combination ("Mod4+Shift+q") and the command it runs.
class SwayBindsym {
public:
    // What sway tells the bindings of a mode apart by: a later binding with the same replaces the earlier
    // one, and unbindsym with the same removes it.
    struct Identity {
        bool operator==(const Identity&) const = default;
        std::string device = "*"; // --input-device, "*" for every keyboard
        std::uint32_t options =
            0;         // --release, --locked, --inhibited, --to-code: each makes a binding of its own
        int group = 0; // the layout group (1–4) it is bound in, 0 for every group
        std::uint32_t modifiers = 0;        // sway's modifier mask
        std::vector<std::uint32_t> keysyms; // ascending
        bool pointer = false;               // a mouse button, or a key bound over a window's border or title
    };

    Identity identity;
    std::string combo;   // the key combination as written
    std::string command; // what the binding runs; empty for unbindsym
    // The key as menu items carry theirs; absent when it cannot be shown: a mouse button, a chord of several
    // keys, a modifier without a name (Lock, Mod2, Mod3, Mod5) or a key with neither character nor name.
    std::optional<AtspiKeyBinding> key;

    struct Parsed;
    // Reads the arguments that follow "bindsym" (with `unbind`, "unbindsym"), quotes and escapes as sway's
    // command reader leaves them.
    static Parsed parse(const std::vector<std::string>& arguments, bool unbind);
};

struct SwayBindsym::Parsed {
    std::optional<SwayBindsym> binding;
    std::string error; // what sway refuses in the command, when it does
};

} // namespace pellam::platform

#pragma once

#include <vector>

#include "ShippedShortcutsReader.h"
#include "platform/Accessibility.h"
#include "platform/DesktopShortcuts.h"
#include "platform/GlobalInput.h"
#include "platform/KeyboardLayout.h"
#include "platform/SettingsStore.h"
#include "platform/Workspace.h"

namespace pellam {

// The desktop services the application runs on; main picks the backend and keeps them alive.
struct PlatformServices {
    platform::Accessibility& accessibility;
    platform::GlobalInput& input;
    platform::Workspace& workspace;
    platform::KeyboardLayout& keyboardLayout;
    platform::SettingsStore& settings;
    // What programs ship in place of shortcuts on their menus, in the order they are tried.
    std::vector<ShippedShortcutsReader::Source> shipped;
    // The desktop's own bindings; none where they cannot be read.
    platform::DesktopShortcuts* desktop = nullptr;
};

} // namespace pellam

#pragma once

#include "platform/Accessibility.h"
#include "platform/GlobalInput.h"
#include "platform/KeyboardLayout.h"
#include "platform/SettingsStore.h"
#include "platform/ShortcutsWindows.h"
#include "platform/Workspace.h"

namespace pellam {

// The desktop services the application runs on; main picks the backend and keeps them alive.
struct PlatformServices {
    platform::Accessibility& accessibility;
    platform::GlobalInput& input;
    platform::Workspace& workspace;
    platform::KeyboardLayout& keyboardLayout;
    platform::SettingsStore& settings;
    platform::ShortcutsWindows& shortcutsWindows;
};

} // namespace pellam

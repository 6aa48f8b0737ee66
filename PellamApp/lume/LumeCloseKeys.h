#pragma once

class QWidget;

namespace pellam {

// The keys that close a window of Pellam's, as they close the desktops' own preference windows: Escape,
// Ctrl+W and whatever else the desktop binds to Close. A dialog closed by them is rejected.
struct LumeCloseKeys {
    static void install(QWidget& window);
};

} // namespace pellam

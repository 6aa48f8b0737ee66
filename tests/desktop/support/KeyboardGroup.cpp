#include "KeyboardGroup.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace pellam::test {
namespace {

using DisplayPointer = std::unique_ptr<Display, int (*)(Display*)>;

DisplayPointer open() {
    return DisplayPointer(XOpenDisplay(nullptr), XCloseDisplay);
}

} // namespace

bool KeyboardGroup::lock(unsigned group) {
    const auto display = open();
    if (!display || !XkbLockGroup(display.get(), XkbUseCoreKbd, group)) {
        return false;
    }
    XSync(display.get(), False);
    return true;
}

int KeyboardGroup::current() {
    const auto display = open();
    XkbStateRec state{};
    if (!display || XkbGetState(display.get(), XkbUseCoreKbd, &state) != Success) {
        return -1;
    }
    return state.group;
}

bool KeyboardGroup::press(const std::vector<std::pair<unsigned, bool>>& keys) {
    const auto display = open();
    if (!display) {
        return false;
    }
    for (const auto& [code, down] : keys) {
        if (!XTestFakeKeyEvent(display.get(), code, down ? True : False, 0)) {
            return false;
        }
    }
    XSync(display.get(), False);
    return true;
}

} // namespace pellam::test

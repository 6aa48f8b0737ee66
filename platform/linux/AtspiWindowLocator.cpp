#include "AtspiWindowLocator.h"

#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace pellam::platform {

namespace {

std::vector<unsigned long> cardinals(Display* dpy, Window window, const char* name, Atom type) {
    std::vector<unsigned long> out;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(dpy, name, True);
    if (atom == None || XGetWindowProperty(dpy, window, atom, 0, 1 << 16, False, type, &actualType, &format,
                                           &count, &after, &data) != Success)
        return out;
    if (data && format == 32 && actualType == type) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        out.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return out;
}

} // namespace

void AtspiWindowLocator::DisplayCloser::operator()(_XDisplay* display) const {
    XCloseDisplay(display);
}

AtspiWindowLocator::AtspiWindowLocator() = default;
AtspiWindowLocator::~AtspiWindowLocator() = default;

_XDisplay* AtspiWindowLocator::display() {
    if (!display_)
        display_.reset(XOpenDisplay(nullptr));
    return display_.get();
}

bool AtspiWindowLocator::hasXInput2() {
    std::lock_guard lock(mutex_);
    Display* dpy = display();
    if (!dpy)
        return false;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error))
        return false;
    int major = 2, minor = 0;
    return XIQueryVersion(dpy, &major, &minor) == Success && major >= 2;
}

std::vector<AtspiWindowLocator::Client> AtspiWindowLocator::clients(Display* dpy) {
    std::vector<Client> out;
    const Window root = DefaultRootWindow(dpy);
    auto windows = cardinals(dpy, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (windows.empty())
        windows = cardinals(dpy, root, "_NET_CLIENT_LIST", XA_WINDOW);
    // Stacking order is bottom to top.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(dpy, *it, &attributes) || attributes.map_state != IsViewable)
            continue;
        int left = 0, top = 0;
        Window child = None;
        if (!XTranslateCoordinates(dpy, *it, root, 0, 0, &left, &top, &child))
            continue;
        out.push_back(
            {*it, {double(left), double(top), double(attributes.width), double(attributes.height)}});
    }
    return out;
}

std::optional<std::int32_t> AtspiWindowLocator::pidAt(double x, double y) {
    std::lock_guard lock(mutex_);
    Display* dpy = display();
    if (!dpy)
        return std::nullopt;
    for (const Client& client : clients(dpy)) {
        const auto& r = client.rect;
        if (x < r.x || y < r.y || x >= r.x + r.width || y >= r.y + r.height)
            continue;
        const auto pid = cardinals(dpy, client.window, "_NET_WM_PID", XA_CARDINAL);
        if (!pid.empty())
            return static_cast<std::int32_t>(pid.front());
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<ScreenScale::Rect> AtspiWindowLocator::windowsOf(std::int32_t pid) {
    std::vector<ScreenScale::Rect> out;
    std::lock_guard lock(mutex_);
    Display* dpy = display();
    if (!dpy)
        return out;
    for (const Client& client : clients(dpy)) {
        const auto owner = cardinals(dpy, client.window, "_NET_WM_PID", XA_CARDINAL);
        if (!owner.empty() && static_cast<std::int32_t>(owner.front()) == pid)
            out.push_back(client.rect);
    }
    return out;
}

} // namespace pellam::platform

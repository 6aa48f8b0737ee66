#include "support/XftDpi.h"

#include <memory>
#include <sstream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pellam::test {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

Atom resourceManager(Display* display) {
    return XInternAtom(display, "RESOURCE_MANAGER", False);
}

std::optional<std::string> read(Display* display) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), resourceManager(display), 0, 1 << 20, False,
                           XA_STRING, &type, &format, &count, &after, &data) != Success) {
        return std::nullopt;
    }
    std::optional<std::string> value;
    if (data && type == XA_STRING && format == 8) {
        value.emplace(reinterpret_cast<const char*>(data), count);
    }
    if (data) {
        XFree(data);
    }
    return value;
}

void write(Display* display, const std::optional<std::string>& value) {
    if (value) {
        XChangeProperty(display, DefaultRootWindow(display), resourceManager(display), XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(value->data()),
                        static_cast<int>(value->size()));
    } else {
        XDeleteProperty(display, DefaultRootWindow(display), resourceManager(display));
    }
    XSync(display, False);
}

} // namespace

std::optional<XftDpi> XftDpi::set(int dpi) {
    const DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        return std::nullopt;
    }
    const auto saved = read(display.get());
    std::string merged;
    std::istringstream lines(saved.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Xft.dpi:")) {
            merged += line + "\n";
        }
    }
    merged += "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    write(display.get(), merged);
    return XftDpi(saved);
}

XftDpi::XftDpi(XftDpi&& other) noexcept : saved_(std::move(other.saved_)), owner_(other.owner_) {
    other.owner_ = false;
}

XftDpi& XftDpi::operator=(XftDpi&& other) noexcept {
    if (this != &other) {
        restore();
        saved_ = std::move(other.saved_);
        owner_ = other.owner_;
        other.owner_ = false;
    }
    return *this;
}

XftDpi::~XftDpi() {
    restore();
}

void XftDpi::restore() {
    if (!owner_) {
        return;
    }
    owner_ = false;
    if (const DisplayHandle display{XOpenDisplay(nullptr)}) {
        write(display.get(), saved_);
    }
}

} // namespace pellam::test

#pragma once

#include <optional>
#include <string>

namespace pellam::test {

// A scaled display as users set one up: Xft.dpi in the X resources of the test desktop (the
// RESOURCE_MANAGER property of the root window, which `xrdb -merge` writes), merged into what was there.
// Programs started afterwards read it. The destructor puts back what was there before.
class XftDpi {
public:
    // Nothing when the X server cannot be reached.
    static std::optional<XftDpi> set(int dpi);

    XftDpi(XftDpi&& other) noexcept;
    XftDpi& operator=(XftDpi&& other) noexcept;
    XftDpi(const XftDpi&) = delete;
    XftDpi& operator=(const XftDpi&) = delete;
    ~XftDpi();

private:
    explicit XftDpi(std::optional<std::string> saved) : saved_(std::move(saved)) {}
    void restore();

    std::optional<std::string> saved_; // the resources before; nothing when there were none
    bool owner_ = true;
};

} // namespace pellam::test

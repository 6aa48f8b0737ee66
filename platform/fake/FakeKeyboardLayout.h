#pragma once

#include "platform/KeyboardLayout.h"

#include <map>

namespace pellam::platform {

// A keyboard layout given as a table from macOS key codes to text; keys not in it have no text.
class FakeKeyboardLayout : public KeyboardLayout {
public:
    FakeKeyboardLayout() = default;
    explicit FakeKeyboardLayout(std::map<std::int64_t, std::string> keys) : keys_(std::move(keys)) {}

    std::optional<std::string> text(std::int64_t keyCode) override;
    void set(std::int64_t keyCode, std::string text) { keys_[keyCode] = std::move(text); }

private:
    std::map<std::int64_t, std::string> keys_;
};

} // namespace pellam::platform

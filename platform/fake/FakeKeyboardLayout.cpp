#include "FakeKeyboardLayout.h"

namespace pellam::platform {

std::optional<std::string> FakeKeyboardLayout::text(std::int64_t keyCode) {
    const auto found = keys_.find(keyCode);
    return found == keys_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace pellam::platform

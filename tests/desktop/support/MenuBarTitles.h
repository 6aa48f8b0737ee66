#pragma once

#include <optional>
#include <vector>

#include "AXElement.h"
#include "platform/Accessibility.h"

namespace pellam::test {

// The titles along an application's menu bar, as the accessibility backend reads them; none when it
// shows no menu bar.
std::vector<AXElement> menuBarTitles(const AXElement& application);

// The centre of an element, in the backend's coordinates; nothing while it has no extent (a menu that is
// not open yet).
std::optional<platform::AXPoint> centre(const AXElement& element);

} // namespace pellam::test

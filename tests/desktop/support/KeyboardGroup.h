#pragma once

#include <utility>
#include <vector>

namespace pellam::test {

// The keyboard group (layout of the list) in force on the test desktop, as a user switches it, and keys
// pressed under it. xdotool cannot do the pressing: it locks the group that holds each key it sends, even
// one sent by its code, for the time of the press.
class KeyboardGroup {
public:
    // The group stays locked until changed again or a new keymap comes.
    static bool lock(unsigned group);
    static int current(); // -1 when the server cannot be asked
    // X key codes going down (true) or up (false), in order.
    static bool press(const std::vector<std::pair<unsigned, bool>>& keys);
};

} // namespace pellam::test

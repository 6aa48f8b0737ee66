#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace pellam::test {

// Types, clicks or moves the pointer on the test desktop; fails the test when xdotool does.
inline void xdotool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

} // namespace pellam::test

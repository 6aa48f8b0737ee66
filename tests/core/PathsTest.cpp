#include "Paths.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(PathsTest, SupportFolderFollowsXdgDataHomeThenHome) {
    struct Case {
        std::optional<std::string> dataHome, home;
        const char* expected;
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        {"/data", "/home/ann", "/data/Pellam"},
        {none, "/home/ann", "/home/ann/.local/share/Pellam"},
        {"", "/home/ann", "/home/ann/.local/share/Pellam"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/Pellam"}, // relative values are invalid
        {none, "relative", ""},
        {none, none, ""},
    };
    for (const auto& c : cases) {
        test::ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Paths::support(), std::filesystem::path(c.expected));
    }
}

TEST(PathsTest, FilesLiveInTheSupportFolder) {
    test::ScopedEnv dataHome("XDG_DATA_HOME", "/data");
    EXPECT_EQ(Paths::usage(), std::filesystem::path("/data/Pellam/usage.json"));
    EXPECT_EQ(Paths::indexCache(), std::filesystem::path("/data/Pellam/indexes"));

    test::ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    test::ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_TRUE(Paths::usage().empty());
    EXPECT_TRUE(Paths::indexCache().empty());
}

} // namespace
} // namespace pellam

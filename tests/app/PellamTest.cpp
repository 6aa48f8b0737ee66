#include "shell/Pellam.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using Arguments = std::vector<std::string>;

TEST(Pellam, OnlyAnExactPreviewFlagAfterTheProgramPathStartsPreviewMode) {
    struct Case {
        Arguments arguments;
        std::optional<Arguments> preview;
    };
    const Case cases[] = {
        {{"pellam"}, std::nullopt},
        {{}, std::nullopt},
        {{"pellam", "--preview"}, Arguments{}},
        {{"pellam", "x", "--preview", "a", "b"}, Arguments{"a", "b"}},
        {{"pellam", "--preview", "a", "--preview"}, Arguments{"a", "--preview"}},
        {{"pellam", "--Preview"}, std::nullopt},
        {{"pellam", "--preview=all"}, std::nullopt},
        {{"--preview"}, std::nullopt},
        {{"--preview", "--preview", "--all"}, Arguments{"--all"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pellam::previewArguments(c.arguments), c.preview) << testing::PrintToString(c.arguments);
    }
}

} // namespace
} // namespace pellam

#include "welcome/WelcomeView.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "Bundle.h"
#include "L10n.h"
#include "lume/LumeLabel.h"
#include "shell/AutostartEntry.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace pellam {
namespace {

TEST(WelcomeView, SaysThatPellamStartsAtLoginOnlyWhileItDoes) {
    L10n::setBundleProvider([base = Bundle(PELLAM_RESOURCES_DIR, {"en"})] { return base; });
    struct Reset {
        ~Reset() { L10n::resetForTesting(); }
    } reset;
    test::TempDir dir;
    const test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    const auto says = [] {
        const WelcomeView view({});
        const auto labels = view.findChildren<LumeLabel*>();
        return std::any_of(labels.begin(), labels.end(), [](const LumeLabel* label) {
            return label->text() == "Pellam will start when you log in. You can change this in Settings.";
        });
    };
    EXPECT_FALSE(says());
    ASSERT_EQ(AutostartEntry::forRunningProgram().setEnabled(true), std::nullopt);
    EXPECT_TRUE(says());
}

} // namespace
} // namespace pellam

#include "welcome/WelcomeView.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "Bundle.h"
#include "L10n.h"
#include "lume/LumeButton.h"
#include "lume/LumeCard.h"
#include "lume/LumeLabel.h"
#include "shell/AutostartEntry.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace pellam {
namespace {

class WelcomeViewTest : public testing::Test {
protected:
    WelcomeViewTest() {
        L10n::setBundleProvider([base = Bundle(PELLAM_RESOURCES_DIR, {"en"})] { return base; });
    }
    ~WelcomeViewTest() override { L10n::resetForTesting(); }

    static bool says(const QWidget& widget, const QString& text) {
        const auto labels = widget.findChildren<LumeLabel*>();
        return std::any_of(labels.begin(), labels.end(),
                           [&](const LumeLabel* label) { return label->text() == text; });
    }

    test::TempDir dir;
    const test::ScopedEnv config{"XDG_CONFIG_HOME", dir.path().string()};
};

TEST_F(WelcomeViewTest, SaysThatPellamStartsAtLoginOnlyWhileItDoes) {
    const auto startsAtLogin = [] {
        return says(WelcomeView({}), "Pellam will start when you log in. You can change this in Settings.");
    };
    EXPECT_FALSE(startsAtLogin());
    ASSERT_EQ(AutostartEntry::forRunningProgram().setEnabled(true), std::nullopt);
    EXPECT_TRUE(startsAtLogin());
}

TEST_F(WelcomeViewTest, ShowsACardForEachThingPellamLacks) {
    struct Case {
        const char* what;
        WelcomeView::Missing missing;
        bool accessibilityCard;
        bool inputCard;
    };
    const Case cases[] = {
        {"accessibility", {true, false}, true, false},
        {"accessibility and the devices", {true, true}, true, true},
        {"the devices only: no button for a permission already granted", {false, true}, false, true},
        {"neither, yet input failed: the accessibility card, never an empty window",
         {false, false},
         true,
         false},
    };
    for (const auto& c : cases) {
        const WelcomeView view({}, c.missing);
        EXPECT_EQ(!view.accessibilityCard()->isHidden(), c.accessibilityCard) << c.what;
        EXPECT_EQ(!view.inputCard()->isHidden(), c.inputCard) << c.what;
        EXPECT_EQ(view.grantButton()->parentWidget(), view.accessibilityCard()) << c.what;
    }

    const WelcomeView view({}, {false, true});
    EXPECT_TRUE(
        says(*view.inputCard(),
             "This session does not let Pellam read the keyboard and mouse, so it cannot tell when you "
             "hold the trigger key. Install Pellam's package: its input helper reads them and passes on "
             "modifier keys, shortcuts and clicks, never what you type."));
}

// Accessibility granted while the devices are still withheld: the open window drops the card it no
// longer needs and asks for less room, which refits the window.
TEST_F(WelcomeViewTest, DropsTheAccessibilityCardWhenItIsGrantedWhileOpen) {
    WelcomeView view({}, {true, true});
    const int before = view.sizeHint().height();
    view.setMissing({false, true});
    EXPECT_TRUE(view.accessibilityCard()->isHidden());
    EXPECT_FALSE(view.inputCard()->isHidden());
    EXPECT_LT(view.sizeHint().height(), before);
}

} // namespace
} // namespace pellam

#include "coach/NudgeView.h"

#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "support/ShippedTables.h"
#include "view/Keycap.h"

namespace pellam {
namespace {

using Mod = KeyCombo::Modifiers;

class NudgeViewTest : public testing::Test {
protected:
    void useLanguage(const std::string& code) { tables.use(code); }

    test::ShippedTables tables;
};

const KeyCombo saveAs(Mod{Mod::shift, Mod::control}, "S");

TEST_F(NudgeViewTest, TextsOfBothKindsInEnglishAndGerman) {
    struct Case {
        const char* language;
        NudgeView::Kind kind;
        std::string caption, label, announcement;
    };
    const std::vector<Case> cases{
        {"en", NudgeView::Teach{3}, "Clicks this week: 3", "Save As\u2026 has a shortcut: Control Shift S",
         "Save As\u2026. Shortcut: Control Shift S"},
        {"en", NudgeView::Graduated{}, "Learned. That is the last you will hear of it.",
         "Save As\u2026 learned. Pellam will not mention it again.",
         "Save As\u2026. Shortcut: Control Shift S"},
        {"de", NudgeView::Teach{12}, "Klicks diese Woche: 12",
         "Save As\u2026 hat ein Tastenk\u00FCrzel: Strg Umschalt S",
         "Save As\u2026. Tastenk\u00FCrzel: Strg Umschalt S"},
        {"de", NudgeView::Graduated{}, "Gelernt. Davon h\u00F6ren Sie nichts mehr.",
         "Save As\u2026 gelernt. Pellam erw\u00E4hnt es nicht mehr.",
         "Save As\u2026. Tastenk\u00FCrzel: Strg Umschalt S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        useLanguage(c.language);
        // The title is the application's own text and is never translated.
        const NudgeView view("Save As\u2026", saveAs, c.kind);
        EXPECT_EQ(view.caption(), c.caption);
        EXPECT_EQ(view.accessibleLabel(), c.label);
        EXPECT_EQ(view.announcement(), c.announcement);
    }
}

// The caps show the words Linux keyboards carry, so they are as wide as those words, in either language.
TEST_F(NudgeViewTest, KeyCapsShowLinuxWords) {
    struct Case {
        const char* language;
        KeyCombo combo;
        std::vector<std::string> caps;
    };
    const std::vector<Case> cases{
        {"en", saveAs, {"Ctrl", "Shift", "S"}},
        {"en", KeyCombo(Mod::command, "\u232B"), {"Super", "Backspace"}},
        {"de", saveAs, {"Strg", "Umschalt", "S"}},
    };
    for (const auto& c : cases) {
        useLanguage(c.language);
        double width = -3;
        for (const auto& cap : c.caps)
            width += Keycap(cap, false, SheetDensity::regular).size().width() + 3;
        const NudgeView view("Delete", c.combo, NudgeView::Teach{3});
        EXPECT_DOUBLE_EQ(view.capsFrame().width(), width) << c.combo.display() << " " << c.language;
        EXPECT_DOUBLE_EQ(view.capsFrame().height(), SheetDensity::regular.capHeight);
        // Caps sit inside the toast, 16 points from its right edge.
        EXPECT_DOUBLE_EQ(view.capsFrame().right() + 16, view.size().width());
    }
}

TEST_F(NudgeViewTest, VeryLongTitlesAreCutSoTheToastStaysSmall) {
    const NudgeView shortTitle("Save", saveAs, NudgeView::Teach{3});
    const NudgeView longTitle(std::string(300, 'W'), saveAs, NudgeView::Teach{3});
    EXPECT_LT(longTitle.size().width(), shortTitle.size().width() + 400);
}

// Draws a toast on a transparent image: rounded, dark, its icon in the colour of its kind.
QImage render(const NudgeView& view) {
    QImage image(view.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter);
    painter.end();
    return image;
}

// The most saturated colour in the icon's place.
QColor iconColour(const QImage& image) {
    QColor best;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < 40; ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (!best.isValid() || colour.hsvSaturation() > best.hsvSaturation())
                best = colour;
        }
    }
    return best;
}

TEST_F(NudgeViewTest, DrawsADarkRoundedToastWithTheIconOfItsKind) {
    const NudgeView teach("Save", saveAs, NudgeView::Teach{3});
    const NudgeView graduated("Save", saveAs, NudgeView::Graduated{});
    for (const NudgeView* view : {&teach, &graduated}) {
        const QImage image = render(*view);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "corners are cut round";
        const QColor middle = image.pixelColor(image.width() / 2, 2);
        EXPECT_GT(middle.alpha(), 200);
        EXPECT_LT(middle.lightness(), 90);
    }
    // The check mark of a graduation is green; the teaching icon is the accent's blue-grey.
    const QColor check = iconColour(render(graduated));
    EXPECT_GT(check.green(), check.red() + 60);
    EXPECT_GT(check.green(), check.blue() + 40);
    const QColor keyboard = iconColour(render(teach));
    EXPECT_GT(keyboard.blue(), keyboard.red());
    EXPECT_LT(keyboard.green(), keyboard.blue());
}

} // namespace
} // namespace pellam

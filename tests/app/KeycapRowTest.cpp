#include "view/KeycapRow.h"

#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "lume/LumeFont.h"
#include "support/ShippedTables.h"
#include "view/Keycap.h"
#include "view/ModifierCaps.h"

namespace pellam {
namespace {

using Mod = KeyCombo::Modifiers;

// Looks texts up in the shipped tables, in English unless a test asks otherwise.
class KeycapRowTest : public testing::Test {
protected:
    void useLanguage(const std::string& code) { tables.use(code); }

    test::ShippedTables tables;
};

const KeyCombo allFive(Mod{Mod::function, Mod::control, Mod::option, Mod::shift, Mod::command}, "X");

TEST_F(KeycapRowTest, CapsShowLinuxModifierNamesThenTheKey) {
    struct Case {
        KeyCombo combo;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases{
        {KeyCombo(Mod{Mod::shift, Mod::command}, "Z"), {"Shift", "Super", "Z"}},
        {KeyCombo(Mod::control, "\u2326"), {"Ctrl", "Del"}},
        {allFive, {"Fn", "Ctrl", "Alt", "Shift", "Super", "X"}},
        {KeyCombo(Mod(), "F5"), {"F5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeycapRow::labels(c.combo), c.labels) << c.combo.display();
}

TEST_F(KeycapRowTest, SpokenNamesModifiersInFixedOrderThenTheKey) {
    struct Case {
        KeyCombo combo;
        std::string spoken;
    };
    const std::vector<Case> cases{
        {KeyCombo(Mod{Mod::shift, Mod::command}, "Z"), "Shift Super Z"},
        {KeyCombo(Mod::control, "\u2326"), "Control Delete"},
        {KeyCombo(Mod(), "F5"), "F5"},
        {allFive, "Function Control Alt Shift Super X"},
        {KeyCombo(Mod::command, "["), "Super Left Bracket"},
        {KeyCombo(Mod::command, "\\"), "Super Backslash"},
        {KeyCombo(Mod::option, "\u21DF"), "Alt Page Down"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeycapRow::spoken(c.combo), c.spoken) << c.combo.display();
}

TEST_F(KeycapRowTest, CapsAndSpokenNamesFollowTheChosenLanguage) {
    useLanguage("de");
    const KeyCombo combo(Mod{Mod::control, Mod::shift}, "\u2190");
    EXPECT_EQ(KeycapRow::labels(combo), (std::vector<std::string>{"Strg", "Umschalt", "\u2190"}));
    EXPECT_EQ(KeycapRow::spoken(combo), "Strg Umschalt Pfeil nach links");
}

// Named keys are stored with Mac glyphs; caps show the words Linux desktops use, and screen readers speak
// what the cap shows. Arrows, punctuation, letters and function keys keep their labels on the cap.
TEST_F(KeycapRowTest, NamedKeysShowAndSpeakTheDesktopsWordsInEachLanguage) {
    struct Case {
        std::string key;
        std::string englishCap, englishSpoken;
        std::string germanCap, germanSpoken;
    };
    const std::vector<Case> cases{
        {"\u2326", "Del", "Delete", "Entf", "Entfernen"},
        {"\u232B", "Backspace", "Backspace", "R\u00FCcktaste", "R\u00FCcktaste"},
        {"\u238B", "Esc", "Escape", "Esc", "Escape"},
        {"\u21A9", "Enter", "Enter", "Eingabe", "Eingabe"},
        {"\u2324", "Enter", "Enter", "Eingabe", "Eingabe"},
        {"\u21E5", "Tab", "Tab", "Tab", "Tabulator"},
        {"\u21DE", "PgUp", "Page Up", "Bild\u2191", "Bild auf"},
        {"\u21DF", "PgDn", "Page Down", "Bild\u2193", "Bild ab"},
        {"\u2196", "Home", "Home", "Pos1", "Pos1"},
        {"\u2198", "End", "End", "Ende", "Ende"},
        {"Insert", "Ins", "Insert", "Einfg", "Einf\u00FCgen"},
        {"Space", "Space", "Space", "Leertaste", "Leertaste"},
        {"Help", "Help", "Help", "Hilfe", "Hilfe"},
        {"\u2193", "\u2193", "Down Arrow", "\u2193", "Pfeil nach unten"},
        {"]", "]", "Right Bracket", "]", "Eckige Klammer zu"},
        {"F12", "F12", "F12", "F12", "F12"},
        {"7", "7", "7", "7", "7"},
    };
    for (const bool german : {false, true}) {
        useLanguage(german ? "de" : "en");
        // The sheet looks the words up once and reuses them for every row.
        const ModifierCaps caps = ModifierCaps::current();
        for (const auto& c : cases) {
            const KeyCombo combo(Mod::shift, c.key);
            const std::string& cap = german ? c.germanCap : c.englishCap;
            const std::string& spoken = german ? c.germanSpoken : c.englishSpoken;
            const std::string shift = german ? "Umschalt" : "Shift";
            EXPECT_EQ(caps.labels(combo), (std::vector<std::string>{shift, cap})) << c.key << german;
            EXPECT_EQ(caps.spoken(combo), shift + " " + spoken) << c.key << german;
            EXPECT_EQ(KeycapRow::labels(combo), caps.labels(combo)) << c.key << german;
            EXPECT_EQ(KeycapRow::spoken(combo), caps.spoken(combo)) << c.key << german;
        }
    }
}

TEST_F(KeycapRowTest, EstimatedWidthCountsTheCharactersShown) {
    struct Case {
        KeyCombo combo;
        SheetDensity density;
        double width;
    };
    const std::vector<Case> cases{
        // "Ctrl" is four characters: 20 + 6 * 4; a one-character key is a square cap; 3 after each.
        {KeyCombo(Mod::control, "X"), SheetDensity::regular, (20 + 24 + 3) + (20 + 3)},
        // A named key counts its word, not its glyph: "Backspace" is nine characters.
        {KeyCombo(Mod::control, "\u232B"), SheetDensity::regular, (20 + 24 + 3) + (20 + 54 + 3)},
        {KeyCombo(Mod(), "F5"), SheetDensity::regular, 20 + 12 + 3},
        {KeyCombo(Mod{Mod::shift, Mod::command}, "S"), SheetDensity::compact,
         (17 + 30 + 3) + (17 + 30 + 3) + (17 + 3)},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(KeycapRow::estimatedWidth(c.combo, c.density), c.width) << c.combo.display();
}

TEST(Keycap, CountsCharactersAsReadersSeeThem) {
    struct Case {
        QString text;
        std::size_t count;
    };
    const std::vector<Case> cases{
        {"S", 1}, {"F5", 2}, {"\u2326", 1}, {"E\u0301", 1}, {QString::fromUtf8("\xF0\x9F\x98\x80"), 1},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Keycap::characterCount(c.text), c.count) << c.text.toStdString();
}

TEST(Keycap, LongLabelsArePaddedAndShortOnesAreSquare) {
    for (const SheetDensity& density : {SheetDensity::regular, SheetDensity::compact}) {
        const LumeFont font = Keycap::font(density);
        for (const char* label : {"S", "\u2326", "E\u0301"}) {
            EXPECT_EQ(Keycap(label, false, density).size(), QSizeF(density.capHeight, density.capHeight))
                << label;
        }
        for (const char* label : {"Space", "Super", "F12"}) {
            const double text = font.width(QString::fromUtf8(label));
            ASSERT_GT(text + 10, density.capHeight) << label;
            EXPECT_DOUBLE_EQ(Keycap(label, false, density).size().width(), text + 10) << label;
            EXPECT_DOUBLE_EQ(Keycap(label, false, density).size().height(), density.capHeight) << label;
        }
    }
}

TEST_F(KeycapRowTest, RowIsItsCapsThreePointsApart) {
    const SheetDensity density = SheetDensity::regular;
    const KeycapRow row(KeyCombo(Mod{Mod::shift, Mod::command}, "S"), false, density);
    const double expected = Keycap("Shift", false, density).size().width() + 3 +
                            Keycap("Super", false, density).size().width() + 3 + density.capHeight;
    EXPECT_DOUBLE_EQ(row.size().width(), expected);
    EXPECT_DOUBLE_EQ(row.size().height(), density.capHeight);

    // A named key's cap is as wide as the word it shows.
    const KeycapRow named(KeyCombo(Mod::control, "\u232B"), false, density);
    EXPECT_DOUBLE_EQ(named.size().width(), Keycap("Ctrl", false, density).size().width() + 3 +
                                               Keycap("Backspace", false, density).size().width());
}

// The label of a dimmed row is drawn fainter than that of a plain one.
TEST_F(KeycapRowTest, DimmedRowDrawsFainter) {
    auto brightest = [](bool dimmed) {
        const KeycapRow row(KeyCombo(Mod(), "W"), dimmed, SheetDensity::regular);
        QImage image(row.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        row.paint(painter, QPointF(0, 0));
        painter.end();
        int best = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, qGray(image.pixel(x, y)));
        }
        return best;
    };
    EXPECT_GT(brightest(false), brightest(true) + 30);
}

} // namespace
} // namespace pellam

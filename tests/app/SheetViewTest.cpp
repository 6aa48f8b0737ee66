#include "view/SheetView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "support/ShippedTables.h"
#include "support/TempDir.h"

namespace pellam {
namespace {

using Mod = KeyCombo::Modifiers;
using Row = AppIndex::CommandRow;

const KeyCombo superS(Mod::command, "S");
const KeyCombo ctrlS(Mod::control, "S");

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

Row row(const std::string& menu, const std::string& title, std::vector<KeyCombo> combos = {superS}) {
    return {menu, title, lowered(title), std::move(combos)};
}

AppIndex::Section section(const std::string& menu, int rows) {
    AppIndex::Section out{menu, {}};
    for (int i = 0; i < rows; ++i)
        out.second.push_back(row(menu, menu + " " + std::to_string(i)));
    return out;
}

SheetData sheet(std::vector<AppIndex::Section> sections, Size available = {1600, 1000}) {
    SheetData data;
    data.appName = "Editor";
    data.sections = std::move(sections);
    data.available = available;
    return data;
}

// Looks texts up in the shipped tables, in English unless a test asks otherwise.
class SheetViewTest : public testing::Test {
protected:
    void useLanguage(const std::string& code) { tables.use(code); }

    test::ShippedTables tables;
};

TEST_F(SheetViewTest, ChipsAreTheLongestPrefixOfAtMostFourThatFitsButNeverNone) {
    struct Case {
        const char* name;
        std::vector<SheetData::ForYouEntry> forYou;
        double limit; // the sheet's width less its padding
        SheetDensity density;
        std::size_t chips;
    };
    const auto entry = [](const std::string& title, std::vector<KeyCombo> combos = {}) {
        return SheetData::ForYouEntry{row("File", title, std::move(combos)), 3};
    };
    // In the regular density a character counts 12.5 * 0.56 = 7 points and a chip adds 60 to its
    // title and caps: "AB" alone estimates 74, and with Ctrl S (47 + 23) 144.
    const std::vector<SheetData::ForYouEntry> five(5, entry("A"));
    const std::string tooLong(200, 'W');
    const std::vector<Case> cases{
        {"none", {}, 1000, SheetDensity::regular, 0},
        {"all fit, only four shown", five, 1000, SheetDensity::regular, 4},
        {"two fit exactly", {entry("AB"), entry("AB")}, 155, SheetDensity::regular, 2},
        {"one point short", {entry("AB"), entry("AB")}, 154, SheetDensity::regular, 1},
        {"caps count", {entry("AB", {ctrlS}), entry("AB", {ctrlS})}, 295, SheetDensity::regular, 2},
        {"caps count, short", {entry("AB", {ctrlS}), entry("AB", {ctrlS})}, 294, SheetDensity::regular, 1},
        {"first too wide shown alone", {entry(tooLong), entry("A")}, 290, SheetDensity::regular, 1},
        {"stops at the first misfit",
         {entry("A"), entry("A"), entry(tooLong), entry("A")},
         1000,
         SheetDensity::regular,
         2},
        // Compact titles count 11.5 * 0.56 per character: two ten-character chips need 255.8.
        {"compact density", {entry("ABCDEFGHIJ"), entry("ABCDEFGHIJ")}, 260, SheetDensity::compact, 2},
    };
    for (const auto& c : cases) {
        SheetData data = sheet({});
        data.forYou = c.forYou;
        SheetLayout::Result plan;
        plan.width = c.limit + 56;
        plan.density = c.density;
        EXPECT_EQ(SheetView::chipCount(data, plan), c.chips) << c.name;
    }
}

TEST_F(SheetViewTest, FooterShowsTheFirstCaseThatApplies) {
    struct Case {
        const char* name;
        bool scraping;
        std::vector<std::string> dropped;
        std::vector<std::string> unreadable;
        std::string line;
    };
    const std::vector<std::string> fiveMenus{"A", "B", "C", "D", "E"};
    const std::vector<Case> cases{
        {"complete", false, {}, {}, ""},
        {"scraping wins", true, {"Format", "Window"}, {"Edit"}, "Reading Editor's menus\u2026"},
        {"dropped before unreadable",
         false,
         {"Format", "Window"},
         {"Edit"},
         "12 more in Format, Window, too many to fit on this screen"},
        {"one unreadable", false, {}, {"Edit"}, "Edit builds its items on demand, so it is not listed"},
        {"three unreadable",
         false,
         {},
         {"A", "B", "C"},
         "A, B, C build their items on demand, so they are not listed"},
        {"four unreadable",
         false,
         {},
         {"A", "B", "C", "D"},
         "A, B, C and 1 more build their items on demand, so they are not listed"},
        {"five unreadable",
         false,
         {},
         fiveMenus,
         "A, B, C and 2 more build their items on demand, so they are not listed"},
    };
    for (const auto& c : cases) {
        SheetData data = sheet({});
        data.isScraping = c.scraping;
        data.unreadableMenus = c.unreadable;
        SheetLayout::Result plan;
        plan.droppedMenus = c.dropped;
        plan.droppedRows = c.dropped.empty() ? 0 : 12;
        EXPECT_EQ(SheetView::footerLine(data, plan), c.line) << c.name;
    }
}

TEST_F(SheetViewTest, FooterLinesInGermanKeepTheirNumberedValuesInPlace) {
    useLanguage("de");
    SheetLayout::Result plan;
    plan.droppedMenus = {"Format", "Fenster"};
    plan.droppedRows = 12;
    EXPECT_EQ(SheetView::footerLine(sheet({}), plan),
              "12 weitere in Format, Fenster, zu viele für diesen Bildschirm");
    EXPECT_EQ(
        SheetView::unreadableLine({"A", "B", "C", "D", "E"}),
        "A, B, C und 2 weitere erstellen ihre Einträge erst bei Bedarf und werden daher nicht angezeigt");
}

// The stack: padding 28, header 30, spacing 16, columns, padding 28; the band adds 42 + 16 and the
// footer 16 + 8.
TEST_F(SheetViewTest, SizeIsThePlanWidthByTheStackHeight) {
    struct Case {
        const char* name;
        SheetData data;
        double extra;
    };
    SheetData plain = sheet({section("File", 4), section("Edit", 6)});
    SheetData band = plain;
    band.forYou = {{band.sections[0].second[0], 5}};
    SheetData scraping = plain;
    scraping.isScraping = true;
    SheetData bandAndUnreadable = band;
    bandAndUnreadable.unreadableMenus = {"Format"};
    // Thirty rows stand taller than any budget on this screen, so the fallback leaves them out.
    SheetData dropped = sheet({section("File", 2), section("Edit", 30)}, {400, 300});
    const std::vector<Case> cases{
        {"plain", plain, 0},        {"band", band, 58},
        {"scraping", scraping, 24}, {"band and unreadable", bandAndUnreadable, 82},
        {"dropped", dropped, 24},
    };
    for (const auto& c : cases) {
        const SheetView view(c.data);
        EXPECT_DOUBLE_EQ(view.size().width(), view.plan().width) << c.name;
        EXPECT_DOUBLE_EQ(view.size().height(), 102 + view.plan().columnsHeight + c.extra) << c.name;
    }
    EXPECT_EQ(SheetView(dropped).plan().droppedMenus, std::vector<std::string>{"Edit"});
}

// Renders one point to one pixel; `turned` draws it upside down.
QImage render(const SheetView& view, bool turned = false) {
    QImage image(view.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (turned) {
        painter.translate(view.size().width(), view.size().height());
        painter.rotate(180);
    }
    view.paint(painter);
    return image;
}

// The brightest grey level, and whether a clearly green pixel occurs, within a rectangle.
struct Scan {
    int brightest = 0;
    bool green = false;
};
Scan scan(const QImage& image, const QRect& area) {
    Scan out;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            out.brightest = std::max(out.brightest, qGray(c.rgb()));
            out.green = out.green || (c.green() > c.red() + 30 && c.green() > c.blue() + 30);
        }
    }
    return out;
}

TEST_F(SheetViewTest, RendersADarkRoundedSheetWithLightTextAndLearnedMarks) {
    SheetData data = sheet({{"File", {row("File", "New"), row("File", "Open"), row("File", "Save")}}});
    data.learned = {"new"};
    const SheetView view(data);
    ASSERT_EQ(view.plan().density, SheetDensity::regular);
    const QImage image = render(view);
    const int w = image.width();
    const int h = image.height();

    // Rounded corners leave the corners clear; the body is dark and nearly opaque.
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    const QColor body = image.pixelColor(w / 2, h - 10);
    EXPECT_GT(body.alpha(), 240);
    EXPECT_LT(qGray(body.rgb()), 40);

    // The name in the header is drawn in white.
    EXPECT_GT(scan(image, QRect(28, 28, 120, 30)).brightest, 200);
    // The learned count in the header and the row's checkmark are green.
    EXPECT_TRUE(scan(image, QRect(w / 2, 28, w / 2 - 28, 30)).green);
    // Rows start under the 25-point heading, 23 points each; the checkmark column is 9 wide.
    const int firstRow = 28 + 30 + 16 + 25;
    EXPECT_TRUE(scan(image, QRect(28, firstRow, 9, 23)).green);
    EXPECT_FALSE(scan(image, QRect(28, firstRow + 23, 9, 23)).green);
    // The learned title is dimmer than the next one.
    const int learnedTitle = scan(image, QRect(43, firstRow, 80, 23)).brightest;
    const int plainTitle = scan(image, QRect(43, firstRow + 23, 80, 23)).brightest;
    EXPECT_GT(plainTitle, learnedTitle + 20);
}

// Caps are drawn once per kind and copied; a rotated painter cannot copy them and draws each in place.
TEST_F(SheetViewTest, KeyCapsAreDrawnUnderAnyTransform) {
    const SheetView view(sheet({{"File", {row("File", "Save", {ctrlS})}}}));
    const QImage upright = render(view);
    const QImage turned = render(view, true).mirrored(true, true);
    const int w = upright.width();
    const QRect caps(w - 28 - 60, 28 + 30 + 16 + 25, 60, 23);
    const Scan plain = scan(upright, caps);
    EXPECT_GT(plain.brightest, 200);
    EXPECT_NEAR(scan(turned, caps).brightest, plain.brightest, 40);
}

// The leftmost column in the header's rows with white ink, or -1.
int firstWhiteColumn(const QImage& image) {
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 28; y < 58; ++y) {
            if (qGray(image.pixel(x, y)) > 150)
                return x;
        }
    }
    return -1;
}

// Makes an icon theme of the given folder the current one, and puts the previous one back at the end.
class ScopedIconTheme {
public:
    ScopedIconTheme(const std::filesystem::path& folder, const QString& name)
        : paths_(QIcon::themeSearchPaths()), name_(QIcon::themeName()) {
        QIcon::setThemeSearchPaths({QString::fromStdString(folder.string())});
        QIcon::setThemeName(name);
    }
    ~ScopedIconTheme() {
        QIcon::setThemeSearchPaths(paths_);
        QIcon::setThemeName(name_);
    }
    ScopedIconTheme(const ScopedIconTheme&) = delete;
    ScopedIconTheme& operator=(const ScopedIconTheme&) = delete;

private:
    QStringList paths_;
    QString name_;
};

TEST_F(SheetViewTest, HeaderStartsWithTheIconOnlyWhenItCanBeDrawn) {
    test::TempDir dir;
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const std::string iconPath = (dir / "app.png").string();
    ASSERT_TRUE(red.save(QString::fromStdString(iconPath)));
    // A theme with one icon, found by its name only.
    dir.write("icons/pellam-test/index.theme",
              "[Icon Theme]\nName=Test\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Threshold\n");
    std::filesystem::create_directories(dir / "icons/pellam-test/48x48/apps");
    ASSERT_TRUE(red.save(
        QString::fromStdString((dir / "icons/pellam-test/48x48/apps/org.example.Pad.png").string())));
    const ScopedIconTheme theme(dir / "icons", "pellam-test");

    struct Case {
        const char* name;
        std::optional<std::string> icon;
        bool drawn;
    };
    const std::vector<Case> cases{
        {"no icon", std::nullopt, false},
        {"missing file", (dir / "missing.png").string(), false},
        {"unknown theme name", "org.example.NoSuchIcon", false},
        {"icon file", iconPath, true},
        {"theme name", "org.example.Pad", true},
        {"theme name with its file's extension", "org.example.Pad.png", true},
    };
    for (const auto& c : cases) {
        SheetData data = sheet({section("File", 2)});
        data.icon = c.icon;
        const QImage image = render(SheetView(data));
        const QColor iconMiddle = image.pixelColor(28 + 12, 28 + 15);
        EXPECT_EQ(iconMiddle.red() > 200 && iconMiddle.green() < 60, c.drawn) << c.name;
        // The name follows the 24-point icon and 12 points of spacing, or starts at the padding.
        const int nameStart = firstWhiteColumn(image);
        if (c.drawn) {
            EXPECT_GE(nameStart, 28 + 24 + 12) << c.name;
        } else {
            EXPECT_LT(nameStart, 28 + 4) << c.name;
        }
    }
}

} // namespace
} // namespace pellam

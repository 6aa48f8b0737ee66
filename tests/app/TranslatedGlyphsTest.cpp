#include "lume/LumeFont.h"

#include "StringsTable.h"

#include <QGlyphRun>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace pellam {
namespace {

// How many glyphs of `text` the font, with the fallbacks fontconfig offers, cannot draw.
int missingGlyphs(const LumeFont& font, const QString& text) {
    int missing = 0;
    for (const auto& run : font.shape(text).runs) {
        const auto glyphs = run.glyphIndexes();
        missing += static_cast<int>(std::count(glyphs.begin(), glyphs.end(), 0u));
    }
    return missing;
}

// A sheet or window in Japanese or Chinese must not show empty boxes: every translated text draws with
// the fonts the desktop has (Debian: fonts-ipafont-gothic, fonts-wqy-microhei).
TEST(TranslatedGlyphsTest, EveryTranslatedTextHasItsGlyphs) {
    const LumeFont regular(12.5);
    const LumeFont heading(13, LumeFont::Weight::semibold);
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PELLAM_RESOURCES_DIR)) {
        if (entry.path().extension() != ".lproj") {
            continue;
        }
        const auto table = StringsTable::load(entry.path() / "Localizable.strings");
        ASSERT_TRUE(table) << entry.path();
        ++tables;
        for (const auto& [key, value] : table->entries()) {
            const auto text = QString::fromStdString(value);
            for (const auto* font : {&regular, &heading}) {
                EXPECT_EQ(missingGlyphs(*font, text), 0)
                    << entry.path().stem().string() << ": \"" << value << "\"";
            }
        }
    }
    EXPECT_GT(tables, 0);
}

TEST(TranslatedGlyphsTest, FindsMissingGlyphs) {
    // An unassigned code point no font draws: the check itself sees a missing glyph.
    EXPECT_EQ(missingGlyphs(LumeFont(12.5), QString::fromUtf8("a\xCD\xB8")), 1);
}

} // namespace
} // namespace pellam

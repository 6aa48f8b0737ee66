#include "platform/linux/MoCatalog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pellam::platform {
namespace {

const std::filesystem::path locale = PELLAM_SHORTCUTS_LOCALE;

// Titles as the application's own catalog gives them: by context and text, plural entries by their
// singular, fuzzy ones (which msgfmt leaves out) and unknown ones not at all.
TEST(MoCatalog, TranslatesAsTheProgramItselfWould) {
    const auto catalog = MoCatalog::open({"/nonexistent", locale}, "pellam-fixture", {"de_AT.UTF-8@euro"});
    ASSERT_TRUE(catalog);
    const struct {
        const char* context;
        const char* text;
        std::optional<std::string> expected;
    } cases[] = {
        {"shortcut window", "Documents", "Dokumente"},
        {"shortcut window", "New window", "Neues Fenster"},
        {"", "New window", "Neues Fenster (ohne Kontext)"},
        {"", "Open", "Öffnen"},
        {"", "%d shortcut", "%d Tastenkürzel"},
        {"shortcut window", "Save as", std::nullopt},
        {"shortcut window", "Open", std::nullopt},
        {"", "Missing", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(catalog->translate(c.context, c.text), c.expected) << c.context << " | " << c.text;
    }
}

TEST(MoCatalog, FindsNothingWhereThereIsNoCatalog) {
    // A language without a catalog, the C locale, and domains or languages that would leave the folder.
    EXPECT_FALSE(MoCatalog::open({locale}, "pellam-fixture", {"fr_FR.UTF-8", "C", ""}));
    EXPECT_FALSE(MoCatalog::open({locale}, "../de/LC_MESSAGES/pellam-fixture", {"de"}));
    EXPECT_FALSE(MoCatalog::open({locale / "de" / "LC_MESSAGES"}, "pellam-fixture", {"../../de"}));
    // The first language that has one wins.
    EXPECT_TRUE(MoCatalog::open({locale}, "pellam-fixture", {"fr", "de"}));

    // Damaged catalogs: cut anywhere, or not a catalog at all.
    std::ifstream in(locale / "de" / "LC_MESSAGES" / "pellam-fixture.mo", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto scratch = std::filesystem::temp_directory_path() / ("pellam-mo-" + std::to_string(::getpid()));
    for (const auto& damaged : {bytes.substr(0, 20), bytes.substr(0, bytes.size() / 2),
                                bytes.substr(0, bytes.size() - 3), std::string(64, '\xde')}) {
        std::ofstream(scratch, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_FALSE(MoCatalog::read(scratch)) << damaged.size() << " bytes";
    }
    std::filesystem::remove(scratch);
}

} // namespace
} // namespace pellam::platform

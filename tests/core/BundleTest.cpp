#include "Bundle.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using Codes = std::vector<std::string>;

// A resource folder shipping the given language folders, each with an empty table.
void ship(const test::TempDir& dir, const Codes& codes) {
    for (const auto& code : codes) {
        dir.write(std::filesystem::path(code + ".lproj") / "Localizable.strings", "");
    }
}

TEST(BundleTest, ListsShippedLanguageFolders) {
    test::TempDir dir;
    ship(dir, {"fr", "Base", "de", "pt-BR"});
    dir.write("notes.lproj", "a file, not a folder");
    dir.write("icons/app.png", "");
    EXPECT_EQ(Bundle(dir.path()).localizations(), (Codes{"Base", "de", "fr", "pt-BR"}));
    EXPECT_TRUE(Bundle(dir.path() / "missing").localizations().empty());
}

TEST(BundleTest, PicksPreferredLocalizationsFromUserLanguages) {
    struct Case {
        Codes shipped;
        Codes user;
        Codes expected;
    };
    const Case cases[] = {
        {{"de", "en", "fr"}, {"fr", "en"}, {"fr", "en"}},
        {{"de", "en"}, {"de-DE"}, {"de"}},             // language only
        {{"en", "pt", "pt-BR"}, {"pt-BR"}, {"pt-BR"}}, // exact before language only
        {{"en", "pt"}, {"pt-BR"}, {"pt"}},
        {{"en", "pt_BR"}, {"pt-br"}, {"pt_BR"}}, // spelled as shipped
        {{"en", "zh-Hans"}, {"zh-Hans-CN"}, {"zh-Hans"}},
        {{"de", "en"}, {"de-AT", "de-CH", "en"}, {"de", "en"}}, // no duplicates
        {{"de", "en", "fr"}, {"it", "es"}, {"en"}},             // nothing matches: development language
        {{"de", "en"}, {}, {"en"}},
        {{"de", "fr"}, {"it"}, {}},     // and without it, nothing
        {{"Base", "de"}, {"base"}, {}}, // Base is not a language
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        ship(dir, c.shipped);
        EXPECT_EQ(Bundle(dir.path(), c.user).preferredLocalizations(), c.expected)
            << "user " << testing::PrintToString(c.user);
    }
}

TEST(BundleTest, FindsResourcesAndStrings) {
    test::TempDir dir;
    dir.write("de.lproj/Localizable.strings", R"("Quit Pellam" = "Pellam beenden";)");
    dir.write("fr.lproj/Localizable.strings", "broken");
    const Bundle base(dir.path());

    EXPECT_EQ(base.pathForResource("de", "lproj"), dir.path() / "de.lproj");
    EXPECT_FALSE(base.pathForResource("it", "lproj"));
    EXPECT_FALSE(base.localizedString("Quit Pellam")); // the base folder has no table

    const auto german = Bundle::open(dir.path() / "de.lproj");
    ASSERT_TRUE(german);
    EXPECT_EQ(german->localizedString("Quit Pellam"), "Pellam beenden");
    EXPECT_FALSE(german->localizedString("Settings…"));
    EXPECT_FALSE(Bundle::open(dir.path() / "fr.lproj")->localizedString("Quit Pellam"));
    EXPECT_FALSE(Bundle::open(dir.path() / "it.lproj"));
    EXPECT_FALSE(Bundle::open(dir.path() / "de.lproj" / "Localizable.strings"));
}

TEST(BundleTest, CopiesShareTheTableReadOnce) {
    test::TempDir dir;
    const auto file = dir.write("Localizable.strings", R"("a" = "first";)");
    const Bundle bundle(dir.path());
    const Bundle copy = bundle;
    EXPECT_EQ(bundle.localizedString("a"), "first");
    dir.write("Localizable.strings", R"("a" = "second";)");
    EXPECT_EQ(copy.localizedString("a"), "first");
    EXPECT_EQ(Bundle(dir.path()).localizedString("a"), "second");
}

TEST(BundleTest, TurnsPosixLocalesIntoLanguageTags) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"de_DE.UTF-8@euro", "de-DE"},
        {"de_DE.UTF-8", "de-DE"},
        {"pt_BR", "pt-BR"},
        {"fr", "fr"},
        {"sr_RS@latin", "sr-RS"},
        {"C", std::nullopt},
        {"C.UTF-8", std::nullopt},
        {"POSIX", std::nullopt},
        {"", std::nullopt},
        {".UTF-8", std::nullopt},
        {"../de", std::nullopt},
    };
    for (const auto& [locale, tag] : cases) {
        EXPECT_EQ(Bundle::languageTag(locale), tag) << locale;
    }
}

TEST(BundleTest, ReadsUserLanguagesFromTheEnvironment) {
    struct Case {
        std::optional<std::string> language, lcAll, lcMessages, lang;
        Codes expected;
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        {none, none, none, "de_DE.UTF-8", {"de-DE"}},
        {"fr:de_AT::C", none, none, "en_US.UTF-8", {"fr", "de-AT", "en-US"}},
        {none, "it_IT.UTF-8", "es_ES", "de_DE", {"it-IT"}}, // LC_ALL wins
        {none, "", "es_ES", "de_DE", {"es-ES"}},            // empty counts as unset
        {none, "C", "es_ES", "de_DE", {}},                  // C overrides and means no preference
        {"de", none, none, "de.UTF-8", {"de"}},             // no duplicates
        {none, none, none, none, {}},
    };
    for (const auto& c : cases) {
        test::ScopedEnv language("LANGUAGE", c.language);
        test::ScopedEnv lcAll("LC_ALL", c.lcAll);
        test::ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        test::ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Bundle::userLanguagesFromEnvironment(), c.expected) << testing::PrintToString(c.expected);
    }
}

} // namespace
} // namespace pellam

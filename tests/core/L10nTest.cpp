#include "L10n.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace pellam {
namespace {

class L10nTest : public testing::Test {
protected:
    L10nTest() {
        dir.write("de.lproj/Localizable.strings", R"("Hello" = "Hallo";)");
        dir.write("fr.lproj/Localizable.strings", R"("Hello" = "Bonjour";)");
        dir.write("en.lproj/Localizable.strings", R"("Hello" = "Hello there";)");
        L10n::setSelectedIdentifier([this] { return selected; });
        useUserLanguages({});
    }
    ~L10nTest() override { L10n::resetForTesting(); }

    void useUserLanguages(std::vector<std::string> languages) {
        const Bundle base(dir.path(), std::move(languages));
        L10n::setBundleProvider([base] { return base; });
    }

    std::filesystem::path folder(const char* code) const {
        return dir.path() / (std::string(code) + ".lproj");
    }

    test::TempDir dir;
    std::optional<std::string> selected;
};

TEST_F(L10nTest, UsesAndCachesTheFirstPreferredLocalization) {
    useUserLanguages({"fr", "en"});
    EXPECT_EQ(L10n::bundle().path(), folder("fr"));
    EXPECT_EQ(L10n::string("Hello"), "Bonjour");

    // Cached under fr: the same bundle comes back, with the table it already read.
    dir.write("fr.lproj/Localizable.strings", R"("Hello" = "Salut";)");
    EXPECT_EQ(L10n::string("Hello"), "Bonjour");
}

TEST_F(L10nTest, SwitchesWhenTheSelectedLanguageChanges) {
    selected = "de";
    EXPECT_EQ(L10n::string("Hello"), "Hallo");
    selected = "fr";
    EXPECT_EQ(L10n::bundle().path(), folder("fr"));
    EXPECT_EQ(L10n::string("Hello"), "Bonjour");
    selected.reset();
    EXPECT_EQ(L10n::string("Hello"), "Hello there"); // nothing preferred: en
}

TEST_F(L10nTest, AStoredLanguageThatNoLongerShipsFollowsTheUserLanguages) {
    // A hand edit or a language dropped by an update: the texts stay in the user's language instead of
    // falling back to the raw keys.
    useUserLanguages({"fr-CA", "en"});
    selected = "de";
    EXPECT_EQ(L10n::string("Hello"), "Hallo");
    selected = "it";
    EXPECT_EQ(L10n::bundle().path(), folder("fr"));
    EXPECT_EQ(L10n::string("Hello"), "Bonjour");
    EXPECT_EQ(L10n::locale(), "fr_CA");

    dir.write("it.lproj/Localizable.strings", R"("Hello" = "Ciao";)");
    EXPECT_EQ(L10n::string("Hello"), "Ciao"); // shipped now: looked for again
    std::filesystem::remove_all(folder("de"));
    selected = "de";
    EXPECT_EQ(L10n::string("Hello"), "Bonjour");
}

TEST_F(L10nTest, WithNothingPreferredLooksForEnglish) {
    useUserLanguages({"ja"});
    EXPECT_EQ(L10n::bundle().path(), folder("en"));

    // Without an English folder the preferred list is empty, "en" is not found, and the base is used.
    test::TempDir germanOnly;
    germanOnly.write("de.lproj/Localizable.strings", R"("Hello" = "Hallo";)");
    const Bundle base(germanOnly.path(), {"ja"});
    L10n::resetForTesting(); // the cache still holds the other folder's en
    L10n::setBundleProvider([base] { return base; });
    EXPECT_EQ(L10n::bundle().path(), germanOnly.path());
    EXPECT_EQ(L10n::string("Hello"), "Hello");
}

TEST_F(L10nTest, AMissingTranslationGivesThePatternWithItsValues) {
    selected = "de";
    EXPECT_EQ(L10n::string(LocalizedText("%@ of %lld commands", {"3", "12"})), "3 of 12 commands");
    EXPECT_EQ(L10n::string("Quit Pellam"), "Quit Pellam");
}

TEST_F(L10nTest, LocaleFollowsTheSelectionThenTheLanguagesTheTextsFollow) {
    struct Case {
        std::optional<std::string> selected;
        std::vector<std::string> userLanguages;
        const char* expected;
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        {"de", {"fr-FR"}, "de"},
        {"it", {"fr-FR"}, "fr_FR"}, // not shipped: as if nothing were selected
        {none, {"de-DE", "en"}, "de_DE"},
        {none, {"pt-BR"}, "pt_BR"}, // formatting follows the user even where no table ships
        {none, {}, "en_US_POSIX"},
    };
    for (const auto& c : cases) {
        useUserLanguages(c.userLanguages);
        selected = c.selected;
        EXPECT_EQ(L10n::locale(), c.expected) << c.userLanguages.size();
    }
}

TEST_F(L10nTest, CountedTextsTakeTheFormOfTheirPluralCategory) {
    dir.write("en.lproj/Localizable.strings", R"("%lld commands|one" = "%lld command";)");
    dir.write("fr.lproj/Localizable.strings",
              R"("%lld commands" = "%lld commandes"; "%lld commands|one" = "%lld commande";)");
    dir.write("ja.lproj/Localizable.strings", R"("%lld commands|other" = "コマンド%lld件";)");
    struct Case {
        const char* language;
        std::int64_t count;
        const char* expected;
    };
    const Case cases[] = {
        {"en", 0, "0 commands"},  {"en", 1, "1 command"},  {"en", 2, "2 commands"},  // "other": the key
        {"fr", 0, "0 commande"},  {"fr", 1, "1 commande"}, {"fr", 2, "2 commandes"}, // French 0 is "one"
        {"ja", 1, "コマンド1件"},
    };
    for (const auto& c : cases) {
        selected = c.language;
        const auto n = std::to_string(c.count);
        EXPECT_EQ(L10n::string(LocalizedText::counted("%lld commands", c.count, {n})), c.expected)
            << c.language << " " << c.count;
    }
}

TEST_F(L10nTest, LooksUpFromSeveralThreadsWhileTheSelectionChanges) {
    std::atomic<bool> german = true;
    L10n::setSelectedIdentifier([&german] { return std::optional<std::string>(german ? "de" : "fr"); });
    std::atomic<bool> done = false;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!done) {
                const auto text = L10n::string("Hello");
                if (text != "Hallo" && text != "Bonjour") {
                    ++wrong;
                }
            }
        });
    }
    for (int flip = 0; flip < 2000; ++flip) {
        german = !german;
        std::this_thread::yield();
    }
    done = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ShippedTranslationsTest, TheShippedGermanTableIsUsed) {
    const Bundle bundle(PELLAM_RESOURCES_DIR);
    L10n::setBundleProvider([bundle] { return bundle; });
    L10n::setSelectedIdentifier([] { return std::optional<std::string>("de"); });
    EXPECT_EQ(L10n::string(LocalizedText("%@m %@s", {"5", "07"})), "5\u00A0min 07\u00A0s");
    L10n::resetForTesting();
}

} // namespace
} // namespace pellam

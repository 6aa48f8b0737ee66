#include "language/LanguageSelection.h"
#include "language/LanguagePicker.h"
#include "language/LocalizedRoot.h"

#include "L10n.h"
#include "platform/fake/FakeSettingsStore.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace pellam {
namespace {

using List = platform::SettingsStore::StringList;

// A bundle shipping the given language folders, each with an empty table.
class Shipped {
public:
    explicit Shipped(std::initializer_list<const char*> codes) {
        for (const char* code : codes) {
            dir.write(std::string(code) + ".lproj/Localizable.strings", "");
        }
    }
    Bundle bundle() const { return Bundle(dir.path()); }

    test::TempDir dir;
};

TEST(LanguageSelectionTest, OffersAutomaticThenEveryShippedLanguageByItsOwnName) {
    const Shipped shipped{"Base", "pt-BR", "de", "en"};
    platform::FakeSettingsStore defaults;
    const LanguageSelection selection(shipped.bundle(), defaults);

    EXPECT_EQ(selection.available(), (std::vector<std::string>{"de", "en", "pt-BR"}));
    const auto options = selection.options();
    ASSERT_EQ(options.size(), 4u);
    EXPECT_TRUE(options[0].choice.isAutomatic());
    EXPECT_EQ(options[0].id(), "");
    std::vector<std::string> labels;
    for (std::size_t i = 1; i < options.size(); ++i) {
        EXPECT_EQ(options[i].choice, LanguageChoice::fixed(selection.available()[i - 1]));
        labels.push_back(options[i].label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Deutsch", "English", "Português (Brasil)"}));

    // One language besides Base leaves nothing to choose.
    const Shipped single{"Base", "en"};
    EXPECT_TRUE(LanguageSelection(single.bundle(), defaults).options().empty());
}

TEST(LanguageSelectionTest, AutonymsAreTheLanguagesOwnNamesCapitalised) {
    const std::pair<const char*, const char*> cases[] = {
        {"de", "Deutsch"}, {"fr", "Français"}, {"zh-Hans", "中文（简体）"}, {"tr", "Türkçe"}, {"xx", "Xx"}};
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(LanguageSelection::autonym(code), name) << code;
    }
}

TEST(LanguageSelectionTest, RestoresAStoredLanguageOnlyWhileItShips) {
    const Shipped shipped{"de", "en"};
    platform::FakeSettingsStore defaults;
    defaults.set(LanguageSelection::defaultsKey, std::string("de"));
    EXPECT_EQ(LanguageSelection(shipped.bundle(), defaults).choice(), LanguageChoice::fixed("de"));

    defaults.set(LanguageSelection::defaultsKey, std::string("fr"));
    const LanguageSelection selection(shipped.bundle(), defaults);
    EXPECT_EQ(selection.choice(), LanguageChoice::automatic());
    EXPECT_EQ(defaults.string(LanguageSelection::defaultsKey), "fr");
}

TEST(LanguageSelectionTest, SelectWritesBothKeysOrRemovesThemAndIgnoresNoChanges) {
    const Shipped shipped{"de", "en", "pt-BR"};
    platform::FakeSettingsStore defaults;
    LanguageSelection selection(shipped.bundle(), defaults);
    int changed = 0;
    QObject::connect(&selection, &LanguageSelection::choiceChanged, [&] { ++changed; });

    // Neither the current choice again nor a language that does not ship changes anything.
    selection.select(LanguageChoice::automatic());
    selection.select(LanguageChoice::fixed("fr"));
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(selection.needsRelaunchForFullEffect());
    EXPECT_EQ(defaults.string(LanguageSelection::defaultsKey), std::nullopt);

    selection.select(LanguageChoice::fixed("pt-BR"));
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(selection.needsRelaunchForFullEffect());
    EXPECT_EQ(selection.effectiveLocale(), "pt_BR");
    EXPECT_EQ(defaults.string(LanguageSelection::defaultsKey), "pt-BR");
    EXPECT_EQ(defaults.stringList(LanguageSelection::preferredLanguagesKey), List{"pt-BR"});

    selection.select(LanguageChoice::automatic());
    EXPECT_EQ(changed, 2);
    EXPECT_TRUE(selection.needsRelaunchForFullEffect());
    EXPECT_EQ(defaults.string(LanguageSelection::defaultsKey), std::nullopt);
    EXPECT_EQ(defaults.stringList(LanguageSelection::preferredLanguagesKey), std::nullopt);
}

TEST(LanguageSelectionTest, AutomaticFollowsTheSameLanguagesAsTheTexts) {
    // LANGUAGE picks the texts' language ahead of LANG: the Auto row and the windows' locale must
    // speak the language the texts are in.
    test::TempDir dir;
    dir.write("de.lproj/Localizable.strings", R"x("Auto (match macOS)" = "Automatisch";)x");
    dir.write("en.lproj/Localizable.strings", R"x("Auto (match macOS)" = "Auto (match system)";)x");
    const test::ScopedEnv language("LANGUAGE", "de_AT:en");
    const test::ScopedEnv all("LC_ALL", std::nullopt);
    const test::ScopedEnv messages("LC_MESSAGES", std::nullopt);
    const test::ScopedEnv lang("LANG", "en_US.UTF-8");
    const Bundle bundle(dir.path(), Bundle::userLanguagesFromEnvironment());
    L10n::setBundleProvider([bundle] { return bundle; });

    platform::FakeSettingsStore defaults;
    const LanguageSelection selection(bundle, defaults);
    EXPECT_EQ(selection.effectiveLocale(), "de_AT");
    EXPECT_EQ(L10n::locale(), "de_AT");
    EXPECT_EQ(selection.options().front().label, "Automatisch");
    EXPECT_EQ(L10n::string("Auto (match macOS)"), "Automatisch");
    L10n::resetForTesting();
}

TEST(LanguageSelectionTest, FindsTheTableOfALocaleFromItsMostToLeastSpecificFolder) {
    struct Case {
        const char* locale;
        std::vector<std::string> candidates;
    };
    const Case cases[] = {
        {"zh_Hans_CN", {"zh_Hans_CN", "zh-Hans-CN", "zh-Hans", "zh"}},
        {"pt_BR", {"pt_BR", "pt-BR", "pt"}},
        {"de", {"de"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageSelection::lprojCandidates(c.locale), c.candidates) << c.locale;
    }

    const Shipped shipped{"zh-Hans", "pt", "en"};
    const auto table = [&](const char* locale) {
        const auto found = LanguageSelection::table(shipped.bundle(), locale);
        return found ? found->path().filename().string() : std::string("none");
    };
    EXPECT_EQ(table("zh_Hans_CN"), "zh-Hans.lproj");
    EXPECT_EQ(table("pt_BR"), "pt.lproj");
    EXPECT_EQ(table("fr_FR"), "none");
}

TEST(LanguageSelectionTest, TheAutomaticRowIsNamedInTheEffectiveLanguage) {
    const Bundle resources(PELLAM_RESOURCES_DIR);
    EXPECT_EQ(LanguageSelection::automaticLabel(resources, "de_DE"), "Automatisch (wie das System)");
    EXPECT_EQ(LanguageSelection::automaticLabel(resources, "en_GB"), "Auto (match system)");
    EXPECT_EQ(LanguageSelection::automaticLabel(resources, "zh_Hans_CN"), "自动（跟随系统）");
    // No table for Portuguese: the bundle's own language, English here.
    EXPECT_EQ(LanguageSelection::automaticLabel(resources, "pt_BR"), "Auto (match system)");
}

// The picker and the root over the shipped tables, with texts looked up in the chosen language as the
// application wires it.
class LanguageViewsTest : public testing::Test {
protected:
    LanguageViewsTest() {
        const Bundle base(PELLAM_RESOURCES_DIR, {"en"});
        L10n::setBundleProvider([base] { return base; });
        L10n::setSelectedIdentifier([this] { return defaults.string(LanguageSelection::defaultsKey); });
    }
    ~LanguageViewsTest() override { L10n::resetForTesting(); }

    static QStringList rows(const QComboBox& combo) {
        QStringList out;
        for (int i = 0; i < combo.count(); ++i) {
            out << combo.itemText(i);
        }
        return out;
    }
    static QLabel* labelWithText(QWidget& widget, const QString& text) {
        for (auto* label : widget.findChildren<QLabel*>()) {
            if (label->text() == text) {
                return label;
            }
        }
        return nullptr;
    }

    platform::FakeSettingsStore defaults;
    LanguageSelection selection{Bundle(PELLAM_RESOURCES_DIR), defaults};
};

TEST_F(LanguageViewsTest, PickerWritesTheChoiceAndThenShowsTheRestartNote) {
    LanguagePicker picker(selection);
    auto* combo = picker.findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // Every shipped language by its own name.
    const QStringList languages{"Deutsch", "English", "Español", "Français", "日本語", "中文（简体）"};
    EXPECT_EQ(rows(*combo), QStringList{"Auto (match system)"} + languages);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->accessibleDescription(), "Changes the language of this app only");
    auto* note = labelWithText(picker, "System menus and dialogs switch over the next time this app opens.");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isHidden());
    EXPECT_LT(note->font().pointSizeF(), combo->font().pointSizeF());

    emit combo->activated(1);
    EXPECT_EQ(selection.choice(), LanguageChoice::fixed("de"));
    EXPECT_EQ(defaults.stringList(LanguageSelection::preferredLanguagesKey), List{"de"});
    // Now in German, the automatic row included, and the note shows.
    EXPECT_EQ(rows(*combo), QStringList{"Automatisch (wie das System)"} + languages);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_NE(labelWithText(picker, "Sprache"), nullptr);
    EXPECT_FALSE(note->isHidden());
    EXPECT_NE(note->text(), "System menus and dialogs switch over the next time this app opens.");
}

TEST_F(LanguageViewsTest, PickerHidesWhenThereIsNothingToChoose) {
    const Shipped single{"en"};
    LanguageSelection only(single.bundle(), defaults);
    const LanguagePicker picker(only);
    EXPECT_TRUE(picker.isHidden());
}

TEST_F(LanguageViewsTest, RootRebuildsItsContentUnderTheNewLocaleWhenThePickerInsideChangesIt) {
    int builds = 0;
    LocalizedRoot root(selection, [&](QWidget* parent) {
        ++builds;
        return new LanguagePicker(selection, parent);
    });
    EXPECT_EQ(builds, 1);
    QPointer<QWidget> first = root.content();

    // The user picks German in the picker inside the content; the content is replaced and the old one
    // goes once the event loop runs.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(first->findChild<QComboBox*>(), &down);
    EXPECT_EQ(builds, 2);
    EXPECT_NE(root.content(), first.data());
    EXPECT_EQ(root.content()->locale().language(), QLocale::German);
    EXPECT_EQ(root.content()->parentWidget(), &root);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(root.findChildren<LanguagePicker*>().size(), 1);
}

} // namespace
} // namespace pellam

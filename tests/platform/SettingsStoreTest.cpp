#include "platform/fake/FakeSettingsStore.h"
#include "platform/linux/QtSettingsStore.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace pellam::platform {
namespace {

// QSettings learns where its files live once per process, so the whole suite shares one config folder.
class SettingsFolder : public testing::Environment {
public:
    void SetUp() override {
        env_ = std::make_unique<test::ScopedEnv>("XDG_CONFIG_HOME", dir_.path().string());
    }
    void TearDown() override { env_.reset(); }
    static std::filesystem::path file() { return folder->dir_.path() / "Pellam" / "Pellam.conf"; }

    static SettingsFolder* folder;

private:
    test::TempDir dir_;
    std::unique_ptr<test::ScopedEnv> env_;
};
SettingsFolder* SettingsFolder::folder =
    static_cast<SettingsFolder*>(testing::AddGlobalTestEnvironment(new SettingsFolder));

// The real store and its fake follow the same rules; each test uses keys of its own, since the real
// store's file is shared.
template <typename Store> class SettingsStoreTest : public testing::Test {
protected:
    Store store;
};
using Stores = testing::Types<QtSettingsStore, FakeSettingsStore>;
TYPED_TEST_SUITE(SettingsStoreTest, Stores);

TYPED_TEST(SettingsStoreTest, StoredValuesHideFallbacksWhichComeBackOnRemove) {
    auto& store = this->store;
    store.registerDefaults({{"a.graduationEnabled", true}, {"a.holdDelay", 0.25}, {"a.triggerMode", "hold"}});
    EXPECT_EQ(store.boolean("a.graduationEnabled"), true);
    EXPECT_EQ(store.number("a.holdDelay"), 0.25);
    EXPECT_EQ(store.string("a.triggerMode"), "hold");
    EXPECT_EQ(store.string("a.triggerModifier"), std::nullopt);

    store.set("a.graduationEnabled", false);
    store.set("a.holdDelay", 0.6);
    store.set("a.triggerMode", std::string("toggle"));
    EXPECT_EQ(store.boolean("a.graduationEnabled"), false);
    EXPECT_EQ(store.number("a.holdDelay"), 0.6);
    EXPECT_EQ(store.string("a.triggerMode"), "toggle");

    store.remove("a.holdDelay");
    store.remove("a.neverSet");
    EXPECT_EQ(store.number("a.holdDelay"), 0.25);
}

TYPED_TEST(SettingsStoreTest, NumbersReadFromTextThatParsesWholly) {
    auto& store = this->store;
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] = {{"0.4", 0.4},          {"-2", -2.0},           {"1e-1", 0.1},
                          {"", std::nullopt},    {"0.4s", std::nullopt}, {"fast", std::nullopt},
                          {"nan", std::nullopt}, {" 1", std::nullopt}};
    for (const auto& c : cases) {
        store.set("b.holdDelay", std::string(c.text));
        EXPECT_EQ(store.number("b.holdDelay"), c.number) << '"' << c.text << '"';
    }
    // A stored value of another kind hides the fallback instead of falling through to it.
    store.registerDefaults({{"b.flag", true}, {"b.mode", "hold"}});
    store.set("b.flag", std::string("maybe"));
    EXPECT_EQ(store.boolean("b.flag"), std::nullopt);
    EXPECT_EQ(store.number("b.mode"), std::nullopt);
    EXPECT_EQ(store.boolean("b.mode"), std::nullopt);
}

TYPED_TEST(SettingsStoreTest, ListsKeepOrderAndTextsAndAListOfOneIsThatText) {
    auto& store = this->store;
    using List = SettingsStore::StringList;
    store.registerDefaults({{"d.languages", List{"en"}}});
    EXPECT_EQ(store.stringList("d.languages"), List{"en"});

    const List awkward{"pt-BR", "a, b", "\"q\"", "@x", " y ", ""};
    store.set("d.languages", awkward);
    EXPECT_EQ(store.stringList("d.languages"), awkward);
    EXPECT_EQ(store.string("d.languages"), std::nullopt);
    EXPECT_EQ(store.number("d.languages"), std::nullopt);

    // An empty list is a value of its own: it hides the fallback.
    store.set("d.languages", List{});
    EXPECT_EQ(store.stringList("d.languages"), List{});
    EXPECT_EQ(store.string("d.languages"), std::nullopt);

    store.set("d.languages", List{"de"});
    EXPECT_EQ(store.string("d.languages"), "de");
    store.set("d.languages", std::string("fr"));
    EXPECT_EQ(store.stringList("d.languages"), List{"fr"});

    store.remove("d.languages");
    EXPECT_EQ(store.stringList("d.languages"), List{"en"});
}

TEST(QtSettingsStoreTest, KeepsValuesInTheConfigFileAndNeverWritesFallbacks) {
    {
        QtSettingsStore store;
        store.registerDefaults({{"c.sheetPosition", "center"}});
        store.set("c.triggerModifier", std::string("option"));
        store.set("c.holdDelay", 0.1);
        store.set("c.graduationEnabled", false);
    }
    std::ifstream in(SettingsFolder::file());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("c.triggerModifier=option"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("sheetPosition"), std::string::npos) << text.str();

    QtSettingsStore reopened;
    EXPECT_EQ(reopened.string("c.triggerModifier"), "option");
    EXPECT_EQ(reopened.number("c.holdDelay"), 0.1);
    EXPECT_EQ(reopened.boolean("c.graduationEnabled"), false);
    EXPECT_EQ(reopened.string("c.sheetPosition"), std::nullopt);
}

// The file as an earlier run left it: a list of one reads back as text, an empty list as "@Invalid()".
TEST(QtSettingsStoreTest, ReadsListsAsTheFileHoldsThem) {
    QtSettingsStore{}.set("e.seed", std::string("x")); // the file exists with its section
    {
        std::ofstream out(SettingsFolder::file(), std::ios::app);
        out << "e.one=de\ne.two=de, pt-BR\ne.quoted=\"a, b\", c\ne.empty=@Invalid()\n";
    }
    using List = SettingsStore::StringList;
    const QtSettingsStore store;
    EXPECT_EQ(store.stringList("e.one"), List{"de"});
    EXPECT_EQ(store.stringList("e.two"), (List{"de", "pt-BR"}));
    EXPECT_EQ(store.stringList("e.quoted"), (List{"a, b", "c"}));
    EXPECT_EQ(store.stringList("e.empty"), List{});
    EXPECT_EQ(store.string("e.two"), std::nullopt);
}

} // namespace
} // namespace pellam::platform

#include "AppIndex.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pellam {
namespace {

using Modifiers = KeyCombo::Modifiers;
using Json = nlohmann::ordered_json;

const KeyCombo cmdF(Modifiers::command, "F");
const KeyCombo cmdG(Modifiers::command, "G");
const KeyCombo cmdShiftS(Modifiers{Modifiers::shift, Modifiers::command}, "S");

AppIndex sampleIndex() {
    AppIndex index;
    index.bundleID = "org.example.Editor";
    index.appName = "Editor";
    index.bundleVersion = "1.2 (34)";
    index.commands = {MenuCommand("File", "Save As…", cmdShiftS), MenuCommand("Edit", "Find", cmdF)};
    index.unreadableMenus = {"Window"};
    index.truncated = true;
    index.scrapedAt = Date(736000000.25);
    return index;
}

// --- MenuCommand ---

TEST(MenuCommand, ConstructorComputesTheMatchingKey) {
    const MenuCommand command("File", "  Save As…  ", cmdShiftS);
    EXPECT_EQ(command.menu, "File");
    EXPECT_EQ(command.title, "  Save As…  ");
    EXPECT_EQ(command.combo, cmdShiftS);
    EXPECT_EQ(command.key, "save as");
}

TEST(MenuCommand, JsonKeysInOrder) {
    EXPECT_EQ(MenuCommand("File", "Save As…", cmdShiftS).toJson().dump(),
              R"({"menu":"File","title":"Save As…","combo":{"modifiers":9,"key":"S"},"key":"save as"})");
}

TEST(MenuCommand, StoredKeyIsUsedAsRead) {
    const auto command = MenuCommand::fromJson(Json::parse(
        R"({"key":"something else","combo":{"key":"S","modifiers":9},"title":"Save As…","menu":"File"})"));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->key, "something else");
    EXPECT_EQ(command->title, "Save As…");
    EXPECT_EQ(command->combo, cmdShiftS);
}

TEST(MenuCommand, EqualityAndHashCoverAllFourFields) {
    const MenuCommand a("File", "Save", cmdShiftS);
    MenuCommand b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<MenuCommand>{}(a), std::hash<MenuCommand>{}(b));
    b.key = "other";
    EXPECT_NE(a, b);
    b = a;
    b.combo = cmdF;
    EXPECT_NE(a, b);
    b = a;
    b.menu = "Edit";
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<MenuCommand>{}(a), std::hash<MenuCommand>{}(b));
}

struct MalformedCommand {
    const char* name;
    const char* json;
};

class MenuCommandFromJson : public testing::TestWithParam<MalformedCommand> {};

TEST_P(MenuCommandFromJson, Fails) {
    EXPECT_FALSE(MenuCommand::fromJson(Json::parse(GetParam().json)));
}

INSTANTIATE_TEST_SUITE_P(
    MenuCommand, MenuCommandFromJson,
    testing::Values(
        MalformedCommand{"NoMenu", R"({"title":"T","combo":{"modifiers":8,"key":"T"},"key":"t"})"},
        MalformedCommand{"NoTitle", R"({"menu":"M","combo":{"modifiers":8,"key":"T"},"key":"t"})"},
        MalformedCommand{"NoCombo", R"({"menu":"M","title":"T","key":"t"})"},
        MalformedCommand{"NoKey", R"({"menu":"M","title":"T","combo":{"modifiers":8,"key":"T"}})"},
        MalformedCommand{"MenuNumber",
                         R"({"menu":1,"title":"T","combo":{"modifiers":8,"key":"T"},"key":"t"})"},
        MalformedCommand{"TitleNull",
                         R"({"menu":"M","title":null,"combo":{"modifiers":8,"key":"T"},"key":"t"})"},
        MalformedCommand{"ComboString", R"({"menu":"M","title":"T","combo":"⌘T","key":"t"})"},
        MalformedCommand{"ComboWithoutKey", R"({"menu":"M","title":"T","combo":{"modifiers":8},"key":"t"})"},
        MalformedCommand{"KeyArray",
                         R"({"menu":"M","title":"T","combo":{"modifiers":8,"key":"T"},"key":["t"]})"},
        MalformedCommand{"NotAnObject", R"(["M","T"])"}),
    [](const testing::TestParamInfo<MalformedCommand>& info) { return std::string(info.param.name); });

// --- AppIndex views ---

TEST(AppIndex, LookupTableKeepsTheFirstCommandOfAKey) {
    AppIndex index;
    index.commands = {MenuCommand("File", "Close", cmdF), MenuCommand("Window", "Close…", cmdG),
                      MenuCommand("Edit", "Copy", cmdShiftS)};
    const auto table = index.lookupTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("close"), index.commands[0]);
    EXPECT_EQ(table.at("copy"), index.commands[2]);
}

TEST(AppIndex, GroupedInFirstOccurrenceOrder) {
    AppIndex index;
    index.commands = {MenuCommand("File", "New", cmdF), MenuCommand("Edit", "Copy", cmdG),
                      MenuCommand("File", "Open", cmdShiftS)};
    const auto groups = index.grouped();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].first, "File");
    EXPECT_EQ(groups[0].second, (std::vector<MenuCommand>{index.commands[0], index.commands[2]}));
    EXPECT_EQ(groups[1].first, "Edit");
    EXPECT_EQ(groups[1].second, (std::vector<MenuCommand>{index.commands[1]}));
}

TEST(AppIndex, DisplaySectionsMergeCombosOfOneTitle) {
    AppIndex index;
    MenuCommand findAgain("Edit", "Find", cmdG);
    findAgain.key = "second key";
    index.commands = {MenuCommand("Edit", "Find", cmdF), findAgain, MenuCommand("Edit", "Copy", cmdShiftS),
                      MenuCommand("Edit", "Find", cmdF), MenuCommand("View", "Find", cmdF)};
    const auto sections = index.displaySections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].first, "Edit");
    ASSERT_EQ(sections[0].second.size(), 2u);
    const AppIndex::CommandRow find = sections[0].second[0];
    EXPECT_EQ(find.menu, "Edit");
    EXPECT_EQ(find.title, "Find");
    EXPECT_EQ(find.key, "find"); // the key of the first command
    EXPECT_EQ(find.combos, (std::vector<KeyCombo>{cmdF, cmdG}));
    EXPECT_EQ(sections[0].second[1].title, "Copy");
    EXPECT_EQ(sections[1].first, "View");
    ASSERT_EQ(sections[1].second.size(), 1u);
    EXPECT_EQ(sections[1].second[0].combos, (std::vector<KeyCombo>{cmdF}));
    EXPECT_NE(sections[1].second[0].id(), find.id());
}

TEST(AppIndex, SameComboTwiceGivesOneCombo) {
    AppIndex index;
    index.commands = {MenuCommand("Edit", "Find", cmdF), MenuCommand("Edit", "Find", cmdF)};
    const auto sections = index.displaySections();
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].second.size(), 1u);
    EXPECT_EQ(sections[0].second[0].combos, (std::vector<KeyCombo>{cmdF}));
}

TEST(AppIndex, NoCommandsNoSections) {
    EXPECT_TRUE(AppIndex().displaySections().empty());
    EXPECT_TRUE(AppIndex().grouped().empty());
    EXPECT_TRUE(AppIndex().lookupTable().empty());
}

TEST(AppIndex, CommandRowIdAndHash) {
    const AppIndex::CommandRow copy{"Edit", "Copy", "copy", {cmdF}};
    EXPECT_EQ(copy.id(), std::string("Edit\x01"
                                     "Copy"));
    EXPECT_NE(copy.id(), (AppIndex::CommandRow{"Format", "Copy", "copy", {cmdF}}).id());
    AppIndex::CommandRow same = copy;
    EXPECT_EQ(std::hash<AppIndex::CommandRow>{}(copy), std::hash<AppIndex::CommandRow>{}(same));
    same.combos.push_back(cmdG);
    EXPECT_NE(copy, same);
    EXPECT_NE(std::hash<AppIndex::CommandRow>{}(copy), std::hash<AppIndex::CommandRow>{}(same));
}

// --- AppIndex JSON ---

TEST(AppIndexJson, EncodesCompactInKeyOrder) {
    EXPECT_EQ(
        sampleIndex().encode(),
        R"j({"bundleID":"org.example.Editor","appName":"Editor","bundleVersion":"1.2 (34)","commands":[)j"
        R"j({"menu":"File","title":"Save As…","combo":{"modifiers":9,"key":"S"},"key":"save as"},)j"
        R"j({"menu":"Edit","title":"Find","combo":{"modifiers":8,"key":"F"},"key":"find"}],)j"
        R"j("unreadableMenus":["Window"],"truncated":true,"scrapedAt":736000000.25})j");
}

TEST(AppIndexJson, RoundTrips) {
    std::vector<AppIndex> indexes = {sampleIndex(), AppIndex()};
    AppIndex odd = sampleIndex();
    odd.appName = "Ünïcødé \"quoted\" \\ / \n\t\x01 ＦＩＬＥ 🇩🇪";
    odd.commands.push_back(MenuCommand("Édition", "Rückgängig ⌘Z", KeyCombo(Modifiers(-3), "ß")));
    odd.unreadableMenus = {};
    odd.truncated = false;
    odd.scrapedAt = Date(-1234.000001);
    indexes.push_back(odd);
    AppIndex precise = sampleIndex();
    precise.scrapedAt = Date(0.1 + 0.2);
    indexes.push_back(precise);
    AppIndex window = sampleIndex();
    window.source = IndexSource::shortcutsWindow;
    window.titleLanguages = {"de_AT", "de"};
    indexes.push_back(window);
    AppIndex files = sampleIndex();
    files.source = IndexSource::menuBarFiles;
    files.titleLanguages = {"de"};
    files.sourceVersion = "20250101120000 de";
    indexes.push_back(files);
    for (const AppIndex& index : indexes) {
        const auto decoded = AppIndex::decode(index.encode());
        ASSERT_TRUE(decoded) << index.encode();
        EXPECT_EQ(*decoded, index);
        EXPECT_EQ(decoded->encode(), index.encode());
    }
}

TEST(AppIndexJson, AcceptsKeysInAnyOrderAndIgnoresUnknownOnes) {
    const auto decoded = AppIndex::decode(
        R"({"future":{"a":[1,2,{"b":null}]},"scrapedAt":700000000,"truncated":false,"unreadableMenus":[],)"
        R"("commands":[{"extra":1,"key":"find","combo":{"key":"F","modifiers":8},"title":"Find","menu":"Edit"}],)"
        R"("bundleVersion":"1","appName":"A","bundleID":"a.b"})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bundleID, "a.b");
    EXPECT_EQ(decoded->scrapedAt, Date(700000000.0));
    ASSERT_EQ(decoded->commands.size(), 1u);
    EXPECT_EQ(decoded->commands[0], MenuCommand("Edit", "Find", cmdF));
}

// Files from before sources had names said only whether a shortcuts window gave the commands.
TEST(AppIndexJson, AFileThatSaysFromShortcutsWindowReadsAsTheShortcutsWindowsIndex) {
    const std::string base =
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":0)";
    for (const auto& [members, source] :
         {std::pair{R"(,"fromShortcutsWindow":true,"titleLanguages":["de"]})", IndexSource::shortcutsWindow},
          std::pair{R"(,"fromShortcutsWindow":false})", IndexSource::menuBar},
          std::pair{R"(,"source":"menuBarFiles","titleLanguages":["de"]})", IndexSource::menuBarFiles}}) {
        const auto decoded = AppIndex::decode(base + members);
        ASSERT_TRUE(decoded) << members;
        EXPECT_EQ(decoded->source, source) << members;
        EXPECT_EQ(AppIndex::fromJson(Json::parse(base + members))->source, source) << members;
    }
}

TEST(AppIndexJson, ScrapedAtAcceptsAnyNumber) {
    for (const char* number :
         {"0", "-5", "736000000", "736000000.5", "1e9", "-0.0", "18446744073709551615"}) {
        AppIndex index;
        Json json = index.toJson();
        json["scrapedAt"] = Json::parse(number);
        const auto decoded = AppIndex::decode(json.dump());
        ASSERT_TRUE(decoded) << number;
        EXPECT_EQ(decoded->scrapedAt.sinceReference(), Json::parse(number).get<double>()) << number;
    }
    // A literal beyond the range of a double is not a date.
    AppIndex index;
    std::string text = index.encode();
    text.replace(text.find("\"scrapedAt\":0.0"), 15, "\"scrapedAt\":1e400");
    EXPECT_FALSE(AppIndex::decode(text));
}

struct Mutation {
    const char* name;
    const char* key;
    const char* value; // nullptr: remove the key
};

class AppIndexDecodeRejects : public testing::TestWithParam<Mutation> {};

TEST_P(AppIndexDecodeRejects, WholeIndex) {
    Json json = sampleIndex().toJson();
    if (GetParam().value)
        json[GetParam().key] = Json::parse(GetParam().value);
    else
        json.erase(GetParam().key);
    EXPECT_FALSE(AppIndex::decode(json.dump())) << json.dump();
}

INSTANTIATE_TEST_SUITE_P(
    AppIndexJson, AppIndexDecodeRejects,
    testing::Values(
        Mutation{"NoBundleID", "bundleID", nullptr}, Mutation{"NoAppName", "appName", nullptr},
        Mutation{"NoBundleVersion", "bundleVersion", nullptr}, Mutation{"NoCommands", "commands", nullptr},
        Mutation{"NoUnreadableMenus", "unreadableMenus", nullptr},
        Mutation{"NoTruncated", "truncated", nullptr}, Mutation{"NoScrapedAt", "scrapedAt", nullptr},
        Mutation{"BundleIDNumber", "bundleID", "1"}, Mutation{"AppNameNull", "appName", "null"},
        Mutation{"BundleVersionNumber", "bundleVersion", "34"}, Mutation{"CommandsObject", "commands", "{}"},
        Mutation{"CommandsHoldAString", "commands", R"(["Find"])"},
        Mutation{"CommandWithoutKey", "commands",
                 R"([{"menu":"M","title":"T","combo":{"modifiers":8,"key":"T"}}])"},
        Mutation{"CommandWithFloatModifiers", "commands",
                 R"([{"menu":"M","title":"T","combo":{"modifiers":8.5,"key":"T"},"key":"t"}])"},
        Mutation{"UnreadableMenusString", "unreadableMenus", R"("Window")"},
        Mutation{"UnreadableMenusHoldANumber", "unreadableMenus", R"(["Window",3])"},
        Mutation{"TruncatedNumber", "truncated", "1"}, Mutation{"TruncatedString", "truncated", R"("true")"},
        Mutation{"ScrapedAtString", "scrapedAt", R"("736000000")"},
        Mutation{"ScrapedAtNull", "scrapedAt", "null"}, Mutation{"ScrapedAtBool", "scrapedAt", "true"},
        Mutation{"FromShortcutsWindowString", "fromShortcutsWindow", R"("true")"},
        Mutation{"SourceUnknown", "source", R"("elsewhere")"}, Mutation{"SourceNumber", "source", "1"},
        Mutation{"SourceVersionNumber", "sourceVersion", "2025"},
        Mutation{"TitleLanguagesHoldANumber", "titleLanguages", R"(["de",1])"}),
    [](const testing::TestParamInfo<Mutation>& info) { return std::string(info.param.name); });

TEST(AppIndexJson, EveryTruncationFails) {
    const std::string text = sampleIndex().encode();
    for (std::size_t length = 0; length < text.size(); ++length)
        EXPECT_FALSE(AppIndex::decode(std::string_view(text).substr(0, length))) << length;
}

TEST(AppIndexJson, GarbageFails) {
    const std::vector<std::string> inputs = {
        "",
        "null",
        "[]",
        "{}",
        "42",
        "\"index\"",
        "garbage",
        "{\"bundleID\":",
        sampleIndex().encode() + "x",
        sampleIndex().encode() + sampleIndex().encode(),
        std::string("{\"bundleID\":\"a\0b\"}", 18),
        "{\"bundleID\":\"\xFF\xFE\"}",
        std::string(100000, '['),
        std::string(100000, '{'),
        "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}",
        "[" + sampleIndex().encode() + "]",
        "{\"commands\":[[[[{}]]]]}",
        "{\"bundleID\":\"a\",\"appName\":\"b\",\"bundleVersion\":\"c\",\"commands\":[{\"menu\":[{\"menu\":[]}"
        "]}],"
        "\"unreadableMenus\":[],\"truncated\":false,\"scrapedAt\":0}",
    };
    for (const std::string& input : inputs)
        EXPECT_FALSE(AppIndex::decode(input)) << input.substr(0, 80);
}

TEST(AppIndexJson, EncodeReplacesIllFormedText) {
    AppIndex index = sampleIndex();
    index.appName = "bad \xFF byte";
    const auto decoded = AppIndex::decode(index.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->appName, "bad \uFFFD byte");
}

// --- encode and decode against toJson and fromJson ---

TEST(AppIndexJson, EncodeWritesWhatToJsonDumps) {
    std::mt19937 random(99);
    const std::vector<std::string> pieces = {"a",    "É",    "\"", "\\", "\n", "\x01",
                                             "\x7F", "\xFF", "😀",  "…",  " ",  "⌘"};
    for (int round = 0; round < 300; ++round) {
        auto text = [&] {
            std::string out;
            for (int n = static_cast<int>(random() % 6); n > 0; --n)
                out += pieces[random() % pieces.size()];
            return out;
        };
        AppIndex index;
        index.bundleID = text();
        index.appName = text();
        index.bundleVersion = text();
        for (int n = static_cast<int>(random() % 4); n > 0; --n)
            index.commands.emplace_back(
                text(), text(),
                KeyCombo(Modifiers(static_cast<std::int64_t>(random()) - (1LL << 31)), text()));
        for (int n = static_cast<int>(random() % 3); n > 0; --n)
            index.unreadableMenus.push_back(text());
        index.truncated = random() % 2;
        index.source = static_cast<IndexSource>(random() % 3);
        for (int n = index.source != IndexSource::menuBar ? static_cast<int>(random() % 3) : 0; n > 0; --n)
            index.titleLanguages.push_back(text());
        if (index.source != IndexSource::menuBar && random() % 2)
            index.sourceVersion = text();
        index.scrapedAt =
            Date(std::ldexp(static_cast<double>(random()), static_cast<int>(random() % 80) - 40));
        ASSERT_EQ(index.encode(), index.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

// decode must give what fromJson gives for the tree nlohmann parses from the same text.
void expectDecodeMatchesFromJson(const std::string& text) {
    const Json tree = Json::parse(text, nullptr, false);
    const std::optional<AppIndex> expected = tree.is_discarded() ? std::nullopt : AppIndex::fromJson(tree);
    EXPECT_EQ(AppIndex::decode(text), expected) << testing::PrintToString(text);
}

TEST(AppIndexJson, DecodeReadsWhatFromJsonReads) {
    const std::string valid = sampleIndex().encode();
    const std::vector<std::string> texts = {
        valid,
        "\xEF\xBB\xBF" + valid,
        " \n" + valid + "\r\n",
        // A later duplicate key replaces the earlier one, whichever of them is well typed.
        R"({"bundleID":1,"bundleID":"a","appName":"b","bundleVersion":"c","commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":0})",
        R"({"bundleID":"a","bundleID":1,"appName":"b","bundleVersion":"c","commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":0})",
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[{}],"commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":0})",
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[{"menu":"M","title":"T","combo":{"key":"K"},"combo":{"modifiers":1,"key":"J"},"key":"t"}],"unreadableMenus":[],"truncated":false,"scrapedAt":0})",
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[{"menu":"M","title":"T","combo":{"modifiers":1,"key":"J"},"combo":{"key":"K"},"key":"t"}],"unreadableMenus":[],"truncated":false,"scrapedAt":0})",
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":1e-400})",
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":-9223372036854775809})",
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":0,"x":1e400})",
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":0,"fromShortcutsWindow":true,"titleLanguages":["de"]})",
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":0,"titleLanguages":"de","fromShortcutsWindow":false})",
        R"({"bundle\u0049D":"a","appName":"b","bundleVersion":"c","commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":0})",
        R"({"bundleID":"\uD83D\uDE00","appName":"b","bundleVersion":"c","commands":[],"unreadableMenus":[],"truncated":false,"scrapedAt":0})",
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[{"menu":"M","title":"T","combo":{"modifiers":9223372036854775808,"key":"K"},"key":"t"}],"unreadableMenus":[],"truncated":false,"scrapedAt":0})",
        R"({"bundleID":"a","appName":"b","bundleVersion":"c","commands":[{"menu":"M","title":"T","combo":{"modifiers":-9223372036854775808,"key":"K"},"key":"t"}],"unreadableMenus":[],"truncated":false,"scrapedAt":0})",
    };
    for (const std::string& text : texts)
        expectDecodeMatchesFromJson(text);

    // Damaged copies of a valid index: every byte dropped, and a few bytes changed.
    for (std::size_t i = 0; i < valid.size(); ++i) {
        std::string dropped = valid;
        dropped.erase(i, 1);
        expectDecodeMatchesFromJson(dropped);
        for (char c : {'"', ',', '1', ']', '}', ' ', '\x80'}) {
            std::string changed = valid;
            changed[i] = c;
            expectDecodeMatchesFromJson(changed);
        }
    }
}

} // namespace
} // namespace pellam

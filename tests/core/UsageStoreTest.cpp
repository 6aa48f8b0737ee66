#include "UsageStore.h"

#include "Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>

namespace pellam {
namespace {

using test::TempDir;
using Payload = UsageStore::Payload;

constexpr const char* editor = "org.example.Editor";

// Keeps the message of every line logged while a test runs.
class CaptureSink : public platform::LogSink {
public:
    explicit CaptureSink(std::vector<std::string>& lines) : lines_(lines) {}
    bool isEnabled(platform::LogLevel) const override { return true; }
    void write(platform::LogLevel, std::string_view, std::string_view, std::string_view message) override {
        lines_.emplace_back(message);
    }

private:
    std::vector<std::string>& lines_;
};

UsageEvent pick(std::string command, Date at, double elapsed = 1.0, std::string title = "",
                std::string bundleID = editor) {
    if (title.empty())
        title = command;
    return {std::move(bundleID), std::move(command), std::move(title), "⌘X", elapsed, at};
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class UsageStoreTest : public testing::Test {
protected:
    UsageStoreTest() { Log::setSink(std::make_unique<CaptureSink>(lines)); }
    ~UsageStoreTest() override { Log::setSink(nullptr); }

    UsageStore open() { return UsageStore(file, clock); }

    TempDir dir;
    std::filesystem::path folder = dir / "Pellam";
    std::filesystem::path file = folder / "usage.json";
    Date now = Date(800'000'000); // 2026-05-09 06:13:20 UTC
    Clock clock = [this] { return now; };
    std::vector<std::string> lines;
};

// --- the file format

TEST(UsageLogFormat, EncodesCompactWithMembersInOrder) {
    const Payload payload{
        {{"org.gnome.gedit", "save as", "Enregistrer sous…", "⇧⌘S", 1.25, Date(700'000'000)},
         {"a\x01x", "tab", "Tab \"1\"", "⌃⇥", 2, Date(0.5)}},
        {"a\x01x", "org.gnome.gedit\x01save as"}};
    EXPECT_EQ(payload.encode(),
              R"({"events":[{"bundleID":"org.gnome.gedit","command":"save as","title":"Enregistrer sous…",)"
              R"("shortcut":"⇧⌘S","elapsed":1.25,"at":700000000.0},{"bundleID":"a\u0001x","command":"tab",)"
              R"("title":"Tab \"1\"","shortcut":"⌃⇥","elapsed":2.0,"at":0.5}],)"
              R"("learned":["a\u0001x","org.gnome.gedit\u0001save as"]})");
    EXPECT_EQ(Payload::decode(payload.encode()), payload);
}

TEST(UsageLogFormat, DecodesMembersInAnyOrderIgnoringUnknownOnes) {
    const auto payload = Payload::decode(
        R"( {"learned":["b\u0001c"],"version":{"x":[1,{}]},"events":[)"
        R"({"at":7e8,"elapsed":2,"extra":null,"shortcut":"⌘C","title":"Copy","command":"copy","bundleID":"b"}]} )");
    ASSERT_TRUE(payload);
    EXPECT_EQ(*payload,
              (Payload{{{"b", "copy", "Copy", "⌘C", 2.0, Date(7e8)}}, {UsageStore::identity("b", "c")}}));
}

TEST(UsageLogFormat, RefusesAnyMissingMemberOrWrongType) {
    const std::pair<std::string, std::string> members[] = {
        {"bundleID", R"("b")"},  {"command", R"("c")"}, {"title", R"("T")"},
        {"shortcut", R"("⌘T")"}, {"elapsed", "1.5"},    {"at", "3"},
    };
    // One event with member i left out, or given a value of another type.
    auto event = [&](std::size_t skip, bool wrongType) {
        std::string out = "{";
        for (std::size_t i = 0; i < std::size(members); ++i) {
            if (i == skip && !wrongType)
                continue;
            const bool isString = members[i].second.front() == '"';
            const std::string value = i != skip ? members[i].second : isString ? "1" : R"("1")";
            out += (out.size() > 1 ? "," : "") + ("\"" + members[i].first + "\":") + value;
        }
        return out + "}";
    };
    const std::string good = event(std::size(members), false);
    auto file = [&](const std::string& events) { return R"({"events":[)" + events + R"(],"learned":[]})"; };
    ASSERT_TRUE(Payload::decode(file(good + "," + good)));

    std::vector<std::string> cases = {
        "",
        "{",
        "null",
        "[]",
        R"({"events":[]})",
        R"({"learned":[]})",
        R"({"events":{},"learned":[]})",
        R"({"events":[],"learned":"x"})",
        R"({"events":[],"learned":["a",1]})",
        R"({"events":[],"learned":[]}{})",
        R"({"events":[],"learned":["\ud800"]})",
        "{\"events\":[],\"learned\":[\"\xff\"]}",
        file(good + ",7"),
        file(good).substr(0, file(good).size() / 2),
        R"({"events":[{"bundleID":"b","command":"c","title":"T","shortcut":"S","elapsed":1,"at":1e999}],"learned":[]})",
    };
    for (std::size_t i = 0; i < std::size(members); ++i) {
        cases.push_back(file(good + "," + event(i, false)));
        cases.push_back(file(event(i, true) + "," + good));
    }
    for (const std::string& bytes : cases)
        EXPECT_EQ(Payload::decode(bytes), std::nullopt) << bytes;
}

// --- the store in memory

TEST_F(UsageStoreTest, NoFileGivesAnEmptyStoreThatWritesNothing) {
    UsageStore store = open();
    EXPECT_TRUE(store.events().empty());
    EXPECT_EQ(store.learnedCount(), 0);
    EXPECT_EQ(store.timeSaved(Date(0)), 0.0);
    EXPECT_TRUE(store.topMisses(editor, Date(0), 4).empty());
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(lines.empty());
}

TEST_F(UsageStoreTest, MarkLearnedReportsOnlyTheFirstTime) {
    UsageStore store = open();
    EXPECT_TRUE(store.markLearned(editor, "copy"));
    ASSERT_TRUE(store.save());
    EXPECT_FALSE(store.markLearned(editor, "copy"));
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.learnedCount(), 1);
    EXPECT_TRUE(store.hasLearned(editor, "copy"));
    EXPECT_FALSE(store.hasLearned("org.example.Other", "copy"));
    EXPECT_FALSE(store.hasLearned(editor, "paste"));
}

TEST_F(UsageStoreTest, CountTakesEventsAtOrAfterSinceOfThatAppAndCommand) {
    UsageStore store = open();
    store.record(pick("copy", Date(100)));
    store.record(pick("copy", Date(200)));
    store.record(pick("paste", Date(200)));
    store.record(pick("copy", Date(300), 1.0, "", "org.example.Other"));
    struct Case {
        const char* bundleID;
        const char* command;
        double since;
        std::int64_t expected;
    } cases[] = {
        {editor, "copy", 0, 2},
        {editor, "copy", 100, 2},
        {editor, "copy", 100.001, 1},
        {editor, "copy", 201, 0},
        {"org.example.Other", "copy", 0, 1},
        {editor, "cut", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.count(c.bundleID, c.command, Date(c.since)), c.expected)
            << c.command << " " << c.since;
}

TEST_F(UsageStoreTest, TimeSavedCountsOnlyWhatExceedsTheKeystroke) {
    UsageStore store = open();
    store.record(pick("old", Date(10), 60.0));
    store.record(pick("a", Date(100), 0.2));
    store.record(pick("b", Date(100), 0.35));
    store.record(pick("c", Date(200), 1.35, "", "org.example.Other"));
    store.record(pick("d", Date(200), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_NEAR(store.timeSaved(Date(100)), 1.0, 1e-9);
    EXPECT_NEAR(store.timeSaved(Date(0)), 60.65, 1e-9);
}

TEST_F(UsageStoreTest, TopMissesRanksByCountThenTitleAndSkipsLearnedAndOtherApps) {
    UsageStore store = open();
    auto repeat = [&](const std::string& command, int times, const std::string& title = "",
                      const std::string& bundleID = editor) {
        for (int i = 0; i < times; ++i)
            store.record(pick(command, now, 1.0, title, bundleID));
    };
    store.record(pick("paste", now - 10'000, 1.0, "Paste")); // before since
    repeat("copy", 3, "Copy");
    repeat("bold", 3, "Bold");
    repeat("paste", 3, "Paste");
    repeat("cut", 5, "Cut");
    repeat("undo", 9, "Undo", "org.example.Other");
    store.record({editor, "paste", "Einfügen", "⌘V", 1.0, now}); // the last title and shortcut win
    store.markLearned(editor, "cut");

    const auto misses = store.topMisses(editor, now - 60, 4);
    EXPECT_EQ(misses,
              (std::vector<UsageStore::Miss>{
                  {"paste", "Einfügen", "⌘V", 4}, {"bold", "Bold", "⌘X", 3}, {"copy", "Copy", "⌘X", 3}}));
    EXPECT_EQ(store.topMisses(editor, now - 60, 2),
              std::vector<UsageStore::Miss>(misses.begin(), misses.begin() + 2));
    EXPECT_TRUE(store.topMisses(editor, now - 60, 0).empty());
    EXPECT_TRUE(store.topMisses(editor, now - 60, -1).empty());
}

TEST_F(UsageStoreTest, TopMissesComparesTitlesAsComposedScalarValues) {
    struct Case {
        const char* first;
        const char* second;
    } cases[] = {
        {"Bold", "Copy"},
        {"\u00C9crire", "E\u0301diter"}, // precomposed before decomposed: é-c before é-d
        {"\uFF01", "\U0001F600"},        // scalar order, not UTF-16 order
        {"Zoom", "\u00C9diter"},
    };
    for (const Case& c : cases) {
        UsageStore store = open();
        store.record(pick("second", now, 1.0, c.second));
        store.record(pick("first", now, 1.0, c.first));
        const auto misses = store.topMisses(editor, now, 4);
        ASSERT_EQ(misses.size(), 2u);
        EXPECT_EQ(misses[0].title, c.first) << c.first << " / " << c.second;
    }
}

TEST(UsageEventHash, CoversEveryField) {
    const UsageEvent base{"b", "c", "T", "⌘T", 1.5, Date(10)};
    const UsageEvent changed[] = {
        {"x", "c", "T", "⌘T", 1.5, Date(10)}, {"b", "x", "T", "⌘T", 1.5, Date(10)},
        {"b", "c", "x", "⌘T", 1.5, Date(10)}, {"b", "c", "T", "x", 1.5, Date(10)},
        {"b", "c", "T", "⌘T", 2.5, Date(10)}, {"b", "c", "T", "⌘T", 1.5, Date(11)},
    };
    const std::hash<UsageEvent> hash;
    EXPECT_EQ(hash(base), hash(UsageEvent(base)));
    for (const UsageEvent& event : changed)
        EXPECT_NE(hash(event), hash(base))
            << event.bundleID << event.command << event.title << event.shortcut;
}

// --- on disk

TEST_F(UsageStoreTest, SavedLogLoadsBackAsItWas) {
    {
        UsageStore store = open();
        store.record(pick("save as", now - 5, 2.5, "Enregistrer sous…"));
        store.record(pick("copy", now - 9, 0.75, "Copy", "a\x01weird id"));
        store.markLearned("org.z", "zoom");
        store.markLearned(editor, "copy");
        ASSERT_TRUE(store.save());
        EXPECT_FALSE(store.isDirty());
    }
    EXPECT_NE(readFile(file).find(R"("learned":["org.example.Editor\u0001copy","org.z\u0001zoom"]})"),
              std::string::npos);
    UsageStore again = open();
    EXPECT_EQ(again.events(),
              (std::vector<UsageEvent>{pick("save as", now - 5, 2.5, "Enregistrer sous…"),
                                       pick("copy", now - 9, 0.75, "Copy", "a\x01weird id")}));
    EXPECT_EQ(again.learnedCount(), 2);
    EXPECT_TRUE(again.hasLearned("org.z", "zoom"));
    EXPECT_FALSE(again.isDirty());
}

TEST_F(UsageStoreTest, LoadingCollapsesDuplicateLearnedEntries) {
    dir.write(file, R"({"events":[],"learned":["a\u0001b","a\u0001b","c\u0001d"]})");
    EXPECT_EQ(open().learnedCount(), 2);
}

TEST_F(UsageStoreTest, SaveDropsEventsOlderThanNinetyDaysAndRewritesForThat) {
    Payload payload{{pick("kept", now - UsageStore::retention),
                     pick("dropped", now - UsageStore::retention - 1), pick("recent", now - 5)},
                    {}};
    const std::string pretty = "  " + payload.encode() + "\n";
    dir.write(file, pretty);

    UsageStore store = open();
    EXPECT_EQ(store.events().size(), 3u); // loading keeps everything
    EXPECT_TRUE(store.save());
    EXPECT_EQ(open().events(),
              (std::vector<UsageEvent>{pick("kept", now - UsageStore::retention), pick("recent", now - 5)}));

    // Nothing expired and nothing changed: the file is left as it is.
    Payload fresh{{pick("recent", now - 5)}, {}};
    dir.write(file, " " + fresh.encode());
    UsageStore unchanged = open();
    EXPECT_TRUE(unchanged.save());
    EXPECT_EQ(readFile(file), " " + fresh.encode());
}

TEST_F(UsageStoreTest, ResetWritesTwoEmptyArraysAtOnce) {
    UsageStore store = open();
    store.record(pick("copy", now));
    store.markLearned(editor, "copy");
    ASSERT_TRUE(store.save());
    store.reset();
    EXPECT_EQ(readFile(file), R"({"events":[],"learned":[]})");
    EXPECT_EQ(store.learnedCount(), 0);
    EXPECT_FALSE(store.isDirty());
}

TEST_F(UsageStoreTest, PicksWithoutAFiniteDurationStillLeaveAReadableLog) {
    UsageStore store = open();
    store.record(pick("copy", now, 1.5));
    store.record(pick("nan", now, std::numeric_limits<double>::quiet_NaN()));
    store.record(pick("infinite", now, std::numeric_limits<double>::infinity()));
    ASSERT_TRUE(store.save());
    EXPECT_EQ(open().events(), (std::vector<UsageEvent>{pick("copy", now, 1.5), pick("nan", now, 0.0),
                                                        pick("infinite", now, 0.0)}));
}

TEST_F(UsageStoreTest, FailedSaveKeepsEverythingAndSucceedsOnceTheCauseIsGone) {
    dir.write(folder, "a file where the folder belongs");
    UsageStore store = open();
    store.record(pick("copy", now));
    store.markLearned(editor, "cut");
    EXPECT_FALSE(store.save());
    EXPECT_FALSE(store.save());
    ASSERT_EQ(lines.size(), 2u); // one line per attempt
    for (const std::string& line : lines)
        EXPECT_TRUE(line.starts_with("could not save usage: ") && line.size() > 22) << line;
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(store.events().size(), 1u);

    std::filesystem::remove(folder);
    EXPECT_TRUE(store.save());
    UsageStore again = open();
    EXPECT_EQ(again.events(), store.events());
    EXPECT_TRUE(again.hasLearned(editor, "cut"));
}

// --- a log that cannot be read is kept aside, never overwritten

TEST_F(UsageStoreTest, UnreadableLogIsKeptAsideByTheFirstSaveThatWrites) {
    const std::string valid = Payload{{pick("copy", now)}, {}}.encode();
    std::string badEvent = valid;
    badEvent.replace(badEvent.find("\"elapsed\":1.0"), 13, "\"elapsed\":\"1\"");
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", valid.substr(0, valid.size() - 3)},
        {"malformed", "{events:[]}"},
        {"one malformed event", badEvent},
        {"empty", ""},
        {"binary", std::string("\0\xff\x01", 3)},
    };
    const std::string kept = "usage.json.unreadable-20260509-061320";
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(folder);
        lines.clear();
        dir.write(file, bytes);

        UsageStore store = open();
        EXPECT_TRUE(store.events().empty());
        EXPECT_TRUE(store.save()); // nothing changed: the file stays where it is
        EXPECT_EQ(readFile(file), bytes);
        EXPECT_TRUE(lines.empty());

        store.record(pick("paste", now));
        EXPECT_TRUE(store.save());
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{"usage.json", kept}));
        EXPECT_EQ(readFile(folder / kept), bytes);
        EXPECT_EQ(lines, std::vector<std::string>{"usage log unreadable, kept as " + kept});
        EXPECT_EQ(open().events(), store.events());
    }

    // Later saves, in this store or the next, leave the kept file alone.
    UsageStore next = open();
    next.record(pick("cut", now));
    EXPECT_TRUE(next.save());
    EXPECT_EQ(namesIn(folder).size(), 2u);
    EXPECT_EQ(readFile(folder / kept), std::string("\0\xff\x01", 3));
}

TEST_F(UsageStoreTest, EachUnreadableLogGetsItsOwnName) {
    for (const char* bytes : {"first", "second", "third"}) {
        dir.write(file, bytes);
        UsageStore store = open();
        store.record(pick("copy", now));
        ASSERT_TRUE(store.save());
    }
    const std::string stem = "usage.json.unreadable-20260509-061320";
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"usage.json", stem, stem + "-2", stem + "-3"}));
    EXPECT_EQ(readFile(folder / stem), "first");
    EXPECT_EQ(readFile(folder / (stem + "-3")), "third");
}

TEST_F(UsageStoreTest, OversizedLogCountsAsUnreadable) {
    dir.write(file, "");
    std::filesystem::resize_file(file, (std::uintmax_t{256} << 20) + 1); // sparse: no disk used
    UsageStore store = open();
    EXPECT_TRUE(store.events().empty());
    store.record(pick("copy", now));
    EXPECT_TRUE(store.save());
    EXPECT_EQ(std::filesystem::file_size(folder / "usage.json.unreadable-20260509-061320"),
              (std::uintmax_t{256} << 20) + 1);
}

TEST_F(UsageStoreTest, LogThatCannotBeKeptAsideIsNotOverwritten) {
    // A folder where the file belongs can be neither read nor hard-linked.
    dir.write(file / "inside", "precious");
    UsageStore store = open();
    store.record(pick("copy", now));
    EXPECT_FALSE(store.save());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("could not save usage: ")) << lines[0];
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(readFile(file / "inside"), "precious");
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"usage.json"});

    std::filesystem::remove_all(file);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(open().events(), store.events());
}

} // namespace
} // namespace pellam

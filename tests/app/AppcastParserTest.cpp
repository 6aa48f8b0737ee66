#include "update/AppcastParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pellam {
namespace {

std::string feed(const std::string& items) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel><title>Pellam</title>)" +
           items + "</channel></rss>";
}

std::optional<AppcastItem> newest(const std::string& text) {
    return AppcastParser::newest(QByteArray::fromStdString(text));
}

struct Listing {
    const char* name;
    std::string items;
    std::string shownVersion; // empty: no item is expected
    std::string notes;
};

class AppcastListing : public testing::TestWithParam<Listing> {};

TEST_P(AppcastListing, PicksTheNewestReleaseAndItsNotes) {
    const auto& listing = GetParam();
    const auto item = newest(feed(listing.items));
    if (listing.shownVersion.empty()) {
        EXPECT_FALSE(item);
        return;
    }
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shownVersion, listing.shownVersion);
    EXPECT_EQ(item->notes.toString().toStdString(), listing.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppcastListing,
    testing::Values(
        Listing{"ElementVersionAndNotesLink",
                "<item><sparkle:version>1.2</sparkle:version>"
                "<sparkle:releaseNotesLink>https://pellam.org/notes/1.2</sparkle:releaseNotesLink></item>",
                "1.2", "https://pellam.org/notes/1.2"},
        Listing{"EnclosureAttributes",
                R"(<item><link>https://pellam.org/1.3</link><enclosure url="https://pellam.org/p.tar.gz"
                     sparkle:version="1.3" sparkle:shortVersionString="1.3 for Linux" length="10"/></item>)",
                "1.3 for Linux", "https://pellam.org/1.3"},
        Listing{"ElementBeatsEnclosureAndNotesBeatLink",
                R"(<item><sparkle:version>2.0</sparkle:version><link>https://pellam.org/site</link>
                   <sparkle:releaseNotesLink>https://pellam.org/notes</sparkle:releaseNotesLink>
                   <enclosure sparkle:version="9.0"/></item>)",
                "2.0", "https://pellam.org/notes"},
        // Order in the feed means nothing: 1.10 is newer than 1.9, and an older item after it loses.
        Listing{"NewestByVersionNotByPlace",
                "<item><sparkle:version>1.9</sparkle:version></item>"
                "<item><sparkle:version>1.10</sparkle:version></item>"
                "<item><sparkle:version>1.2</sparkle:version></item>",
                "1.10", ""},
        Listing{"ItemsWithoutAUsableVersionAreSkipped",
                "<item><title>Pellam 5</title></item>"
                "<item><sparkle:version>soon</sparkle:version></item>"
                "<item><sparkle:version>1.1</sparkle:version></item>",
                "1.1", ""},
        Listing{"TestChannelItemsAreLeftOut",
                "<item><sparkle:version>3.0</sparkle:version><sparkle:channel>beta</sparkle:channel></item>"
                "<item><sparkle:version>2.1</sparkle:version></item>",
                "2.1", ""},
        // Only the sparkle namespace counts, whatever its prefix.
        Listing{
            "OtherPrefixSameNamespace",
            R"(<item xmlns:s="http://www.andymatuschak.org/xml-namespaces/sparkle"><s:version>4.0</s:version>
                   </item><item xmlns:x="urn:other"><x:version>9.0</x:version></item>)",
            "4.0", ""},
        Listing{"NoItems", "", "", ""},
        Listing{"OnlyUnversionedItems", "<item><title>1.2</title><link>https://pellam.org</link></item>", "",
                ""}),
    [](const testing::TestParamInfo<Listing>& info) { return info.param.name; });

TEST(AppcastParser, ReadsTheReleaseDateAndTitle) {
    const auto item =
        newest(feed("<item><title>Pellam 1.2</title><pubDate>Wed, 01 May 2024 10:30:00 +0200</pubDate>"
                    "<sparkle:version>1.2</sparkle:version></item>"));
    ASSERT_TRUE(item && item->date);
    EXPECT_EQ(item->title, "Pellam 1.2");
    EXPECT_EQ(item->date->toUTC(), QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC));
    // A date that cannot be read costs the date, not the release.
    const auto undated =
        newest(feed("<item><pubDate>someday</pubDate><sparkle:version>1.2</sparkle:version></item>"));
    ASSERT_TRUE(undated);
    EXPECT_FALSE(undated->date);
}

TEST(AppcastParser, RefusesWhatIsNotAWellFormedFeed) {
    const std::string good = feed("<item><sparkle:version>1.2</sparkle:version></item>");
    ASSERT_TRUE(newest(good));
    const std::string padding(AppcastParser::maximumBytes, ' ');
    for (
        const auto& [what, text] : std::initializer_list<std::pair<const char*, std::string>>{
            {"empty", ""},
            {"not XML", "Service Unavailable"},
            {"HTML", "<html><body><item><sparkle:version>9</sparkle:version></item></body></html>"},
            {"cut short", good.substr(0, good.size() - 12)},
            {"broken after the items", good + "<trailing>"},
            {"undeclared prefix",
             "<rss><channel><item><sparkle:version>1.2</sparkle:version></item></channel></rss>"},
            {"over the size cap", good + padding},
            {"entity expansion",
             R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
                 <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
                 <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
                 <!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>
                 <rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><item>
                 <title>&d;</title><sparkle:version>1.2</sparkle:version></item></channel></rss>)"},
        }) {
        EXPECT_FALSE(newest(text)) << what;
    }
}

} // namespace
} // namespace pellam

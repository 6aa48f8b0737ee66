#include "platform/linux/bundles/GeckoDtd.h"

#include <gtest/gtest.h>

#include <string>

namespace pellam::platform {
namespace {

// As Thunderbird's brand.dtd and messenger.dtd are written, with the rarer forms XML allows.
constexpr const char* brand = R"(<!-- This Source Code Form is subject to the terms of the Mozilla Public
   - License, v. 2.0. -->
<!ENTITY  brandShortName        "Thunderbird">
<!ENTITY  brandFullName         "Mozilla Thunderbird">
)";

constexpr const char* messenger = "\xEF\xBB\xBF"
                                  R"(<?xml version="1.0" encoding="UTF-8"?>
<!ENTITY % brandDTD SYSTEM "chrome://branding/locale/brand.dtd">
%brandDTD;
<!ENTITY titledefault.label "&brandFullName;">
<!-- File Menu -->
<!ENTITY fileMenu.label "File">
<!ENTITY  closeCmd.key
          'W'>
<!ENTITY renameFolder.key "VK_F2">
<!ENTITY quitApplicationCmdUnix.label "Quit &brandShortName;">
<!ENTITY findReplaceCmd.label "Find &amp; Replace&#8230;">
<!ENTITY quoteCmd.label '&quot;Quote&quot; &lt;&#x2318;&gt; it&apos;s 100&#037;'>
<!ENTITY again.label "&quitApplicationCmdUnix.label; again">
<!ENTITY about.label "About &vendorName; &amp;c">
<!ENTITY trademarkInfo.part1   "Mozilla Thunderbird and the Thunderbird logos
	are trademarks">
<!ENTITY lineBreak.label "one&#10;two">
<!ENTITY brandShortName "Not the brand">
<!ENTITY fileMenu.label "Datei">
<!ENTITY logo SYSTEM "logo.png" NDATA png>
<!ENTITY license PUBLIC "-//MOZ//license" "license.txt">
<!ELEMENT menu (menuitem)*>
<!ATTLIST menu label CDATA "a > b">
)";

TEST(GeckoDtdTest, ResolvesEntitiesAsTheWindowShowsThem) {
    // The DOCTYPE reads brand.dtd before messenger.dtd: the brand's names keep their values.
    auto dtd = GeckoDtd::parse(brand);
    const auto more = GeckoDtd::parse(messenger);
    ASSERT_TRUE(dtd && more);
    dtd->merge(*more);

    const struct {
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {"fileMenu.label", "File"}, // the first declaration counts
        {"closeCmd.key", "W"},
        {"renameFolder.key", "VK_F2"},
        {"brandShortName", "Thunderbird"},
        {"titledefault.label", "Mozilla Thunderbird"},
        {"quitApplicationCmdUnix.label", "Quit Thunderbird"},
        {"findReplaceCmd.label", "Find & Replace…"},
        {"quoteCmd.label", "\"Quote\" <⌘> it's 100%"},
        // One level of entities: the inner one stays as written, and so does an undeclared one.
        {"again.label", "Quit &brandShortName; again"},
        {"about.label", "About &vendorName; &c"},
        {"trademarkInfo.part1", "Mozilla Thunderbird and the Thunderbird logos  are trademarks"},
        {"lineBreak.label", "one\ntwo"},
        // Parameter entities, external ones and undeclared names have no value.
        {"brandDTD", std::nullopt},
        {"logo", std::nullopt},
        {"license", std::nullopt},
        {"vendorName", std::nullopt},
        {"FileMenu.label", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dtd->value(c.name), c.value) << c.name;
    }
    EXPECT_EQ(dtd->size(), 13u);

    // Alone, messenger.dtd leaves the brand's names to whoever declares them.
    EXPECT_EQ(more->value("titledefault.label"), "&brandFullName;");
    EXPECT_EQ(more->value("brandShortName"), "Not the brand");
}

TEST(GeckoDtdTest, RefusesWhatIsNotAWellFormedDtd) {
    const std::string broken[] = {
        R"(<!ENTITY a "unterminated>)",
        R"(<!ENTITY a "x")",
        R"(<!ENTITY a "x" junk>)",
        R"(<!ENTITY "x">)",
        R"(<!ENTITYa "x">)",
        R"(<!ENTITY a"x">)",
        R"(<!ENTITY % "x">)",
        R"(<!ENTITY 1a "x">)",
        R"(<!ENTITY a SYSTEM>)",
        R"(<!ENTITY a PUBLIC "id">)",
        R"(<!ENTITY a "R&D">)",
        R"(<!ENTITY a "&;">)",
        R"(<!ENTITY a "&b">)",
        R"(<!ENTITY a "&#;">)",
        R"(<!ENTITY a "&#x;">)",
        R"(<!ENTITY a "&#12a;">)",
        R"(<!ENTITY a "&#0;">)",
        R"(<!ENTITY a "&#xD800;">)",
        R"(<!ENTITY a "&#99999999999999999999;">)",
        R"(<!ENTITY a "x"> <!-- never closed)",
        R"(<?xml version="1.0")",
        R"(%brandDTD)",
        R"(<![INCLUDE[ <!ENTITY a "x"> ]]>)",
        R"(<!ATTLIST menu label CDATA "a > b)",
        "fileMenu.label=File",
        std::string(GeckoDtd::largestDtd + 1, ' '),
    };
    for (const auto& text : broken) {
        EXPECT_FALSE(GeckoDtd::parse(text)) << text.substr(0, 60);
    }
    // Nothing at all is a DTD with no entities.
    const auto empty = GeckoDtd::parse(" \n<!-- -->\n");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0u);

    // Cut anywhere, a DTD is refused or gives whole values only.
    const std::string whole = messenger;
    const auto all = GeckoDtd::parse(whole);
    ASSERT_TRUE(all);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        if (const auto part = GeckoDtd::parse(whole.substr(0, cut))) {
            for (const char* name :
                 {"fileMenu.label", "closeCmd.key", "quoteCmd.label", "trademarkInfo.part1"}) {
                if (const auto value = part->value(name)) {
                    EXPECT_EQ(value, all->value(name)) << name << " cut at " << cut;
                }
            }
        }
    }
}

TEST(GeckoDtdTest, KeepsWithinItsCaps) {
    const std::string longText(GeckoDtd::longestValue + 1, 'x');
    const std::string halfText(GeckoDtd::longestValue / 2 + 1, 'y');
    const std::string longName(GeckoDtd::longestName + 1, 'n');
    const auto dtd = GeckoDtd::parse(
        "<!ENTITY long \"" + longText + "\">\n<!ENTITY long \"short\">\n" + "<!ENTITY half \"" + halfText +
        "\">\n<!ENTITY twice \"&half;&half;\">\n" + "<!ENTITY withLong \"a &long;\">\n<!ENTITY " + longName +
        " \"x\">\n" + "<!ENTITY self \"&self;!\">\n");
    ASSERT_TRUE(dtd);
    // Too long to keep, and not taken over by a later declaration.
    EXPECT_EQ(dtd->value("long"), std::nullopt);
    // Too long once resolved.
    EXPECT_EQ(dtd->value("half"), halfText);
    EXPECT_EQ(dtd->value("twice"), std::nullopt);
    EXPECT_EQ(dtd->value("withLong"), std::nullopt);
    EXPECT_EQ(dtd->value(longName), std::nullopt);
    EXPECT_EQ(dtd->value("self"), "&self;!!");

    std::string many;
    for (std::size_t i = 0; i < GeckoDtd::mostEntities + 2; ++i) {
        many += "<!ENTITY e" + std::to_string(i) + " \"v\">\n";
    }
    auto full = GeckoDtd::parse(many);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), GeckoDtd::mostEntities);
    EXPECT_EQ(full->value("e0"), "v");
    EXPECT_EQ(full->value("e" + std::to_string(GeckoDtd::mostEntities)), std::nullopt);
    full->merge(*dtd);
    EXPECT_EQ(full->size(), GeckoDtd::mostEntities);
    EXPECT_EQ(full->value("half"), std::nullopt);
}

} // namespace
} // namespace pellam::platform

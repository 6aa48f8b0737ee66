#include "platform/linux/bundles/GeckoChromeManifest.h"

#include <gtest/gtest.h>

#include <string>

namespace pellam::platform {
namespace {

// As Thunderbird's omni.ja has them: the root manifest includes the others, and chrome/chrome.manifest
// registers the locale folders relative to chrome/.
constexpr const char* root = "manifest chrome/chrome.manifest\r\nmanifest components/components.manifest\r\n";

constexpr const char* chrome = R"(# a comment
locale branding en-US en-US/locale/branding/
locale global-platform en-US en-US/locale/en-US/global-platform/mac/ os=Darwin
locale global-platform en-US en-US/locale/en-US/global-platform/unix/ os=LikeUnix os=Android
locale global-platform en-US en-US/locale/en-US/global-platform/win/ os=WINNT
locale messenger en-US en-US/locale/en-US/messenger/
content messenger messenger/content/messenger/ contentaccessible=yes
override chrome://global/locale/appstrings.properties chrome://messenger/locale/appstrings.properties
  locale	calendar   en-US   ./en-US/locale/en-US/calendar/
locale pippki en-US en-US/locale/en-US/pippki/ application={3550f703-e582-4d05-9a08-453d09bdfdc6} appversion>=140
locale Mozldap en-US en-US/locale/en-US/mozldap
locale mozapps en-US en-US/locale/en-US/mozapps/ contentaccessible=yes
locale necko en-US en-US/locale/en-US/necko/ process=content
locale passwordmgr en-US en-US/locale/en-US/passwordmgr/ os!=Linux
locale alerts en-US en-US/locale/en-US/alerts/ # a note Gecko takes for a flag
locale places en-US ../../places/
locale autoconfig en-US jar:en-US.jar!/locale/autoconfig/
locale pipnss en-US /en-US/locale/pipnss/
locale devtools en-US
locale
manifest ../../elsewhere.manifest
manifest chrome.manifest
manifest ../chrome.manifest
manifest calendar/calendar.manifest os=Darwin
)";

// A later manifest registering a locale again: the later folder counts.
constexpr const char* components = "locale messenger en-US later/messenger/\n";

TEST(GeckoChromeManifestTest, FindsALocaleFileInTheArchive) {
    GeckoChromeManifest manifest;
    ASSERT_TRUE(manifest.add(root, "chrome.manifest"));
    ASSERT_TRUE(manifest.add(chrome, "chrome/chrome.manifest"));
    EXPECT_EQ(manifest.locales(), std::vector<std::string>{"en-US"});

    const struct {
        const char* url;
        const char* locale;
        std::optional<std::string> path;
    } cases[] = {
        {"chrome://messenger/locale/messenger.dtd", "en-US",
         "chrome/en-US/locale/en-US/messenger/messenger.dtd"},
        {"chrome://messenger/locale/addressbook/abMainWindow.dtd", "en-US",
         "chrome/en-US/locale/en-US/messenger/addressbook/abMainWindow.dtd"},
        {"CHROME://Messenger/locale/messenger.dtd?query#part", "en-US",
         "chrome/en-US/locale/en-US/messenger/messenger.dtd"},
        {"chrome://branding/locale/", "en-US", "chrome/en-US/locale/branding/branding.dtd"},
        {"chrome://global-platform/locale/platformKeys.properties", "en-US",
         "chrome/en-US/locale/en-US/global-platform/unix/platformKeys.properties"},
        {"chrome://calendar/locale/calendar.dtd", "en-US", "chrome/en-US/locale/en-US/calendar/calendar.dtd"},
        {"chrome://pippki/locale/pippki.dtd", "en-US", "chrome/en-US/locale/en-US/pippki/pippki.dtd"},
        {"chrome://mozldap/locale/ldap.dtd", "en-US", "chrome/en-US/locale/en-US/mozldap/ldap.dtd"},
        // The same locale however written, and one of the same language.
        {"chrome://messenger/locale/messenger.dtd", "en_us",
         "chrome/en-US/locale/en-US/messenger/messenger.dtd"},
        {"chrome://messenger/locale/messenger.dtd", "en",
         "chrome/en-US/locale/en-US/messenger/messenger.dtd"},
        {"chrome://messenger/locale/messenger.dtd", "en-GB",
         "chrome/en-US/locale/en-US/messenger/messenger.dtd"},
        {"chrome://messenger/locale/messenger.dtd", "de", std::nullopt},
        {"chrome://messenger/locale/messenger.dtd", "", std::nullopt},
        // Lines Gecko skips: flags that rule Linux out or that it does not know, folders outside the
        // archive or in another scheme, missing words.
        {"chrome://mozapps/locale/mozapps.dtd", "en-US", std::nullopt},
        {"chrome://necko/locale/necko.dtd", "en-US", std::nullopt},
        {"chrome://passwordmgr/locale/passwordmgr.dtd", "en-US", std::nullopt},
        {"chrome://alerts/locale/alerts.dtd", "en-US", std::nullopt},
        {"chrome://places/locale/places.dtd", "en-US", std::nullopt},
        {"chrome://autoconfig/locale/autoconfig.dtd", "en-US", std::nullopt},
        {"chrome://pipnss/locale/pipnss.dtd", "en-US", std::nullopt},
        {"chrome://devtools/locale/devtools.dtd", "en-US", std::nullopt},
        // URLs that are not of a registered package's locale, or that would leave its folder.
        {"chrome://unknown/locale/unknown.dtd", "en-US", std::nullopt},
        {"chrome://messenger/content/messenger.xhtml", "en-US", std::nullopt},
        {"chrome://messenger/localeX/messenger.dtd", "en-US", std::nullopt},
        {"chrome://messenger", "en-US", std::nullopt},
        {"chrome:///locale/messenger.dtd", "en-US", std::nullopt},
        {"resource://messenger/locale/messenger.dtd", "en-US", std::nullopt},
        {"chrome://messenger/locale/../../../../etc/passwd", "en-US", std::nullopt},
        {"chrome://messenger/locale/%2E%2E/x.dtd", "en-US", std::nullopt},
        {"chrome://messenger/locale//etc/passwd", "en-US", std::nullopt},
        {"chrome://messenger/locale/C:\\x.dtd", "en-US", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manifest.localePath(c.url, c.locale), c.path) << c.url << " for " << c.locale;
    }

    // The included manifests, each named once, none outside the archive or read already.
    EXPECT_EQ(manifest.manifests(),
              (std::vector<std::string>{"chrome/chrome.manifest", "components/components.manifest"}));
    EXPECT_FALSE(manifest.add(chrome, "chrome/./chrome.manifest"));
    EXPECT_FALSE(manifest.add(chrome, "../chrome.manifest"));
    EXPECT_FALSE(manifest.add(std::string(GeckoChromeManifest::largestManifest + 1, '\n'), "big.manifest"));
    ASSERT_TRUE(manifest.add(components, "components/components.manifest"));
    EXPECT_EQ(manifest.localePath("chrome://messenger/locale/messenger.dtd", "en-US"),
              "components/later/messenger/messenger.dtd");
}

TEST(GeckoChromeManifestTest, KeepsWithinItsCaps) {
    GeckoChromeManifest manifest;
    std::string includes;
    for (std::size_t i = 0; i < GeckoChromeManifest::mostManifests + 5; ++i) {
        includes += "manifest m" + std::to_string(i) + ".manifest\n";
    }
    ASSERT_TRUE(manifest.add(includes, "chrome.manifest"));
    EXPECT_EQ(manifest.manifests().size(), GeckoChromeManifest::mostManifests);
    for (std::size_t i = 1; i < GeckoChromeManifest::mostManifests; ++i) {
        EXPECT_TRUE(manifest.add("", manifest.manifests()[i - 1]));
    }
    EXPECT_FALSE(manifest.add("locale late en-US late/", manifest.manifests().back()));

    GeckoChromeManifest locales;
    std::string lines = "locale p0 de " + std::string(GeckoChromeManifest::longestPath + 1, 'x') + "/\n";
    for (std::size_t i = 0; i < GeckoChromeManifest::mostLocales + 1; ++i) {
        lines += "locale p" + std::to_string(i) + " en-US p/\n";
    }
    ASSERT_TRUE(locales.add(lines, "chrome.manifest"));
    EXPECT_EQ(locales.localePath("chrome://p0/locale/a.dtd", "en-US"), "p/a.dtd");
    EXPECT_EQ(locales.localePath("chrome://p0/locale/a.dtd", "de"), std::nullopt);
    EXPECT_EQ(locales.localePath("chrome://p4095/locale/a.dtd", "en-US"), "p/a.dtd");
    EXPECT_EQ(locales.localePath("chrome://p4096/locale/a.dtd", "en-US"), std::nullopt);
}

// As thunderbird-l10n-de's langpack-de@thunderbird.mozilla.org.xpi has it.
constexpr const char* languagePack = R"({
  "langpack_id": "de",
  // Gecko reads a manifest.json with comments
  "languages": {
    "de": {
      "version": "20261207193353",
      "chrome_resources": {
        "branding": "chrome/de/locale/branding/",
        "global-platform": {
          "macosx": "chrome/de/locale/de/global-platform/mac/",
          "linux": "chrome/de/locale/de/global-platform/unix/",
          "win": "chrome/de/locale/de/global-platform/win/"
        },
        "messenger": "chrome/de/locale/de/messenger",
        "mozapps": {"win": "chrome/de/locale/de/mozapps/"},
        "necko": 7,
        "pippki": "../pippki/"
      }
    },
    "broken": 3
  }
})";

TEST(GeckoChromeManifestTest, ReadsALanguagePack) {
    GeckoChromeManifest manifest;
    ASSERT_TRUE(manifest.addLanguagePack(languagePack));
    EXPECT_EQ(manifest.locales(), std::vector<std::string>{"de"});
    EXPECT_TRUE(manifest.manifests().empty());
    const struct {
        const char* url;
        const char* locale;
        std::optional<std::string> path;
    } cases[] = {
        {"chrome://messenger/locale/messenger.dtd", "de", "chrome/de/locale/de/messenger/messenger.dtd"},
        {"chrome://messenger/locale/messenger.dtd", "de-AT", "chrome/de/locale/de/messenger/messenger.dtd"},
        {"chrome://branding/locale/brand.dtd", "de_DE.UTF-8@euro", "chrome/de/locale/branding/brand.dtd"},
        {"chrome://branding/locale/brand.dtd", "de-DE", "chrome/de/locale/branding/brand.dtd"},
        {"chrome://global-platform/locale/platformKeys.properties", "de",
         "chrome/de/locale/de/global-platform/unix/platformKeys.properties"},
        {"chrome://messenger/locale/messenger.dtd", "en-US", std::nullopt},
        {"chrome://mozapps/locale/mozapps.dtd", "de", std::nullopt},
        {"chrome://necko/locale/necko.dtd", "de", std::nullopt},
        {"chrome://pippki/locale/pippki.dtd", "de", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manifest.localePath(c.url, c.locale), c.path) << c.url << " for " << c.locale;
    }

    const std::string broken[] = {
        "",
        "[]",
        R"({"languages": {"de": )",
        R"({"languages": []})",
        R"({"langpack_id": "de"})",
        std::string(200000, '[') + std::string(200000, ']'),
        std::string(GeckoChromeManifest::largestManifest + 1, ' '),
    };
    for (const auto& text : broken) {
        GeckoChromeManifest none;
        EXPECT_FALSE(none.addLanguagePack(text)) << text.substr(0, 40);
        EXPECT_TRUE(none.locales().empty());
    }
}

} // namespace
} // namespace pellam::platform

#include "StringsTable.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>
#include <unicode/unistr.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pellam {
namespace {

namespace fs = std::filesystem;

std::map<std::string, StringsTable> shippedTables() {
    std::map<std::string, StringsTable> tables;
    for (const auto& entry : fs::directory_iterator(PELLAM_RESOURCES_DIR)) {
        if (entry.path().extension() != ".lproj") {
            continue;
        }
        const auto code = entry.path().stem().string();
        auto table = StringsTable::load(entry.path() / "Localizable.strings");
        EXPECT_TRUE(table) << code << ": the table does not parse";
        if (table) {
            tables.emplace(code, std::move(*table));
        }
    }
    return tables;
}

// The placeholders of a pattern as (argument number, conversion): "%@ of %2$lld" gives {1,@} and {2,lld}.
std::multiset<std::pair<int, std::string>> placeholders(const std::string& pattern) {
    std::multiset<std::pair<int, std::string>> found;
    int next = 1;
    for (std::size_t i = pattern.find('%'); i != std::string::npos; i = pattern.find('%', i)) {
        std::size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '%') {
            i = j + 1;
            continue;
        }
        int number = 0;
        std::size_t digits = j;
        while (digits < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[digits]))) {
            number = number * 10 + (pattern[digits++] - '0');
        }
        if (digits > j && digits < pattern.size() && pattern[digits] == '$') {
            j = digits + 1;
        } else {
            number = next++;
        }
        std::string conversion;
        for (const char* c : {"lld", "ld", "d", "@"}) {
            if (pattern.compare(j, std::string(c).size(), c) == 0) {
                conversion = c;
                break;
            }
        }
        found.emplace(number, conversion.empty() ? pattern.substr(j, 1) : conversion);
        i = j + std::max<std::size_t>(conversion.size(), 1);
    }
    return found;
}

std::string baseKey(const std::string& key) {
    return key.substr(0, key.rfind('|') == std::string::npos ? key.size() : key.rfind('|'));
}

// The plural categories a language tells apart among whole numbers ("one", "other" for English).
std::set<std::string> integerCategories(const std::string& code) {
    std::string id = code;
    std::replace(id.begin(), id.end(), '-', '_');
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(id.c_str()), status));
    EXPECT_TRUE(U_SUCCESS(status)) << code;
    std::set<std::string> categories;
    if (!rules) {
        return categories;
    }
    for (std::int64_t n = 0; n <= 1'000'000; n = n < 200 ? n + 1 : n * 10) {
        std::string category;
        rules->select(static_cast<double>(n)).toUTF8String(category);
        categories.insert(category);
    }
    return categories;
}

// What a lookup of `key` in `category` finds in `table`, following the same fallbacks as the program.
const std::string* lookup(const StringsTable& table, const std::string& key, const std::string& category) {
    if (const auto* form = table.find(key + "|" + category)) {
        return form;
    }
    if (const auto* other = table.find(key + "|other")) {
        return other;
    }
    return table.find(key);
}

TEST(ShippedTablesTest, EveryLanguageHasEveryEnglishTextWithTheSamePlaceholders) {
    const auto tables = shippedTables();
    ASSERT_TRUE(tables.contains("en"));
    const auto& english = tables.at("en");
    std::set<std::string> counted;
    for (const auto& [key, value] : english.entries()) {
        if (key.find('|') != std::string::npos) {
            counted.insert(baseKey(key));
        }
    }

    for (const auto& [code, table] : tables) {
        for (const auto& [key, value] : english.entries()) {
            const auto base = baseKey(key);
            const auto* translation = table.find(key);
            if (key != base) {
                // A plural form of English: the language needs its own forms, checked below.
                continue;
            }
            ASSERT_NE(translation, nullptr) << code << " lacks \"" << key << "\"";
            EXPECT_EQ(placeholders(*translation), placeholders(key)) << code << ": \"" << key << "\"";
        }
        for (const auto& [key, value] : table.entries()) {
            EXPECT_TRUE(english.find(key) || counted.contains(baseKey(key)))
                << code << " has \"" << key << "\", which the program never looks up";
        }
        for (const auto& key : counted) {
            for (const auto& category : integerCategories(code)) {
                const auto* form = lookup(table, key, category);
                ASSERT_NE(form, nullptr) << code << " lacks the " << category << " form of \"" << key << "\"";
                EXPECT_EQ(placeholders(*form), placeholders(key))
                    << code << " " << category << ": \"" << key << "\"";
            }
        }
    }
}

TEST(ShippedTablesTest, TheSixLanguagesShip) {
    const auto tables = shippedTables();
    for (const char* code : {"en", "de", "fr", "es", "ja", "zh-Hans"}) {
        EXPECT_TRUE(tables.contains(code)) << code;
    }
}

TEST(ShippedTablesTest, PlaceholdersAreReadAsTheFormatterReadsThem) {
    using P = std::multiset<std::pair<int, std::string>>;
    EXPECT_EQ(placeholders("%@ of %lld"), (P{{1, "@"}, {2, "lld"}}));
    EXPECT_EQ(placeholders("%2$lld von %1$@"), (P{{1, "@"}, {2, "lld"}}));
    EXPECT_EQ(placeholders("100%% sure"), P{});
}

} // namespace
} // namespace pellam

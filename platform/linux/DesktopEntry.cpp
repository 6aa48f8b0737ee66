#include "DesktopEntry.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace pellam::platform {
namespace {

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            out += value[i];
            break;
        }
    }
    return out;
}

// Splits Exec into its words, honouring double quotes.
std::vector<std::string> words(std::string_view exec) {
    std::vector<std::string> out;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                out.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        out.push_back(std::move(word));
    }
    return out;
}

// The position of the program among Exec's words: the first that is neither env nor a variable assignment.
std::size_t programIndex(const std::vector<std::string>& words) {
    std::size_t i = 0;
    while (i < words.size() && (words[i] == "env" || words[i].find('=') != std::string::npos)) {
        ++i;
    }
    return i;
}

// %f, %U, %i...: replaced by the launcher with files, URLs or the entry's own fields. "%%" is a plain "%".
bool isFieldCode(std::string_view word) {
    return word.size() == 2 && word[0] == '%' &&
           std::string_view("fFuUdDnNickvm").find(word[1]) != std::string_view::npos;
}

} // namespace

std::vector<std::string> DesktopEntry::nameKeys(std::string_view locale) {
    std::string_view modifier;
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    locale = locale.substr(0, locale.find('.'));
    const auto underscore = locale.find('_');
    const std::string lang(locale.substr(0, underscore));
    if (lang.empty() || lang == "C" || lang == "POSIX") {
        return {};
    }
    const std::string country(underscore == std::string_view::npos ? std::string_view{}
                                                                   : locale.substr(underscore + 1));
    std::vector<std::string> keys;
    if (!country.empty() && !modifier.empty()) {
        keys.push_back(lang + "_" + country + "@" + std::string(modifier));
    }
    if (!country.empty()) {
        keys.push_back(lang + "_" + country);
    }
    if (!modifier.empty()) {
        keys.push_back(lang + "@" + std::string(modifier));
    }
    keys.push_back(lang);
    return keys;
}

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, std::string id) {
    DesktopEntry entry;
    entry.id_ = std::move(id);
    bool inGroup = false;
    bool sawGroup = false;
    std::istringstream lines{std::string(text)};
    for (std::string raw; std::getline(lines, raw);) {
        const auto line = trim(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        const auto equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos) {
            continue;
        }
        // The first occurrence of a key wins.
        entry.values_.emplace(std::string(trim(line.substr(0, equals))),
                              unescape(trim(line.substr(equals + 1))));
    }
    if (!sawGroup || entry.value("Type") != "Application" || entry.value("Hidden") == "true") {
        return std::nullopt;
    }
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::load(const std::filesystem::path& file, std::string id) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), std::move(id));
}

std::string DesktopEntry::name(const std::vector<std::string>& locales) const {
    for (const auto& locale : locales) {
        for (const auto& key : nameKeys(locale)) {
            if (const auto found = values_.find("Name[" + key + "]"); found != values_.end()) {
                return found->second;
            }
        }
    }
    return value("Name");
}

std::string DesktopEntry::program() const {
    const auto exec = words(value("Exec"));
    const auto index = programIndex(exec);
    return index < exec.size() ? std::filesystem::path(exec[index]).filename().string() : std::string();
}

bool DesktopEntry::plainExec() const {
    const auto exec = words(value("Exec"));
    const auto index = programIndex(exec);
    return index < exec.size() &&
           std::all_of(exec.begin() + static_cast<std::ptrdiff_t>(index) + 1, exec.end(),
                       [](const std::string& word) { return isFieldCode(word); });
}

std::string DesktopEntry::value(const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
}

} // namespace pellam::platform

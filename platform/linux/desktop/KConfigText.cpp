#include "KConfigText.h"

#include <algorithm>

namespace pellam::platform {
namespace {

std::string_view trimmedKConfig(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// KConfig's escapes: \s \t \n \r \\ and \xNN. "\;" and "\," stay as they are, for the list reader after
// this. False when the text holds an escape KConfig does not know, which is kept as written.
bool unescapeKConfig(std::string_view text, std::string& out) {
    bool known = true;
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 's':
            out += ' ';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        case ';':
        case ',':
            out += '\\';
            out += c;
            break;
        case 'x':
            if (i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
                out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
                i += 2;
            } else {
                out += "\\x";
                known = false;
            }
            break;
        default:
            out += '\\';
            out += c;
            known = false;
            break;
        }
    }
    return known;
}

// KConfig joins a nested group's names with this character, which no name holds.
std::string joinedGroupPath(const std::vector<std::string>& path) {
    std::string out;
    for (const auto& part : path) {
        if (!out.empty()) {
            out += '\x1d';
        }
        out += part;
    }
    return out;
}

} // namespace

std::optional<std::string_view> KConfigText::Group::value(const std::string& key) const {
    const auto found = positions_.find(key);
    return found == positions_.end() ? std::nullopt
                                     : std::optional<std::string_view>(entries_[found->second].second);
}

void KConfigText::Group::set(std::string key, std::string value) {
    if (const auto found = positions_.find(key); found != positions_.end()) {
        entries_[found->second].second = std::move(value);
        return;
    }
    positions_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

void KConfigText::Group::remove(const std::string& key) {
    // Only marked here, so that a file of many deletions takes no longer than one of many entries.
    if (const auto found = positions_.find(key); found != positions_.end()) {
        removed_.resize(entries_.size());
        removed_[found->second] = true;
        positions_.erase(found);
    }
}

void KConfigText::Group::compact() {
    if (removed_.empty()) {
        return;
    }
    removed_.resize(entries_.size());
    std::vector<std::pair<std::string, std::string>> kept;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!removed_[i]) {
            kept.push_back(std::move(entries_[i]));
        }
    }
    entries_ = std::move(kept);
    removed_.clear();
    positions_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        positions_.emplace(entries_[i].first, i);
    }
}

const KConfigText::Group* KConfigText::group(const std::vector<std::string>& path) const {
    const auto found = groupPositions_.find(joinedGroupPath(path));
    return found == groupPositions_.end() ? nullptr : &groups_[found->second];
}

KConfigText KConfigText::parse(std::string_view text) {
    KConfigText config;
    std::optional<std::size_t> current; // entries before the first group header belong to none
    std::string unescaped;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trimmedKConfig(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }

        if (line.front() == '[') {
            // "[a][b]" names group b inside group a; a trailing "[$i]" marks the group immutable.
            std::vector<std::string> path;
            std::size_t start = 1;
            bool valid = true;
            while (true) {
                const auto close = line.find(']', start);
                if (close == std::string_view::npos) {
                    valid = false;
                    break;
                }
                const auto part = line.substr(start, close - start);
                if (!(part == "$i" && close + 1 == line.size())) {
                    unescapeKConfig(part, unescaped);
                    path.push_back(unescaped);
                }
                if (close + 1 >= line.size() || line[close + 1] != '[') {
                    break;
                }
                start = close + 2;
            }
            if (!valid || path.empty()) {
                // KConfig goes on adding to the group before a broken header.
                ++config.malformedLines_;
                continue;
            }
            const auto [position, added] =
                config.groupPositions_.emplace(joinedGroupPath(path), config.groups_.size());
            if (added) {
                config.groups_.emplace_back();
                config.groups_.back().path_ = std::move(path);
            }
            current = position->second;
            continue;
        }

        const auto equals = line.find('=');
        std::string_view key = trimmedKConfig(line.substr(0, equals));
        if (key.empty()) {
            ++config.malformedLines_;
            continue;
        }
        // Markers after the key: "[$i]" and the like are options, "[$d]" deletes the entry, anything
        // else is the locale of a localised value, which stays part of the key.
        bool deleted = false;
        bool valid = true;
        std::string_view locale;
        while (key.ends_with(']')) {
            const auto open = key.rfind('[');
            if (open == std::string_view::npos) {
                valid = false;
                break;
            }
            const auto marker = key.substr(open + 1, key.size() - open - 2);
            if (marker.starts_with('$')) {
                deleted = deleted || marker.find('d') != std::string_view::npos;
            } else if (!locale.empty()) {
                valid = false; // a second locale
                break;
            } else {
                locale = marker;
            }
            key = key.substr(0, open);
        }
        // Only a deletion needs no value.
        if (!valid || key.empty() || (equals == std::string_view::npos && !deleted)) {
            ++config.malformedLines_;
            continue;
        }
        if (!current) {
            continue;
        }
        auto& group = config.groups_[*current];
        unescapeKConfig(key, unescaped);
        std::string name = locale.empty() ? unescaped : unescaped + "[" + std::string(locale) + "]";
        if (deleted) {
            group.remove(name);
            continue;
        }
        if (!unescapeKConfig(trimmedKConfig(line.substr(equals + 1)), unescaped)) {
            ++config.malformedLines_;
        }
        group.set(std::move(name), unescaped);
    }
    for (auto& group : config.groups_) {
        group.compact();
    }
    return config;
}

std::vector<std::string> KConfigText::splitList(std::string_view value) {
    std::vector<std::string> items;
    if (value.empty()) {
        return items;
    }
    // "\0" is a list of one empty item, told apart from the empty list.
    if (value == "\\0") {
        return {std::string()};
    }
    std::string item;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            item += value[++i];
        } else if (value[i] == ',') {
            items.push_back(std::move(item));
            item.clear();
        } else if (value[i] != '\\') {
            item += value[i];
        }
    }
    items.push_back(std::move(item));
    return items;
}

} // namespace pellam::platform

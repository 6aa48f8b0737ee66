#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pellam::platform {

// The text of a KDE configuration file in KConfig's INI format, which KDE reads its desktop entries with
// too: groups in the order they first appear, each with its entries, unescaped as KConfig unescapes them.
class KConfigText {
public:
    class Group {
    public:
        // "[services][org.kde.konsole.desktop]" is {"services", "org.kde.konsole.desktop"}.
        const std::vector<std::string>& path() const { return path_; }
        // Keys in the order they first appear; a key given again takes the later value. A localised key
        // keeps its locale ("Name[de]"); option markers such as "[$i]" are gone.
        const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
        std::optional<std::string_view> value(const std::string& key) const;

    private:
        friend class KConfigText;
        void set(std::string key, std::string value);
        void remove(const std::string& key);
        void compact();

        std::vector<std::string> path_;
        std::vector<std::pair<std::string, std::string>> entries_;
        std::unordered_map<std::string, std::size_t> positions_; // of entries_ by key
        std::vector<bool> removed_;                              // entries_ deleted while reading
    };

    static KConfigText parse(std::string_view text);

    const std::vector<Group>& groups() const { return groups_; }
    const Group* group(const std::vector<std::string>& path) const;
    // Lines KConfig would warn about (a group header without its bracket, an entry without "=", an
    // unknown escape); what could be read of the rest is kept.
    std::size_t malformedLines() const { return malformedLines_; }

    // The items of a list entry: separated by commas, a backslash taking the next character as it is.
    static std::vector<std::string> splitList(std::string_view value);

private:
    std::vector<Group> groups_;
    std::unordered_map<std::string, std::size_t> groupPositions_; // of groups_ by their joined path
    std::size_t malformedLines_ = 0;
};

} // namespace pellam::platform

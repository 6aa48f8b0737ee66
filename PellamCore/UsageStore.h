#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Date.h"
#include "UsageEvent.h"

namespace pellam {

// The coach's memory: every mouse pick of a command that has a shortcut, and the commands learned
// since, kept in one JSON file. Main thread only.
class UsageStore {
public:
    // A command the user keeps picking with the mouse.
    struct Miss {
        bool operator==(const Miss&) const = default;
        std::string command;
        std::string title;
        std::string shortcut;
        std::int64_t count = 0;
    };

    // The file's content.
    struct Payload {
        bool operator==(const Payload&) const = default;
        std::vector<UsageEvent> events;
        std::vector<std::string> learned;

        std::string encode() const;
        // Absent on any malformed, truncated or wrongly typed input.
        static std::optional<Payload> decode(std::string_view bytes);
    };

    static constexpr double keystrokeCost = 0.35;  // seconds a shortcut takes to press
    static constexpr double retention = 7'776'000; // 90 days

    // bundle identifier, U+0001, command key
    static std::string identity(std::string_view bundleID, std::string_view command);

    // Loads the file; a missing or unreadable one starts the store empty. An unreadable one is renamed
    // aside (usage.json.unreadable-<UTC time>) by the first save that writes, never overwritten.
    explicit UsageStore(std::filesystem::path url, Clock clock = Date::now);

    void record(UsageEvent event);
    std::int64_t count(std::string_view bundleID, std::string_view command, Date since) const;
    bool hasLearned(std::string_view bundleID, std::string_view command) const;
    // True when the command was not learned before.
    bool markLearned(std::string_view bundleID, std::string_view command);
    std::int64_t learnedCount() const { return static_cast<std::int64_t>(learned_.size()); }
    double timeSaved(Date since) const;
    std::vector<Miss> topMisses(std::string_view bundleID, Date since, std::int64_t limit) const;
    // Drops expired events, then writes the file if anything changed. False when the write failed.
    bool save();
    // Forgets everything and saves at once.
    void reset();

    const std::vector<UsageEvent>& events() const { return events_; }
    bool isDirty() const { return dirty_; }
    const std::filesystem::path& url() const { return url_; }

private:
    void prune();
    bool keepUnreadableAside();

    std::filesystem::path url_;
    Clock clock_;
    std::vector<UsageEvent> events_;
    std::set<std::string, std::less<>> learned_;
    bool dirty_ = false;
    bool unreadableOnDisk_ = false; // the file at url_ could not be loaded and is still there
};

} // namespace pellam

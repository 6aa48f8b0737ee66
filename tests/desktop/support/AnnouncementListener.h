#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace pellam::test {

// A screen reader's ear: tests/desktop/announcements.py listening on the accessibility bus for shown
// notifications, one JSON line each. The destructor ends it and reaps it.
class AnnouncementListener {
public:
    // Starts the script and waits until it is registered; check ready().
    explicit AnnouncementListener(std::chrono::seconds lifetime = std::chrono::seconds(170));
    ~AnnouncementListener();
    AnnouncementListener(const AnnouncementListener&) = delete;
    AnnouncementListener& operator=(const AnnouncementListener&) = delete;

    bool ready() const { return ready_; }
    // Everything the script printed so far.
    const std::string& heard();
    // How many times `pid` announced exactly this text as shown.
    int count(pid_t pid, const std::string& text);

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool ready_ = false;
    std::string text_;
};

} // namespace pellam::test

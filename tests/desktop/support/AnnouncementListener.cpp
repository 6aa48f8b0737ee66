#include "support/AnnouncementListener.h"

#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace pellam::test {

AnnouncementListener::AnnouncementListener(std::chrono::seconds lifetime) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    pid_ = spawnChild({"/usr/bin/python3", PELLAM_DESKTOP_SCRIPTS "/announcements.py", "--seconds",
                       std::to_string(lifetime.count())},
                      ends[1]);
    ::close(ends[1]);
    output_ = ends[0];
    ::fcntl(output_, F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && !ready_ && std::chrono::steady_clock::now() < deadline) {
        ready_ = heard().find("ready\n") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

AnnouncementListener::~AnnouncementListener() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0)
        ::close(output_);
}

const std::string& AnnouncementListener::heard() {
    char buffer[4096];
    for (ssize_t n; output_ >= 0 && (n = ::read(output_, buffer, sizeof buffer)) > 0;)
        text_.append(buffer, static_cast<std::size_t>(n));
    return text_;
}

int AnnouncementListener::count(pid_t pid, const std::string& text) {
    // The script writes its lines with json.dumps, so the text appears as one fixed line.
    const std::string line = "{\"pid\": " + std::to_string(pid) +
                             ", \"role\": \"notification\", \"name\": \"" + text + "\", \"showing\": true}";
    int found = 0;
    const std::string& all = heard();
    for (auto at = all.find(line); at != std::string::npos; at = all.find(line, at + line.size()))
        ++found;
    return found;
}

} // namespace pellam::test

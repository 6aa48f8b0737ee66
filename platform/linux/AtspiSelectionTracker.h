#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AtspiSelectionHistory.h"

namespace pellam::platform {

// Remembers the menu items that were last selected and where they were on screen. A popup menu lies
// outside its application's windows, so hit tests cannot reach its items; the item under the pointer is
// the one the toolkit marked: GTK selects it, Qt focuses it. Listens on its own connection in its own
// thread.
class AtspiSelectionTracker {
public:
    using Clock = AtspiSelectionHistory::Clock;
    using Item = AtspiSelectionHistory::Item;

    AtspiSelectionTracker();
    ~AtspiSelectionTracker();
    AtspiSelectionTracker(const AtspiSelectionTracker&) = delete;
    AtspiSelectionTracker& operator=(const AtspiSelectionTracker&) = delete;

    // The items that still answer, most recently selected first. Their extents are in their application's
    // own coordinates, which the caller knows how to read.
    std::vector<Item> recentItems() const;
    // The selections that may have been under a release stamped `releasedAt` (see AtspiSelectionHistory).
    std::vector<Item> itemsAtRelease(Clock::time_point releasedAt, Clock::duration late) const {
        return history_.atRelease(releasedAt, late);
    }
    // Attributes a release to the selection; false when another release took it first.
    bool claim(const Item& item, Clock::time_point releasedAt) { return history_.claim(item, releasedAt); }
    // True once the listener is subscribed on the accessibility bus.
    bool listening() const { return listening_; }
    // Waits until the questions asked about selections so far are answered (or dropped), at most `within`.
    // False at once when none is open: a selection that is still being asked about may be the one a
    // release ended, before its place is known.
    bool awaitAnswers(Clock::duration within);

private:
    void run();

    struct Request;
    using Handler = std::function<void(const Request&, sd_bus_message*)>;
    struct Request {
        AtspiSelectionTracker* tracker;
        std::string busName;
        std::string path;
        Clock::time_point at; // when the signal that asked arrived
        Handler handler;
    };
    // An asynchronous call on the listener's connection; the handler runs only for a proper reply.
    void ask(const std::string& busName, const std::string& path, Clock::time_point at, const char* interface,
             const char* member, Handler handler);
    static int onSignal(sd_bus_message* m, void* userdata, void* error);
    static int onReply(sd_bus_message* m, void* userdata, void* error);
    // Sleeps until the bus has work, its next timeout, `maxMs` (-1: none) or a stop; false on a poll error.
    bool sleep(int maxMs);

    // The requests whose answers have not come yet; an answer's handler asks its next question before
    // its own request ends, so a selection is open from its signal until its place is known.
    void opened();
    void closed();

    AtspiSelectionHistory history_;
    std::mutex pendingMutex_;
    std::condition_variable answered_;
    int pending_ = 0;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> listening_ = false;
    sd_bus* bus_ = nullptr; // only touched by the listener thread
    int wake_ = -1;         // an eventfd the destructor signals, so the thread never polls to notice a stop
    std::thread thread_;
};

} // namespace pellam::platform

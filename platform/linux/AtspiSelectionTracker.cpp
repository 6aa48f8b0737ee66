#include "AtspiSelectionTracker.h"

#include "AtspiConnectionPool.h"
#include "AtspiRoles.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>

#include <systemd/sd-bus.h>

namespace pellam::platform {

namespace {
constexpr int retryMs = 1000;
constexpr std::uint64_t requestUsec = 2'000'000;
} // namespace

AtspiSelectionTracker::AtspiSelectionTracker()
    : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), thread_([this] { run(); }) {}

AtspiSelectionTracker::~AtspiSelectionTracker() {
    stop_ = true;
    const std::uint64_t one = 1;
    if (wake_ >= 0 && write(wake_, &one, sizeof one) < 0) {
        // A full counter still wakes the thread; nothing else can fail here.
    }
    thread_.join();
    if (wake_ >= 0)
        close(wake_);
}

bool AtspiSelectionTracker::sleep(int maxMs) {
    pollfd fds[2] = {{wake_, POLLIN, 0}, {-1, 0, 0}};
    nfds_t count = 1;
    int timeoutMs = maxMs;
    if (bus_) {
        fds[1] = {sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0};
        count = 2;
        std::uint64_t until = 0;
        if (sd_bus_get_timeout(bus_, &until) >= 0 && until != UINT64_MAX) {
            // sd-bus deadlines are on the monotonic clock, which steady_clock reads on Linux.
            const auto nowUsec =
                static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count());
            const std::uint64_t leftMs = until > nowUsec ? (until - nowUsec + 999) / 1000 : 0;
            const int left = static_cast<int>(std::min<std::uint64_t>(leftMs, INT_MAX));
            timeoutMs = timeoutMs < 0 ? left : std::min(timeoutMs, left);
        }
    }
    const int r = poll(fds, count, timeoutMs);
    return r >= 0 || errno == EINTR;
}

bool AtspiSelectionTracker::awaitAnswers(Clock::duration within) {
    std::unique_lock lock(pendingMutex_);
    if (pending_ == 0)
        return false;
    answered_.wait_for(lock, within, [this] { return pending_ == 0; });
    return true;
}

void AtspiSelectionTracker::opened() {
    std::lock_guard lock(pendingMutex_);
    ++pending_;
}

void AtspiSelectionTracker::closed() {
    {
        std::lock_guard lock(pendingMutex_);
        --pending_;
    }
    answered_.notify_all();
}

std::vector<AtspiSelectionTracker::Item> AtspiSelectionTracker::recentItems() const {
    return history_.recent(Clock::now());
}

int AtspiSelectionTracker::onSignal(sd_bus_message* m, void* userdata, void*) {
    auto& self = *static_cast<AtspiSelectionTracker*>(userdata);
    const char* detail = nullptr;
    std::int32_t detail1 = 0;
    std::int32_t detail2 = 0;
    if (sd_bus_message_read(m, "sii", &detail, &detail1, &detail2) < 0 || !detail ||
        (std::strcmp(detail, "selected") != 0 && std::strcmp(detail, "focused") != 0))
        return 0;
    const char* sender = sd_bus_message_get_sender(m);
    const char* path = sd_bus_message_get_path(m);
    if (!sender || !path)
        return 0;
    const std::string busName = sender;
    const std::string objectPath = path;
    const auto now = Clock::now();
    if (detail1 == 0) {
        self.history_.deselected(busName, objectPath, now);
        return 0;
    }
    // Ask for the role and place while the item is still on screen; only menu items are kept.
    self.ask(busName, objectPath, now, "org.a11y.atspi.Accessible", "GetRole",
             [&self](const Request& request, sd_bus_message* reply) {
                 const auto role = atspi::readUint(reply);
                 if (!role || !atspi::isMenuRole(*role))
                     return;
                 // Selected when the toolkit said so, not when it answered: a click may come in between.
                 self.history_.selected(request.busName, request.path, request.at);
                 self.ask(request.busName, request.path, request.at, "org.a11y.atspi.Component", "GetExtents",
                          [&self](const Request& request, sd_bus_message* reply) {
                              if (auto extents = atspi::readExtents(reply))
                                  self.history_.placed(request.busName, request.path, *extents);
                          });
             });
    return 0;
}

void AtspiSelectionTracker::ask(const std::string& busName, const std::string& path, Clock::time_point at,
                                const char* interface, const char* member, Handler handler) {
    auto request = std::make_unique<Request>(Request{this, busName, path, at, std::move(handler)});
    sd_bus_slot* slot = nullptr;
    const bool extents = std::strcmp(member, "GetExtents") == 0;
    const int r = extents ? sd_bus_call_method_async(
                                bus_, &slot, busName.c_str(), path.c_str(), interface, member,
                                reinterpret_cast<sd_bus_message_handler_t>(&AtspiSelectionTracker::onReply),
                                request.get(), "u", 0u)
                          : sd_bus_call_method_async(
                                bus_, &slot, busName.c_str(), path.c_str(), interface, member,
                                reinterpret_cast<sd_bus_message_handler_t>(&AtspiSelectionTracker::onReply),
                                request.get(), "");
    if (r < 0)
        return;
    // The slot owns the request from here on and frees it with itself, answered or not.
    opened();
    sd_bus_slot_set_destroy_callback(slot, [](void* data) {
        const auto* request = static_cast<Request*>(data);
        AtspiSelectionTracker* tracker = request->tracker;
        delete request;
        tracker->closed();
    });
    sd_bus_slot_set_floating(slot, 1);
    sd_bus_slot_unref(slot);
    request.release();
}

int AtspiSelectionTracker::onReply(sd_bus_message* reply, void* userdata, void*) {
    const auto& request = *static_cast<Request*>(userdata);
    if (!sd_bus_message_is_method_error(reply, nullptr))
        request.handler(request, reply);
    return 0;
}

void AtspiSelectionTracker::run() {
    while (!stop_) {
        auto address = AtspiConnectionPool::busAddress(requestUsec);
        AtspiConnectionPool::Bus bus = address ? AtspiConnectionPool::connect(*address) : nullptr;
        if (!bus) {
            sleep(retryMs);
            continue;
        }
        bus_ = bus.get();
        sd_bus_set_method_call_timeout(bus_, requestUsec);
        sd_bus_slot* selected = nullptr;
        sd_bus_slot* focused = nullptr;
        int r = sd_bus_add_match(
            bus_, &selected,
            "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged',arg0='selected'",
            reinterpret_cast<sd_bus_message_handler_t>(&AtspiSelectionTracker::onSignal), this);
        if (r >= 0)
            r = sd_bus_add_match(
                bus_, &focused,
                "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged',arg0='focused'",
                reinterpret_cast<sd_bus_message_handler_t>(&AtspiSelectionTracker::onSignal), this);
        // Toolkits send events only for kinds some listener registered with the registry; Qt sends every
        // state change, focus too, once any of them is asked for.
        if (r >= 0)
            r = sd_bus_call_method(bus_, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                   "org.a11y.atspi.Registry", "RegisterEvent", nullptr, nullptr, "sass",
                                   "object:state-changed:selected", 0, "");
        listening_ = r >= 0;
        while (r >= 0 && !stop_) {
            r = sd_bus_process(bus_, nullptr);
            if (r == 0 && !sleep(-1))
                r = -errno;
        }
        listening_ = false;
        sd_bus_slot_unref(selected);
        sd_bus_slot_unref(focused);
        bus.reset(); // pending extents requests are dropped with their connection
        bus_ = nullptr;
    }
}

} // namespace pellam::platform

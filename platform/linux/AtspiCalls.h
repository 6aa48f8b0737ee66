#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

struct sd_bus;
struct sd_bus_message;

namespace pellam::platform {

// Method calls on one connection, many in flight at once. Each call gets its own timeout counted from
// when it is sent; once one call times out the target is taken as stalled and the calls not yet sent
// fail at once, so a stalled application costs one timeout, not one per call.
class AtspiCalls {
public:
    // Fills in the call's arguments; returns a negative errno on failure.
    using Arguments = std::function<int(sd_bus_message*)>;
    // Receives the reply, or nullptr and a negative errno (-ETIMEDOUT when the target did not answer).
    using Reply = std::function<void(sd_bus_message* reply, int error)>;

    // The connection is a bus (calls name their destination) or a direct connection to one application
    // (the destination is left empty).
    AtspiCalls(sd_bus* bus, std::uint64_t timeoutUsec, std::size_t window = 512);
    ~AtspiCalls();
    AtspiCalls(const AtspiCalls&) = delete;
    AtspiCalls& operator=(const AtspiCalls&) = delete;

    // Queues a call. Reply handlers may queue further calls.
    void add(std::string destination, std::string path, const char* interface, const char* member,
             Arguments arguments, Reply reply);
    // Sends and awaits every queued call, including those queued by reply handlers. Calls still
    // unanswered when the target stalls fail with -ETIMEDOUT.
    void run();
    // Like run(), but a stall leaves the unanswered calls pending: a later wait, perhaps with a longer
    // timeout, goes on where this one stopped, and an answer already under way is not asked for again.
    // A call's time counts from when it was sent or from the start of this wait, whichever is later;
    // the wait ends as a stall at deadlineUsec (of nowUsec's clock) at the latest, however quick each
    // answer. True once every call is answered.
    bool wait(std::uint64_t timeoutUsec, std::uint64_t deadlineUsec = noDeadline);
    bool stalled() const { return stalled_; }

    static constexpr std::uint64_t noDeadline = UINT64_MAX;
    // Microseconds of the monotonic clock, which sd-bus counts in too.
    static std::uint64_t nowUsec();

    // The arguments of org.freedesktop.DBus.Properties.Get for one property.
    static Arguments property(const char* interface, const char* name);

    // Maps a call's error to errno: timeouts to -ETIMEDOUT, a vanished peer to -ENXIO.
    static int errorOf(sd_bus_message* reply);

private:
    struct Call;
    static int onReply(sd_bus_message* reply, void* userdata, void* error);
    void send(std::unique_ptr<Call> call);
    void failInFlight(int error);
    void failQueued(int error);

    sd_bus* bus_;
    std::uint64_t timeoutUsec_;
    std::size_t window_;
    std::uint64_t nextId_ = 0;
    std::unordered_map<std::uint64_t, std::unique_ptr<Call>> inFlight_;
    // Ids and send times of calls in flight, oldest first; answered ones are dropped lazily.
    std::deque<std::pair<std::uint64_t, std::uint64_t>> sent_;
    bool stalled_ = false;
    std::deque<std::unique_ptr<Call>> queued_;
};

} // namespace pellam::platform

#include "AtspiCalls.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <systemd/sd-bus.h>

namespace pellam::platform {

namespace {

// sd-bus's own limit for a call; the waits below give up long before it.
constexpr std::uint64_t busCallUsec = 300'000'000;

} // namespace

std::uint64_t AtspiCalls::nowUsec() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

struct AtspiCalls::Call {
    AtspiCalls* owner = nullptr;
    std::uint64_t id = 0;
    std::string destination;
    std::string path;
    const char* interface = nullptr;
    const char* member = nullptr;
    Arguments arguments;
    Reply reply;
    sd_bus_slot* slot = nullptr;
};

AtspiCalls::AtspiCalls(sd_bus* bus, std::uint64_t timeoutUsec, std::size_t window)
    : bus_(bus), timeoutUsec_(timeoutUsec), window_(window) {}

AtspiCalls::~AtspiCalls() {
    for (auto& [id, call] : inFlight_)
        sd_bus_slot_unref(call->slot); // no reply handler runs after this
}

void AtspiCalls::add(std::string destination, std::string path, const char* interface, const char* member,
                     Arguments arguments, Reply reply) {
    auto call = std::make_unique<Call>();
    call->owner = this;
    call->destination = std::move(destination);
    call->path = std::move(path);
    call->interface = interface;
    call->member = member;
    call->arguments = std::move(arguments);
    call->reply = std::move(reply);
    queued_.push_back(std::move(call));
}

AtspiCalls::Arguments AtspiCalls::property(const char* interface, const char* name) {
    return [interface, name](sd_bus_message* m) { return sd_bus_message_append(m, "ss", interface, name); };
}

int AtspiCalls::errorOf(sd_bus_message* reply) {
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    if (!error)
        return 0;
    if (sd_bus_error_has_name(error, SD_BUS_ERROR_NO_REPLY) ||
        sd_bus_error_has_name(error, SD_BUS_ERROR_TIMEOUT))
        return -ETIMEDOUT;
    if (sd_bus_error_has_name(error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
        sd_bus_error_has_name(error, SD_BUS_ERROR_NAME_HAS_NO_OWNER) ||
        sd_bus_error_has_name(error, SD_BUS_ERROR_DISCONNECTED))
        return -ENXIO;
    const int code = sd_bus_error_get_errno(error);
    return code > 0 ? -code : -EIO;
}

int AtspiCalls::onReply(sd_bus_message* reply, void* userdata, void*) {
    auto* raw = static_cast<Call*>(userdata);
    AtspiCalls& self = *raw->owner;
    auto node = self.inFlight_.extract(raw->id);
    if (node.empty())
        return 0;
    std::unique_ptr<Call> call = std::move(node.mapped());
    sd_bus_slot_unref(call->slot);
    const int error = errorOf(reply);
    if (error == -ETIMEDOUT)
        self.stalled_ = true;
    call->reply(error == 0 ? reply : nullptr, error);
    return 0;
}

void AtspiCalls::send(std::unique_ptr<Call> call) {
    sd_bus_message* message = nullptr;
    const char* destination = call->destination.empty() ? nullptr : call->destination.c_str();
    int r = sd_bus_message_new_method_call(bus_, &message, destination, call->path.c_str(), call->interface,
                                           call->member);
    if (r >= 0 && call->arguments)
        r = call->arguments(message);
    if (r >= 0) {
        // The reply handler owns the call from here on.
        Call* raw = call.get();
        raw->id = nextId_++;
        r = sd_bus_call_async(bus_, &raw->slot, message,
                              reinterpret_cast<sd_bus_message_handler_t>(&AtspiCalls::onReply), raw,
                              busCallUsec);
        if (r >= 0) {
            sent_.emplace_back(raw->id, nowUsec());
            inFlight_.emplace(raw->id, std::move(call));
        }
    }
    sd_bus_message_unref(message);
    if (r < 0 && call)
        call->reply(nullptr, r);
}

void AtspiCalls::failInFlight(int error) {
    auto calls = std::move(inFlight_);
    inFlight_.clear();
    sent_.clear();
    for (auto& [id, call] : calls) {
        sd_bus_slot_unref(call->slot);
        call->reply(nullptr, error);
    }
}

void AtspiCalls::failQueued(int error) {
    // A failing call's handler may queue more.
    while (!queued_.empty()) {
        auto call = std::move(queued_.front());
        queued_.pop_front();
        call->reply(nullptr, error);
    }
}

bool AtspiCalls::wait(std::uint64_t timeoutUsec, std::uint64_t deadlineUsec) {
    const std::uint64_t start = nowUsec();
    stalled_ = false;
    while (!queued_.empty() || !inFlight_.empty()) {
        if (nowUsec() >= deadlineUsec) {
            stalled_ = true;
            return false;
        }
        while (!queued_.empty() && inFlight_.size() < window_) {
            auto call = std::move(queued_.front());
            queued_.pop_front();
            send(std::move(call));
        }
        while (!sent_.empty() && !inFlight_.contains(sent_.front().first))
            sent_.pop_front();
        if (sent_.empty())
            continue;
        const std::uint64_t deadline =
            std::min(std::max(sent_.front().second, start) + timeoutUsec, deadlineUsec);
        const std::uint64_t now = nowUsec();
        if (now >= deadline) {
            stalled_ = true;
            return false;
        }
        int r = sd_bus_process(bus_, nullptr);
        if (r == 0)
            r = sd_bus_wait(bus_, deadline - now);
        if (r < 0 && r != -EINTR) {
            // The connection broke: the pending replies never come, and nothing more can be sent.
            stalled_ = true;
            failInFlight(-ENXIO);
            failQueued(-ENXIO);
        }
    }
    return true;
}

void AtspiCalls::run() {
    if (wait(timeoutUsec_))
        return;
    failInFlight(-ETIMEDOUT);
    failQueued(-ETIMEDOUT);
    stalled_ = true;
}

} // namespace pellam::platform

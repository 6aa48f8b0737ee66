#include "AtspiCalls.h"

#include <chrono>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <systemd/sd-bus.h>

namespace pellam::platform {

struct AtspiCalls::Call {
    AtspiCalls* owner = nullptr;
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
    for (auto& [raw, call] : inFlight_)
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
    auto node = self.inFlight_.extract(raw);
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
    if (stalled_) {
        call->reply(nullptr, -ETIMEDOUT);
        return;
    }
    sd_bus_message* message = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &message, call->destination.c_str(), call->path.c_str(),
                                           call->interface, call->member);
    if (r >= 0 && call->arguments)
        r = call->arguments(message);
    if (r >= 0) {
        // The reply handler owns the call from here on.
        Call* raw = call.get();
        r = sd_bus_call_async(bus_, &raw->slot, message,
                              reinterpret_cast<sd_bus_message_handler_t>(&AtspiCalls::onReply), raw,
                              timeoutUsec_);
        if (r >= 0)
            inFlight_.emplace(raw, std::move(call));
    }
    sd_bus_message_unref(message);
    if (r < 0 && call)
        call->reply(nullptr, r);
}

void AtspiCalls::failInFlight(int error) {
    auto calls = std::move(inFlight_);
    inFlight_.clear();
    for (auto& [raw, call] : calls) {
        sd_bus_slot_unref(call->slot);
        call->reply(nullptr, error);
    }
}

void AtspiCalls::run() {
    while (!queued_.empty() || !inFlight_.empty()) {
        while (!queued_.empty() && inFlight_.size() < window_) {
            auto call = std::move(queued_.front());
            queued_.pop_front();
            send(std::move(call));
        }
        if (inFlight_.empty())
            continue;
        int r = sd_bus_process(bus_, nullptr);
        if (r == 0) {
            // Wait no longer than the earliest pending call may take; its timeout is then delivered.
            std::uint64_t until = UINT64_MAX;
            std::uint64_t wait = UINT64_MAX;
            if (sd_bus_get_timeout(bus_, &until) > 0 && until != UINT64_MAX) {
                // sd-bus counts in microseconds of the monotonic clock, which steady_clock reads.
                const auto nowUsec =
                    static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                   std::chrono::steady_clock::now().time_since_epoch())
                                                   .count());
                wait = until > nowUsec ? until - nowUsec : 0;
            }
            r = sd_bus_wait(bus_, std::min<std::uint64_t>(wait, 50'000));
        }
        if (r < 0 && r != -EINTR) {
            // The connection broke: the pending replies never come.
            stalled_ = true;
            failInFlight(-ENXIO);
        }
    }
    for (auto& call : queued_)
        call->reply(nullptr, -ETIMEDOUT);
    queued_.clear();
}

} // namespace pellam::platform

#include "AtspiConnectionPool.h"

#include <algorithm>
#include <cstdlib>

#include <systemd/sd-bus.h>

namespace pellam::platform {

void AtspiConnectionPool::BusDeleter::operator()(sd_bus* bus) const {
    sd_bus_flush_close_unref(bus);
}

AtspiConnectionPool::Lease::~Lease() {
    if (!bus_ || sd_bus_is_open(bus_.get()) <= 0)
        return;
    std::lock_guard lock(pool_->mutex_);
    if (direct_.empty()) {
        pool_->idle_.push_back(std::move(bus_));
        return;
    }
    pool_->idleDirect_.emplace_back(std::move(direct_), std::move(bus_));
    if (pool_->idleDirect_.size() > maxIdleDirect)
        pool_->idleDirect_.pop_front();
}

std::optional<std::string> AtspiConnectionPool::busAddress(std::uint64_t timeoutUsec) {
    if (const char* env = std::getenv("AT_SPI_BUS_ADDRESS"); env && *env)
        return std::string(env);
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0)
        return std::nullopt;
    Bus session(raw);
    sd_bus_message* request = nullptr;
    sd_bus_message* reply = nullptr;
    std::optional<std::string> address;
    if (sd_bus_message_new_method_call(session.get(), &request, "org.a11y.Bus", "/org/a11y/bus",
                                       "org.a11y.Bus", "GetAddress") >= 0 &&
        sd_bus_call(session.get(), request, timeoutUsec, nullptr, &reply) >= 0) {
        const char* text = nullptr;
        if (sd_bus_message_read(reply, "s", &text) >= 0 && text && *text)
            address = text;
    }
    sd_bus_message_unref(reply);
    sd_bus_message_unref(request);
    return address;
}

AtspiConnectionPool::Bus AtspiConnectionPool::connect(const std::string& address) {
    sd_bus* raw = nullptr;
    if (sd_bus_new(&raw) < 0)
        return nullptr;
    Bus bus(raw);
    if (sd_bus_set_address(raw, address.c_str()) < 0 || sd_bus_set_bus_client(raw, 1) < 0 ||
        sd_bus_start(raw) < 0)
        return nullptr;
    return bus;
}

std::optional<AtspiConnectionPool::Lease> AtspiConnectionPool::acquireDirect(const std::string& address,
                                                                             std::int32_t pid) {
    const std::string key = std::to_string(pid) + " " + address;
    while (true) {
        Bus kept;
        {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(idleDirect_.begin(), idleDirect_.end(),
                                   [&](const auto& entry) { return entry.first == key; });
            if (it == idleDirect_.end())
                break;
            kept = std::move(it->second);
            idleDirect_.erase(it);
        }
        // Whatever arrived while it was idle is read now: an application that has gone away shows as
        // the connection's end.
        int r = 0;
        while ((r = sd_bus_process(kept.get(), nullptr)) > 0) {
        }
        if (r == 0 && sd_bus_is_open(kept.get()) > 0)
            return Lease(*this, std::move(kept), key);
    }
    sd_bus* raw = nullptr;
    if (sd_bus_new(&raw) < 0)
        return std::nullopt;
    Bus bus(raw);
    if (sd_bus_set_address(raw, address.c_str()) < 0 || sd_bus_start(raw) < 0)
        return std::nullopt;
    // The socket must belong to the application asked about, not to whoever named it.
    sd_bus_creds* creds = nullptr;
    pid_t peer = 0;
    const bool same = sd_bus_get_owner_creds(raw, SD_BUS_CREDS_PID, &creds) >= 0 &&
                      sd_bus_creds_get_pid(creds, &peer) >= 0 && peer == pid;
    sd_bus_creds_unref(creds);
    if (!same)
        return std::nullopt;
    return Lease(*this, std::move(bus), key);
}

std::optional<AtspiConnectionPool::Lease> AtspiConnectionPool::acquire(std::uint64_t timeoutUsec) {
    std::optional<std::string> address;
    {
        std::lock_guard lock(mutex_);
        while (!idle_.empty()) {
            Bus bus = std::move(idle_.back());
            idle_.pop_back();
            if (sd_bus_is_open(bus.get()) > 0)
                return Lease(*this, std::move(bus));
        }
        address = address_;
    }
    if (!address)
        address = busAddress(timeoutUsec);
    if (!address)
        return std::nullopt;
    Bus bus = connect(*address);
    if (!bus) {
        // The bus may have been restarted elsewhere: ask for its address again next time.
        std::lock_guard lock(mutex_);
        address_.reset();
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    address_ = address;
    return Lease(*this, std::move(bus));
}

} // namespace pellam::platform

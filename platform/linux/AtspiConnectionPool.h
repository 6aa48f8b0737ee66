#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sd_bus;

namespace pellam::platform {

// Connections to the accessibility bus, one per concurrent user: a bus connection is not safe to share
// between threads, so each request borrows one for its duration and gives it back.
//
// Also the direct connections toolkits offer to their applications, kept between reads: GTK's bridge
// sets up each new one at about the cost of answering a few hundred requests.
class AtspiConnectionPool {
public:
    struct BusDeleter {
        void operator()(sd_bus* bus) const;
    };
    using Bus = std::unique_ptr<sd_bus, BusDeleter>;

    // A borrowed connection; returned to the pool when it goes out of scope, unless it broke.
    class Lease {
    public:
        Lease(AtspiConnectionPool& pool, Bus bus, std::string direct = {})
            : pool_(&pool), bus_(std::move(bus)), direct_(std::move(direct)) {}
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        sd_bus* get() const { return bus_.get(); }

    private:
        AtspiConnectionPool* pool_;
        Bus bus_;
        std::string direct_; // the key of a direct connection; empty for the bus
    };

    // The accessibility bus's address: AT_SPI_BUS_ADDRESS, else what org.a11y.Bus on the session bus says.
    static std::optional<std::string> busAddress(std::uint64_t timeoutUsec);
    static Bus connect(const std::string& address);

    std::optional<Lease> acquire(std::uint64_t timeoutUsec);
    // A connection to the application with process `pid` at `address` (a local socket it named), one
    // kept from an earlier read when it still works; none when the socket is not that process's.
    std::optional<Lease> acquireDirect(const std::string& address, std::int32_t pid);

    // Direct connections kept at most; the oldest is closed beyond.
    static constexpr std::size_t maxIdleDirect = 16;

private:
    std::mutex mutex_;
    std::optional<std::string> address_;
    std::vector<Bus> idle_;
    std::deque<std::pair<std::string, Bus>> idleDirect_; // by key, oldest first
};

} // namespace pellam::platform

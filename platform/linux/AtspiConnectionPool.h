#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sd_bus;

namespace pellam::platform {

// Connections to the accessibility bus, one per concurrent user: a bus connection is not safe to share
// between threads, so each request borrows one for its duration and gives it back.
class AtspiConnectionPool {
public:
    struct BusDeleter {
        void operator()(sd_bus* bus) const;
    };
    using Bus = std::unique_ptr<sd_bus, BusDeleter>;

    // A borrowed connection; returned to the pool when it goes out of scope, unless it broke.
    class Lease {
    public:
        Lease(AtspiConnectionPool& pool, Bus bus) : pool_(&pool), bus_(std::move(bus)) {}
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        sd_bus* get() const { return bus_.get(); }

    private:
        AtspiConnectionPool* pool_;
        Bus bus_;
    };

    // The accessibility bus's address: AT_SPI_BUS_ADDRESS, else what org.a11y.Bus on the session bus says.
    static std::optional<std::string> busAddress(std::uint64_t timeoutUsec);
    static Bus connect(const std::string& address);

    std::optional<Lease> acquire(std::uint64_t timeoutUsec);

private:
    std::mutex mutex_;
    std::optional<std::string> address_;
    std::vector<Bus> idle_;
};

} // namespace pellam::platform

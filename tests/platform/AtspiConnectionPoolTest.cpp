#include "platform/linux/AtspiConnectionPool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <systemd/sd-bus.h>

namespace pellam::platform {
namespace {

// A program's own D-Bus socket, as toolkits offer one to accessibility clients: accepts connections and
// answers their greeting; `dropAll` ends the ones it holds, as an application that quits does.
class DirectSocket {
public:
    explicit DirectSocket(const std::filesystem::path& path) : address_("unix:path=" + path.string()) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where);
        ::listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    DirectSocket(const DirectSocket&) = delete;
    DirectSocket& operator=(const DirectSocket&) = delete;
    ~DirectSocket() {
        stop_ = true;
        thread_.join();
        dropAll();
        ::close(listener_);
    }

    const std::string& address() const { return address_; }
    // Connections accepted so far, once at least `least` have been and no more come within a moment: a
    // client's connect returns before this side accepts.
    int accepted(int least) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (accepted_ < least && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return accepted_;
    }
    void dropAll() {
        std::lock_guard lock(mutex_);
        for (sd_bus* bus : served_)
            sd_bus_flush_close_unref(bus);
        served_.clear();
    }

private:
    void serve() {
        sd_id128_t id{};
        sd_id128_randomize(&id);
        while (!stop_) {
            pollfd incoming{listener_, POLLIN, 0};
            if (::poll(&incoming, 1, 5) > 0) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                sd_bus* bus = nullptr;
                if (fd >= 0 && sd_bus_new(&bus) >= 0) {
                    sd_bus_set_fd(bus, fd, fd);
                    sd_bus_set_server(bus, 1, id);
                    sd_bus_start(bus);
                    std::lock_guard lock(mutex_);
                    served_.push_back(bus);
                    ++accepted_;
                }
            }
            std::lock_guard lock(mutex_);
            for (sd_bus* bus : served_)
                while (sd_bus_process(bus, nullptr) > 0) {
                }
        }
    }

    std::string address_;
    int listener_ = -1;
    std::atomic<bool> stop_ = false;
    std::atomic<int> accepted_ = 0;
    std::mutex mutex_;
    std::vector<sd_bus*> served_;
    std::thread thread_;
};

TEST(AtspiConnectionPoolTest, KeepsAnApplicationsOwnConnectionWhileItWorks) {
    test::TempDir dir;
    DirectSocket app(dir / "socket");
    AtspiConnectionPool pool;

    ASSERT_TRUE(pool.acquireDirect(app.address(), ::getpid()));
    {
        auto again = pool.acquireDirect(app.address(), ::getpid());
        ASSERT_TRUE(again);
        EXPECT_EQ(app.accepted(1), 1) << "the first connection is used again";
        // While it is lent out, another user gets one of its own.
        EXPECT_TRUE(pool.acquireDirect(app.address(), ::getpid()));
        EXPECT_EQ(app.accepted(2), 2);
    }

    // A socket that is not the named process's is refused, and not kept.
    EXPECT_FALSE(pool.acquireDirect(app.address(), ::getpid() + 1));
    EXPECT_FALSE(pool.acquireDirect(app.address(), ::getpid() + 1));
    EXPECT_EQ(app.accepted(4), 4);

    // The application ended the connections it held: the kept ones are let go, a new one is made.
    app.dropAll();
    ASSERT_TRUE(pool.acquireDirect(app.address(), ::getpid()));
    EXPECT_EQ(app.accepted(5), 5);
}

} // namespace
} // namespace pellam::platform

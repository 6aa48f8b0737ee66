#include "platform/linux/AtspiCalls.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <systemd/sd-bus.h>

namespace pellam::platform {
namespace {

using namespace std::chrono_literals;

// A peer on the other end of a socket pair that answers every call, one at a time, `lateness` after it
// arrives: never late enough for a call's own timeout.
class LatePeer {
public:
    explicit LatePeer(std::chrono::milliseconds lateness) : lateness_(lateness) {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds), 0);
        sd_id128_t id{};
        sd_id128_randomize(&id);
        sd_bus_new(&server_);
        sd_bus_set_fd(server_, fds[1], fds[1]);
        sd_bus_set_server(server_, 1, id);
        sd_bus_add_filter(server_, nullptr, &LatePeer::answer, this);
        sd_bus_start(server_);
        sd_bus_new(&client_);
        sd_bus_set_fd(client_, fds[0], fds[0]);
        sd_bus_start(client_);
        thread_ = std::thread([this] {
            while (!stop_) {
                if (sd_bus_process(server_, nullptr) == 0)
                    sd_bus_wait(server_, 5'000);
            }
        });
    }
    LatePeer(const LatePeer&) = delete;
    LatePeer& operator=(const LatePeer&) = delete;
    ~LatePeer() {
        stop_ = true;
        thread_.join();
        sd_bus_close_unref(client_);
        sd_bus_close_unref(server_);
    }

    sd_bus* client() const { return client_; }

private:
    static int answer(sd_bus_message* m, void* self, sd_bus_error*) {
        if (sd_bus_message_is_method_call(m, "org.example.Test", "Ask") > 0) {
            std::this_thread::sleep_for(static_cast<LatePeer*>(self)->lateness_);
            sd_bus_reply_method_return(m, "s", "answer");
            return 1;
        }
        return 0;
    }

    const std::chrono::milliseconds lateness_;
    sd_bus* server_ = nullptr;
    sd_bus* client_ = nullptr;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

TEST(AtspiCallsTest, AWaitEndsAtItsDeadlineHoweverQuicklyEachCallIsAnswered) {
    LatePeer peer(50ms);
    AtspiCalls calls(peer.client(), 1'000'000, 1); // one call in flight at a time
    int answered = 0;
    for (int i = 0; i < 40; ++i)
        calls.add({}, "/", "org.example.Test", "Ask", nullptr,
                  [&](sd_bus_message* reply, int error) { answered += reply && error == 0; });

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(calls.wait(1'000'000, AtspiCalls::nowUsec() + 300'000));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(calls.stalled());
    EXPECT_LT(waited, 1500ms) << "40 calls of 50 ms take 2 s";
    EXPECT_GT(answered, 0);
    EXPECT_LT(answered, 40);

    // Nothing was given up: a later wait goes on where this one stopped.
    EXPECT_TRUE(calls.wait(1'000'000));
    EXPECT_EQ(answered, 40);
}

} // namespace
} // namespace pellam::platform

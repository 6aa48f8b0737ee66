#include "platform/linux/AtspiReply.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include <systemd/sd-bus.h>

namespace pellam::platform::atspi {
namespace {

struct Unref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, Unref>;

// Messages as an application could send them, built on a connection that never leaves this process,
// sealed and opened for reading as a reply is.
class AtspiReplyTest : public testing::Test {
protected:
    AtspiReplyTest() {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_), 0);
        EXPECT_GE(sd_bus_new(&bus_), 0);
        EXPECT_GE(sd_bus_set_fd(bus_, fds_[0], fds_[0]), 0);
        EXPECT_GE(sd_bus_start(bus_), 0);
    }
    ~AtspiReplyTest() override {
        sd_bus_close_unref(bus_);
        ::close(fds_[1]);
    }

    Message make(const std::function<int(sd_bus_message*)>& fill) {
        sd_bus_message* m = nullptr;
        EXPECT_GE(
            sd_bus_message_new_method_call(bus_, &m, "org.example.App", "/", "org.example.Test", "Reply"), 0);
        Message message(m);
        EXPECT_GE(fill(m), 0);
        EXPECT_GE(sd_bus_message_seal(m, ++cookie_, 0), 0);
        EXPECT_GE(sd_bus_message_rewind(m, 1), 0);
        return message;
    }

    // An array of `count` references, the first of them with the given path.
    Message references(std::size_t count, const std::string& firstPath = "/org/a11y/atspi/accessible/0") {
        return make([&](sd_bus_message* m) {
            int r = sd_bus_message_open_container(m, 'a', "(so)");
            for (std::size_t i = 0; r >= 0 && i < count; ++i) {
                const std::string path =
                    i == 0 ? firstPath : "/org/a11y/atspi/accessible/" + std::to_string(i);
                r = sd_bus_message_append(m, "(so)", ":1.42", path.c_str());
            }
            return r < 0 ? r : sd_bus_message_close_container(m);
        });
    }

    // A cache listing of `count` items, the first of them named `firstName`.
    Message cacheItems(std::size_t count, const std::string& firstName = "File") {
        return make([&](sd_bus_message* m) {
            int r = sd_bus_message_open_container(m, 'a', "((so)(so)(so)iiassusau)");
            for (std::size_t i = 0; r >= 0 && i < count; ++i) {
                const std::string path = "/org/a11y/atspi/accessible/" + std::to_string(i + 1);
                const std::string& name = i == 0 ? firstName : "Item";
                r = sd_bus_message_append(m, "((so)(so)(so)iiassusau)", ":1.42", path.c_str(), ":1.42",
                                          "/org/a11y/atspi/accessible/root", ":1.42",
                                          "/org/a11y/atspi/accessible/0", static_cast<std::int32_t>(i), 0, 0,
                                          name.c_str(), 35u, "", 2, 0u, 0u);
            }
            return r < 0 ? r : sd_bus_message_close_container(m);
        });
    }

private:
    int fds_[2] = {-1, -1};
    sd_bus* bus_ = nullptr;
    std::uint64_t cookie_ = 0;
};

TEST_F(AtspiReplyTest, TextsLongerThanAnyNameAreRefused) {
    struct Case {
        std::size_t length;
        bool read;
    };
    for (const Case c :
         {Case{0, true}, Case{maxTextBytes, true}, Case{maxTextBytes + 1, false}, Case{5u << 20, false}}) {
        const std::string text(c.length, 'n');
        auto plain = make([&](sd_bus_message* m) { return sd_bus_message_append(m, "s", text.c_str()); });
        auto variant =
            make([&](sd_bus_message* m) { return sd_bus_message_append(m, "v", "s", text.c_str()); });
        EXPECT_EQ(readString(plain.get()), c.read ? std::optional(text) : std::nullopt) << c.length;
        EXPECT_EQ(readVariantString(variant.get()), c.read ? std::optional(text) : std::nullopt) << c.length;
    }
    const std::string longPath = "/" + std::string(2 * maxTextBytes, 'p'); // sd-bus refuses far longer ones
    EXPECT_FALSE(readReferences(references(3, longPath).get()));
}

TEST_F(AtspiReplyTest, ListsYieldNoMoreThanTheirCap) {
    auto few = readReferences(references(3).get());
    ASSERT_TRUE(few);
    EXPECT_EQ(few->size(), 3u);
    EXPECT_EQ(few->back().path, "/org/a11y/atspi/accessible/2");
    auto many = readReferences(references(200'000).get());
    ASSERT_TRUE(many);
    EXPECT_EQ(many->size(), maxListItems);

    auto items = readCacheItems(cacheItems(maxCacheItems + 100, std::string(5u << 20, 'n')).get());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->size(), maxCacheItems);
    EXPECT_EQ(items->front().name, "") << "kept, as an item without a readable title";
    EXPECT_EQ(items->back().name, "Item");
    EXPECT_EQ(items->back().role, 35u);

    auto wrongShape = make([](sd_bus_message* m) { return sd_bus_message_append(m, "as", 1, "/a"); });
    EXPECT_FALSE(readReferences(wrongShape.get()));
}

} // namespace
} // namespace pellam::platform::atspi

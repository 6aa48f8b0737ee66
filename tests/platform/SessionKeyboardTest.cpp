#include "platform/linux/SessionKeyboard.h"
#include "platform/linux/DesktopSession.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

struct Session {
    std::map<std::string, std::string> variables{};
    std::map<std::string, std::string> files{};
    std::map<std::string, std::string> gsettings{};
};

std::string found(const Session& session) {
    const SessionKeyboard::Sources sources{
        [&session](const char* name) -> const char* {
            const auto found = session.variables.find(name);
            return found == session.variables.end() ? nullptr : found->second.c_str();
        },
        [&session](const std::filesystem::path& path) -> std::optional<std::string> {
            const auto found = session.files.find(path.string());
            return found == session.files.end() ? std::nullopt : std::optional(found->second);
        },
        [&session](const std::string& key) -> std::optional<std::string> {
            const auto found = session.gsettings.find(key);
            return found == session.gsettings.end() ? std::nullopt : std::optional(found->second);
        },
    };
    const auto result = SessionKeyboard::read(sources);
    return result.names.layout + " | " + result.names.options + " | " + result.from;
}

// Each desktop's own store first, where that desktop keeps it; then what every compositor honours; then
// the system's keyboard; then US.
TEST(SessionKeyboard, ReadsTheLayoutWhereTheDesktopKeepsIt) {
    const std::string system = "XKBLAYOUT=\"fr\"\nXKBOPTIONS=\"\"\n";
    const struct {
        const char* name;
        Session session;
        std::string expected;
    } cases[] = {
        {"GNOME",
         {{{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}, {"XKB_DEFAULT_LAYOUT", "es"}},
          {},
          {{"sources", "[('xkb', 'de')]"}, {"xkb-options", "['ctrl:nocaps']"}}},
         "de | ctrl:nocaps | GNOME's input sources"},
        {"GNOME without input sources uses the system's keyboard",
         {{{"XDG_CURRENT_DESKTOP", "GNOME"}},
          {{"/etc/default/keyboard", system}},
          {{"sources", "@a(ss) []"}}},
         "fr |  | /etc/default/keyboard"},
        {"KDE Plasma in the config folder",
         {{{"XDG_CURRENT_DESKTOP", "KDE"}, {"XDG_CONFIG_HOME", "/home/u/conf"}, {"HOME", "/home/u"}},
          {{"/home/u/conf/kxkbrc", "[Layout]\nLayoutList=jp\nUse=true\n"}}},
         "jp |  | KDE Plasma's kxkbrc"},
        {"Sway, found by its socket, its config in Sway's search order",
         {{{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}, {"HOME", "/home/u"}},
          {{"/home/u/.config/sway/config", "input * xkb_layout gb\n"},
           {"/etc/sway/config", "input * xkb_layout us\n"}}},
         "gb |  | Sway's config"},
        {"Sway without a layout of its own: the environment",
         {{{"XDG_CURRENT_DESKTOP", "sway"}, {"HOME", "/home/u"}, {"XKB_DEFAULT_LAYOUT", "it"}},
          {{"/etc/sway/config", "output * bg #000000 solid_color\n"}}},
         "it |  | XKB_DEFAULT_*"},
        {"an unknown desktop and nothing set", {}, "us |  | the default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(found(c.session), c.expected) << c.name;
    }
}

TEST(DesktopSession, TheAnnouncedTypeFirstThenTheWaylandDisplay) {
    const struct {
        const char* type;
        const char* display;
        DesktopSession::Kind expected;
    } cases[] = {
        {"wayland", nullptr, DesktopSession::Kind::wayland},
        {"x11", "wayland-0", DesktopSession::Kind::x11}, // an X session running a nested compositor
        {nullptr, "wayland-0", DesktopSession::Kind::wayland},
        {"tty", "", DesktopSession::Kind::x11},
        {nullptr, nullptr, DesktopSession::Kind::x11},
    };
    for (const auto& c : cases) {
        const auto kind = DesktopSession::kind([&c](const char* name) -> const char* {
            return std::string_view(name) == "XDG_SESSION_TYPE"  ? c.type
                   : std::string_view(name) == "WAYLAND_DISPLAY" ? c.display
                                                                 : nullptr;
        });
        EXPECT_EQ(kind, c.expected) << (c.type ? c.type : "-") << " " << (c.display ? c.display : "-");
    }
}

} // namespace
} // namespace pellam::platform

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SessionDesktop.h"
#include "platform/DesktopShortcuts.h"

namespace pellam::platform {

// The bindings of the session's desktop, read by the reader of its kind: GNOME's keybinding lists and
// settings, Plasma's global shortcuts, Sway's configuration, Xfce's and Openbox's. Safe to use from one
// thread at a time, whichever.
class LinuxDesktopShortcuts : public DesktopShortcuts {
public:
    using Detect = std::function<std::optional<SessionDesktop>()>;

    explicit LinuxDesktopShortcuts(Detect detect = SessionDesktop::current);

    std::optional<Bindings> read(const std::vector<std::string>& languages) override;
    // The desktop, its compositor's process and the time and size of every file it reads.
    std::string contentVersion() override;
    std::vector<std::filesystem::path> sources() override;

    // "<path> <modification time> <size>" lines of the paths, a folder's with those of the files in it.
    static std::string stamps(const std::vector<std::filesystem::path>& paths);

private:
    struct Reader {
        std::string desktop;
        std::function<std::vector<ShippedShortcuts::Group>(const std::vector<std::string>&)> read;
        std::vector<std::filesystem::path> sources;
        std::string process; // the compositor's pid, when it is known
    };
    // The reader of the session's desktop, told again after a few seconds: the session can change its
    // window manager.
    std::optional<Reader> reader();
    static std::optional<Reader> readerOf(const SessionDesktop& desktop);

    Detect detect_;
    std::mutex mutex_;
    std::optional<Reader> reader_;
    std::chrono::steady_clock::time_point toldAt_;
    bool told_ = false;
};

} // namespace pellam::platform

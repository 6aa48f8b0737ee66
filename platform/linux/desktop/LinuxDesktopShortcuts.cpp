#include "LinuxDesktopShortcuts.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <utility>

#include "GnomeShortcuts.h"
#include "KdeShortcuts.h"
#include "OpenboxShortcuts.h"
#include "SwayShortcuts.h"
#include "XfceShortcuts.h"

namespace pellam::platform {

namespace {

constexpr auto detectionLifetime = std::chrono::seconds(5);

// The configuration file the compositor was told on its command line (`-c FILE`), made absolute from the
// folder it was started in.
std::optional<std::filesystem::path> configOf(const std::optional<SessionDesktop::Process>& manager,
                                              const std::vector<std::string_view>& options) {
    if (!manager) {
        return std::nullopt;
    }
    const auto value = SessionDesktop::optionValue(manager->arguments, options);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    std::filesystem::path file(*value);
    if (file.is_relative()) {
        std::error_code error;
        const auto folder =
            std::filesystem::read_symlink("/proc/" + std::to_string(manager->pid) + "/cwd", error);
        if (error) {
            return std::nullopt;
        }
        file = folder / file;
    }
    return file;
}
constexpr std::size_t folderEntryLimit = 512;

std::string stampOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return path.string() + " -\n";
    }
    return path.string() + ' ' + std::to_string(info.st_mtim.tv_sec) + '.' +
           std::to_string(info.st_mtim.tv_nsec) + ' ' + std::to_string(info.st_size) + '\n';
}

} // namespace

LinuxDesktopShortcuts::LinuxDesktopShortcuts(Detect detect) : detect_(std::move(detect)) {}

std::optional<LinuxDesktopShortcuts::Reader> LinuxDesktopShortcuts::reader() {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (!told_ || now - toldAt_ > detectionLifetime) {
        const auto desktop = detect_();
        reader_ = desktop ? readerOf(*desktop) : std::nullopt;
        toldAt_ = now;
        told_ = true;
    }
    return reader_;
}

std::optional<DesktopShortcuts::Bindings>
LinuxDesktopShortcuts::read(const std::vector<std::string>& languages) {
    const auto found = reader();
    if (!found) {
        return std::nullopt;
    }
    return Bindings{found->desktop, found->read(languages)};
}

std::string LinuxDesktopShortcuts::contentVersion() {
    const auto found = reader();
    if (!found) {
        return {};
    }
    return found->desktop + ' ' + found->process + '\n' + stamps(found->sources);
}

std::vector<std::filesystem::path> LinuxDesktopShortcuts::sources() {
    const auto found = reader();
    return found ? found->sources : std::vector<std::filesystem::path>{};
}

std::string LinuxDesktopShortcuts::stamps(const std::vector<std::filesystem::path>& paths) {
    std::string out;
    for (const auto& path : paths) {
        out += stampOf(path);
        std::error_code error;
        if (!std::filesystem::is_directory(path, error)) {
            continue;
        }
        // A file changed in place leaves its folder's time as it was.
        std::vector<std::filesystem::path> files;
        for (std::filesystem::directory_iterator entry(path, error), end;
             !error && entry != end && files.size() < folderEntryLimit; entry.increment(error)) {
            files.push_back(entry->path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            out += stampOf(file);
        }
    }
    return out;
}

std::optional<LinuxDesktopShortcuts::Reader> LinuxDesktopShortcuts::readerOf(const SessionDesktop& desktop) {
    Reader reader;
    reader.desktop = SessionDesktop::nameOf(desktop.kind);
    if (desktop.manager) {
        reader.process = std::to_string(desktop.manager->pid);
    }
    // Each reader is shared by the copies of the reader made for each use.
    const auto use = [&reader](auto shared) {
        reader.sources = shared->sources();
        reader.read = [shared](const std::vector<std::string>& languages) { return shared->read(languages); };
    };
    switch (desktop.kind) {
    case SessionDesktop::Kind::gnome:
        use(std::make_shared<GnomeShortcuts>(GnomeShortcuts::fromEnvironment()));
        return reader;
    case SessionDesktop::Kind::sway:
        use(std::make_shared<SwayShortcuts>(
            SwayShortcuts::fromEnvironment(configOf(desktop.manager, {"-c", "--config"}))));
        return reader;
    case SessionDesktop::Kind::plasma:
        use(std::make_shared<KdeShortcuts>(KdeShortcuts::fromEnvironment()));
        return reader;
    case SessionDesktop::Kind::xfce:
        use(std::make_shared<XfceShortcuts>(XfceShortcuts::fromEnvironment()));
        return reader;
    case SessionDesktop::Kind::openbox:
        // Openbox takes the file its command line names, else the one of the session that started it.
        if (const auto config = configOf(desktop.manager, {"--config-file"})) {
            use(std::make_shared<OpenboxShortcuts>(std::vector<std::filesystem::path>{*config}));
        } else {
            const std::string file = desktop.named == "lxde"   ? "lxde-rc.xml"
                                     : desktop.named == "lxqt" ? "lxqt-rc.xml"
                                                               : "rc.xml";
            use(std::make_shared<OpenboxShortcuts>(OpenboxShortcuts::fromEnvironment(file)));
        }
        return reader;
    }
    return reader;
}

} // namespace pellam::platform

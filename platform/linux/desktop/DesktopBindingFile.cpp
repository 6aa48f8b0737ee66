#include "DesktopBindingFile.h"

#include "AtomicFile.h"
#include "Log.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace pellam::platform {

std::optional<std::string> DesktopBindingFile::read(const std::filesystem::path& file,
                                                    std::string_view reader, std::size_t largest) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return std::nullopt;
    }
    const std::string prefix = std::string(reader) + ": " + file.string();
    // Reading anything but a regular file (a pipe, a device) could wait for ever.
    if (error || status.type() != std::filesystem::file_type::regular) {
        Log::error(prefix + " is no file that can be read");
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(file, error);
    if (!error && size > largest) {
        Log::error(prefix + " is larger than " + std::to_string(largest) + " bytes and is left out");
        return std::nullopt;
    }
    auto text = AtomicFile::read(file, largest);
    if (!text) {
        Log::error(prefix + " cannot be read");
    }
    return text;
}

std::filesystem::path DesktopBindingFile::configHome() {
    // Relative folders in these variables are ignored, as the XDG base directories ask.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (configHome != nullptr && *configHome == '/') {
        return configHome;
    }
    if (home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".config";
    }
    return {};
}

std::vector<std::filesystem::path> DesktopBindingFile::configDirectories() {
    const char* configDirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string dirs = configDirs != nullptr && *configDirs != '\0' ? configDirs : "/etc/xdg";
    std::vector<std::filesystem::path> out;
    for (std::size_t start = 0; start <= dirs.size();) {
        const auto end = std::min(dirs.find(':', start), dirs.size());
        if (end > start && dirs[start] == '/') {
            out.emplace_back(dirs.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

std::string DesktopBindingFile::title(std::string_view text) {
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        out += c;
        if (out.size() > longestTitle) {
            break;
        }
    }
    if (out.size() > longestTitle) {
        // Cut before the character that crosses the limit: never inside a UTF-8 sequence.
        std::size_t cut = longestTitle;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        out.resize(cut);
    }
    return out;
}

} // namespace pellam::platform

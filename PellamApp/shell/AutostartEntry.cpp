#include "AutostartEntry.h"

#include <cstdlib>
#include <sstream>
#include <string_view>
#include <system_error>

#include "AtomicFile.h"

namespace pellam {

namespace {

// Relative values are ignored, as the XDG base directory rules ask.
std::filesystem::path absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

// The characters that make an Exec argument need quotes.
constexpr std::string_view execReserved = " \t\n\"'\\><~|&;$*?#()`";

// The value of `key` in the [Desktop Entry] group, when it is there.
std::optional<std::string> desktopEntryValue(const std::string& contents, std::string_view key) {
    std::istringstream lines(contents);
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('[')) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || !line.starts_with(key))
            continue;
        const auto rest = std::string_view(line).substr(key.size());
        const auto equals = rest.find_first_not_of(' ');
        if (equals == std::string_view::npos || rest[equals] != '=')
            continue;
        const auto value = rest.substr(equals + 1);
        const auto start = value.find_first_not_of(' ');
        return std::string(start == std::string_view::npos ? std::string_view() : value.substr(start));
    }
    return std::nullopt;
}

// A string as the value of a key in a desktop entry, with the key file's escapes.
std::string keyFileValue(std::string_view text) {
    std::string value;
    for (const char c : text) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

} // namespace

AutostartEntry::AutostartEntry(std::filesystem::path folder, std::filesystem::path program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

AutostartEntry AutostartEntry::forRunningProgram() {
    return AutostartEntry(userFolder(), runningProgram());
}

std::filesystem::path AutostartEntry::userFolder() {
    if (auto config = absoluteVariable("XDG_CONFIG_HOME"); !config.empty())
        return config / "autostart";
    if (auto home = absoluteVariable("HOME"); !home.empty())
        return home / ".config" / "autostart";
    return {};
}

std::filesystem::path AutostartEntry::runningProgram() {
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error)
        return {};
    // A program replaced by an upgrade while it runs is named with this mark; the new one is meant.
    constexpr std::string_view replaced = " (deleted)";
    if (path.ends_with(replaced))
        path.resize(path.size() - replaced.size());
    return path;
}

std::string AutostartEntry::execArgument(const std::filesystem::path& program) {
    const std::string raw = program.string();
    std::string argument;
    const bool quoted = raw.find_first_of(execReserved) != std::string::npos;
    for (const char c : raw) {
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\'))
            argument += '\\';
        argument += c;
        if (c == '%') // a literal percent sign, not a field code
            argument += '%';
    }
    if (quoted)
        argument = '"' + argument + '"';
    // The key file's own escapes come on top of the quoting.
    return keyFileValue(argument);
}

std::filesystem::path AutostartEntry::file() const {
    return folder_.empty() ? folder_ : folder_ / fileName;
}

bool AutostartEntry::enabled() const {
    if (folder_.empty())
        return false;
    const auto contents = AtomicFile::read(file(), 1u << 20);
    if (!contents)
        return false;
    return desktopEntryValue(*contents, "Hidden") != "true" &&
           desktopEntryValue(*contents, "X-GNOME-Autostart-enabled") != "false";
}

std::optional<std::string> AutostartEntry::setEnabled(bool on) const {
    if (folder_.empty())
        return std::string("no configuration folder (neither XDG_CONFIG_HOME nor HOME is absolute)");
    std::error_code error;
    if (!on) {
        std::filesystem::remove(file(), error);
        if (error)
            return "cannot remove " + file().string() + ": " + error.message();
        return std::nullopt;
    }
    if (program_.empty() || !program_.is_absolute())
        return std::string("the program's own path is unknown");
    std::filesystem::create_directories(folder_, error);
    if (error)
        return "cannot create " + folder_.string() + ": " + error.message();
    if (auto failure = AtomicFile::write(file(), contents()))
        return *failure + " (" + file().string() + ")";
    return std::nullopt;
}

std::string AutostartEntry::contents() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Pellam\n"
           "Comment=Hold a key to see every shortcut of the application in front\n"
           "Exec=" +
           execArgument(program_) +
           "\n"
           // Once the program is gone (the package removed), the session skips the entry.
           "TryExec=" +
           keyFileValue(program_.string()) +
           "\n"
           "Icon=org.pellam.Pellam\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

} // namespace pellam

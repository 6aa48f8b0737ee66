#include "SessionKeyboard.h"

#include "XkbSessionNames.h"

#include <QProcess>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace pellam::platform {

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string variableOr(const SessionKeyboard::Sources& sources, const char* name, std::string fallback = {}) {
    const char* value = sources.variable(name);
    return value && *value ? std::string(value) : fallback;
}

// $XDG_CONFIG_HOME, else ~/.config; empty when neither is an absolute path.
std::filesystem::path configHome(const SessionKeyboard::Sources& sources) {
    const std::filesystem::path chosen = variableOr(sources, "XDG_CONFIG_HOME");
    if (chosen.is_absolute()) {
        return chosen;
    }
    const std::filesystem::path home = variableOr(sources, "HOME");
    return home.is_absolute() ? home / ".config" : std::filesystem::path();
}

// Sway's own search order for its config file.
std::optional<std::string> swayConfig(const SessionKeyboard::Sources& sources) {
    const std::filesystem::path home = variableOr(sources, "HOME");
    const auto config = configHome(sources);
    std::vector<std::filesystem::path> candidates;
    if (home.is_absolute()) {
        candidates.push_back(home / ".sway/config");
    }
    if (!config.empty()) {
        candidates.push_back(config / "sway/config");
    }
    if (home.is_absolute()) {
        candidates.push_back(home / ".i3/config");
    }
    if (!config.empty()) {
        candidates.push_back(config / "i3/config");
    }
    candidates.insert(candidates.end(), {"/etc/sway/config", "/etc/i3/config"});
    for (const auto& path : candidates) {
        if (auto text = sources.readFile(path)) {
            return text;
        }
    }
    return std::nullopt;
}

std::optional<SessionKeyboard::Found> fromDesktop(const SessionKeyboard::Sources& sources) {
    const auto desktops = lowercase(variableOr(sources, "XDG_CURRENT_DESKTOP"));
    const auto names = [&desktops](const std::string& desktop) {
        std::istringstream list(desktops);
        for (std::string name; std::getline(list, name, ':');) {
            if (name == desktop) {
                return true;
            }
        }
        return false;
    };
    if (names("gnome") || names("ubuntu") || names("unity")) {
        const auto inputSources = sources.gnomeInputSources("sources");
        const auto options = sources.gnomeInputSources("xkb-options");
        if (inputSources) {
            if (auto found = XkbSessionNames::gnome(*inputSources, options.value_or(""))) {
                return SessionKeyboard::Found{*found, "GNOME's input sources"};
            }
        }
        return std::nullopt;
    }
    if (names("kde")) {
        if (const auto config = configHome(sources); !config.empty()) {
            if (const auto text = sources.readFile(config / "kxkbrc")) {
                if (auto found = XkbSessionNames::kde(*text)) {
                    return SessionKeyboard::Found{*found, "KDE Plasma's kxkbrc"};
                }
            }
        }
        return std::nullopt;
    }
    if (names("sway") || !variableOr(sources, "SWAYSOCK").empty()) {
        if (const auto text = swayConfig(sources)) {
            if (auto found = XkbSessionNames::sway(*text)) {
                return SessionKeyboard::Found{*found, "Sway's config"};
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> readWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    // Keyboard settings are a few lines; a huge file is not one.
    constexpr std::streamsize limit = 1 << 20;
    std::string text(static_cast<std::size_t>(limit), '\0');
    file.read(text.data(), limit);
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

std::optional<std::string> gsettings(const std::string& key) {
    QProcess process;
    process.start("gsettings", {"get", "org.gnome.desktop.input-sources", QString::fromStdString(key)});
    if (!process.waitForFinished(2000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(500);
        return std::nullopt;
    }
    return process.readAllStandardOutput().trimmed().toStdString();
}

} // namespace

SessionKeyboard::Sources SessionKeyboard::Sources::system() {
    return {[](const char* name) { return std::getenv(name); }, readWhole, gsettings};
}

SessionKeyboard::Found SessionKeyboard::read(const Sources& sources) {
    if (auto found = fromDesktop(sources)) {
        return *found;
    }
    if (auto found = XkbSessionNames::environment(sources.variable)) {
        return {*found, "XKB_DEFAULT_*"};
    }
    if (const auto text = sources.readFile("/etc/default/keyboard")) {
        if (auto found = XkbSessionNames::system(*text)) {
            return {*found, "/etc/default/keyboard"};
        }
    }
    return {{"us", "", ""}, "the default"};
}

} // namespace pellam::platform

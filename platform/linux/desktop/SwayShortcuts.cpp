#include "SwayShortcuts.h"

#include "Log.h"

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace pellam::platform {

std::vector<std::filesystem::path>
SwayShortcuts::configCandidates(const SwayInclude::Environment& environment) {
    const auto variable = [&](const char* name) -> std::string {
        const auto value = environment ? environment(name) : std::nullopt;
        return value ? *value : std::string();
    };
    const auto home = variable("HOME");
    auto configHome = variable("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty()) {
        configHome = home + "/.config";
    }
    std::vector<std::filesystem::path> out;
    const auto add = [&](const std::string& prefix, const char* folder) {
        if (!prefix.empty()) {
            out.push_back(std::filesystem::path(prefix) / folder / "config");
        }
    };
    add(home, ".sway");
    add(configHome, "sway");
    add(home, ".i3");
    add(configHome, "i3");
    add("/etc", "sway");
    add("/etc", "i3");
    return out;
}

SwayShortcuts::SwayShortcuts(std::optional<std::filesystem::path> config,
                             std::vector<std::filesystem::path> candidates,
                             SwayInclude::Environment environment)
    : config_(std::move(config)), candidates_(std::move(candidates)), environment_(std::move(environment)) {}

SwayShortcuts SwayShortcuts::fromEnvironment(std::optional<std::filesystem::path> config) {
    auto environment = SwayConfig::processEnvironment();
    auto candidates = configCandidates(environment);
    return SwayShortcuts(std::move(config), std::move(candidates), std::move(environment));
}

std::optional<std::filesystem::path> SwayShortcuts::configPath() const {
    if (config_) {
        return config_;
    }
    for (const auto& candidate : candidates_) {
        if (::access(candidate.c_str(), R_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::vector<ShippedShortcuts::Group>
SwayShortcuts::read(const std::vector<std::string>& /*languages*/) const {
    const auto path = configPath();
    if (!path) {
        return {};
    }
    const auto config = SwayConfig::read(*path, environment_);
    if (config.problemCount() > 0) {
        auto line = "Sway's configuration is read in part: " + config.problem();
        if (config.problemCount() > 1) {
            line += " (and " + std::to_string(config.problemCount() - 1) + " more)";
        }
        Log::error(line);
    }
    std::vector<ShippedShortcuts::Group> groups;
    for (const auto& binding : config.bindings()) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const ShippedShortcuts::Group& g) { return g.title == binding.group; });
        if (group == groups.end()) {
            group = groups.insert(groups.end(), ShippedShortcuts::Group{binding.group, {}});
        }
        group->shortcuts.push_back(
            {binding.title, binding.key.character, binding.key.virtualKey, binding.key.modifiers});
    }
    return groups;
}

std::vector<std::filesystem::path> SwayShortcuts::sources() const {
    const auto path = configPath();
    return path ? SwayConfig::read(*path, environment_).sources() : std::vector<std::filesystem::path>{};
}

} // namespace pellam::platform

#pragma once

#include "SwayConfig.h"
#include "platform/ShippedShortcuts.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {

// Sway's key bindings, from the configuration the compositor reads, grouped under its configuration's
// headings. Sway has no translations: the titles are the bindings' commands in every language.
class SwayShortcuts {
public:
    // Where sway looks for its configuration when started without --config, in its order: ~/.sway/config,
    // $XDG_CONFIG_HOME/sway/config (else ~/.config/sway/config), ~/.i3/config, $XDG_CONFIG_HOME/i3/config,
    // /etc/sway/config, /etc/i3/config.
    static std::vector<std::filesystem::path> configCandidates(const SwayInclude::Environment& environment);

    // Reads `config` when sway was started with one (its --config), else the first of `candidates` that
    // can be read.
    SwayShortcuts(std::optional<std::filesystem::path> config, std::vector<std::filesystem::path> candidates,
                  SwayInclude::Environment environment = SwayConfig::processEnvironment());
    // The candidates from HOME and XDG_CONFIG_HOME.
    static SwayShortcuts fromEnvironment(std::optional<std::filesystem::path> config = std::nullopt);

    // The configuration file read; absent when there is none.
    std::optional<std::filesystem::path> configPath() const;
    // The groups of bindings that have a key to show, in the order of the configuration; empty without a
    // configuration. What cannot be read is logged in one line.
    std::vector<ShippedShortcuts::Group> read(const std::vector<std::string>& languages) const;
    // The files the bindings come from (the configuration and every file it includes) and the folders an
    // include's wildcards match files in; read anew from the files.
    std::vector<std::filesystem::path> sources() const;

private:
    std::optional<std::filesystem::path> config_;
    std::vector<std::filesystem::path> candidates_;
    SwayInclude::Environment environment_;
};

} // namespace pellam::platform

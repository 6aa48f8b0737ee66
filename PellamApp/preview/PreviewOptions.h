#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// What the arguments after "--preview" ask for. Arguments not beginning with "--" are positional and
// keep their order; "--all" may stand anywhere; every other "--" argument is ignored (CommandLine refuses
// them before).
struct PreviewOptions {
    static constexpr std::string_view defaultDirectory = "/tmp/pellam-preview";

    static PreviewOptions parse(const std::vector<std::string>& arguments);

    bool operator==(const PreviewOptions&) const = default;

    bool all = false;
    bool desktop = false;             // the desktop's own bindings, not an application's
    std::optional<std::string> query; // a fragment of an application's name; never set with all
    std::string outputDirectory{defaultDirectory};
};

} // namespace pellam

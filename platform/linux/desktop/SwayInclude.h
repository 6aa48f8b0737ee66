#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// The files an include command of sway's configuration names. Sway hands its argument to the shell's word
// expansion in the including file's folder; this expands it the same way without a shell: quotes and
// backslashes, a leading ~ or ~user, $NAME and ${NAME} from the environment, words split at blanks, and
// wildcards (*, ?, [...]) matched against the folders. What would run a command ($(...), `...`) or that
// the shell refuses (an unquoted |, ;, &, <, >, parentheses or braces) expands to nothing.
class SwayInclude {
public:
    // The value of an environment variable, absent when it is not set.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    struct Expansion {
        // The paths named, in order, a wildcard's matches sorted; relative ones taken from `folder`.
        std::vector<std::filesystem::path> files;
        // The folders whose entries the wildcards were matched against, whether or not they exist.
        std::vector<std::filesystem::path> folders;
        std::string error; // why the argument expands to nothing, when it is refused
    };

    // At most this many paths come from one argument, and a folder is read up to this many entries.
    static constexpr std::size_t maxFiles = 256;
    static constexpr std::size_t maxEntries = 10000;

    static Expansion expand(std::string_view argument, const std::filesystem::path& folder,
                            const Environment& environment);
};

} // namespace pellam::platform

#pragma once

#include "SwayInclude.h"
#include "platform/linux/AtspiKeyBinding.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// The key bindings of sway's default mode, as its configuration and the files that includes set them up:
// lines continued by a trailing backslash, variables (set $name value) resolved longest name first, blocks
// ("bindsym { … }", "mode "resize" { … }"), includes, and bindsym lines whose key Pellam can show. A later
// binding of the same keys and options replaces an earlier one (and is listed where it is written), and
// unbindsym removes one. Bindings of
// other modes are left out (they need the key that enters the mode first), and so are bindcode (a key code
// names no key without the keymap), mouse buttons, chords of several keys and bindings to nop.
//
// Each binding stands under the heading it follows: a comment line whose text ends with ':' ("# Moving
// around:", as sway's own configuration heads its groups of bindings) or that starts with "###"
// ("### Key bindings"). A file starts under the heading "Sway" until its first one.
class SwayConfig {
public:
    struct Binding {
        bool operator==(const Binding&) const = default;
        std::string group; // the heading it stands under
        std::string title; // its command, variables resolved, shortened to what a sheet can show
        std::string combo; // its key combination as written once variables are resolved: "Mod4+Shift+q"
        AtspiKeyBinding key;
    };

    // What is read at most: a file's size and all files' together, the files included, how deep includes
    // and blocks nest, the bindings kept, the length of a line (once continued and once its variables are
    // resolved), the variables set and the length of their names.
    static constexpr std::size_t maxFileBytes = 1 << 20;
    static constexpr std::size_t maxTotalBytes = 8 << 20;
    static constexpr std::size_t maxIncludedFiles = 64;
    static constexpr int maxIncludeDepth = 8;
    static constexpr std::size_t maxBindings = 4096;
    static constexpr std::size_t maxLineBytes = 64 * 1024;
    static constexpr std::size_t maxVariables = 4096;
    static constexpr std::size_t maxVariableName = 128;
    static constexpr std::size_t maxBlockDepth = 16;
    // A title longer than this many characters is cut at a word and ends in "…".
    static constexpr std::size_t maxTitleCharacters = 80;

    // The process's own environment, for ~ and $NAME in includes.
    static SwayInclude::Environment processEnvironment();

    // Reads the configuration file at `path` and what it includes.
    static SwayConfig read(const std::filesystem::path& path,
                           const SwayInclude::Environment& environment = processEnvironment());
    // Reads `text` as the configuration file at `path` would be read: what it includes is read from disk,
    // relative paths from the folder of `path`.
    static SwayConfig parse(std::string_view text, const std::filesystem::path& path,
                            const SwayInclude::Environment& environment = processEnvironment());

    // In the order of the lines that set them up.
    const std::vector<Binding>& bindings() const { return bindings_; }
    // The files read (the configuration first) and the folders whose entries an include's wildcards were
    // matched against.
    const std::vector<std::filesystem::path>& sources() const { return sources_; }
    // What could not be read (a file missing, too large or unreadable, a block left open, a line sway
    // refuses), the first of it; empty when everything was read.
    const std::string& problem() const { return problem_; }
    std::size_t problemCount() const { return problemCount_; }

private:
    friend class SwayConfigReader;

    std::vector<Binding> bindings_;
    std::vector<std::filesystem::path> sources_;
    std::string problem_;
    std::size_t problemCount_ = 0;
};

} // namespace pellam::platform

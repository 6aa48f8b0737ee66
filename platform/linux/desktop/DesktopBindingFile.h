#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// What the readers of the desktops' own binding files share: how much of another program's file they take
// in, and how they read one.
class DesktopBindingFile {
public:
    // A binding file larger than this is no settings file a desktop writes.
    static constexpr std::size_t largestFile = 1 << 20;
    // The bindings one read gives at most.
    static constexpr std::size_t mostBindings = 4096;
    // The longest title kept, in bytes; a longer one is cut at a character's boundary.
    static constexpr std::size_t longestTitle = 4096;

    // The whole file; absent when there is none (quietly), or when it is no regular file, cannot be read
    // or is larger than `largest` bytes, which one line in the log tells under `reader` ("KDE shortcuts").
    static std::optional<std::string> read(const std::filesystem::path& file, std::string_view reader,
                                           std::size_t largest = largestFile);
    // The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config; empty when neither is known.
    static std::filesystem::path configHome();
    // The system's configuration folders, best first: $XDG_CONFIG_DIRS, else /etc/xdg.
    static std::vector<std::filesystem::path> configDirectories();

    // The text as a title: surrounding white space trimmed, runs of it inside made one space, and cut to
    // longestTitle bytes.
    static std::string title(std::string_view text);
};

} // namespace pellam::platform

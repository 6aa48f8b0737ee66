#pragma once

#include "platform/ShippedShortcuts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {

// The menu bar of a running Gecko program (Firefox, Thunderbird) read from the files it ships: its main
// window's markup in omni.ja, with the titles and keys from its Fluent and DTD files, in the language of
// one of its language packs or else in en-US, which the program has built in. Gecko builds a menu's
// accessible items only when the menu opens, and Thunderbird hides its menu bar, so this is where the
// whole menu bar can be read. Each top-level menu is one group, its submenus' items flattened into it.
// Keeps nothing between reads, so one object may read on several threads.
class GeckoMenuFiles : public ShippedShortcuts {
public:
    // Empty, without opening any archive, when the process is not a Gecko program.
    std::vector<Group> read(std::int32_t pid, const std::vector<std::string>& languages) override;

    // What a read of the same process depends on besides its files: the program's build
    // (application.ini's BuildID) and the locale its texts come in ("de", or "en-US" when no language
    // pack fits `languages`). Absent when the process is not a Gecko program or application.ini names no
    // build, so that nothing can tell a later build's menus from these.
    struct Build {
        bool operator==(const Build&) const = default;
        std::string id;
        std::string language;
    };
    static std::optional<Build> build(std::int32_t pid, const std::vector<std::string>& languages);
    // The build and the language, as one text.
    std::string contentVersion(std::int32_t pid, const std::vector<std::string>& languages) override;

    // Caps on what one read takes in; what lies past them is not read.
    static constexpr std::size_t largestMarkup = 4 << 20;
    static constexpr std::size_t largestText = 1 << 20;   // a .ftl, .dtd or manifest file
    static constexpr std::size_t largestAll = 32 << 20;   // all files of one read together
    static constexpr std::size_t mostFiles = 128;         // .ftl files, and .dtd files, of each locale
    static constexpr std::size_t mostLanguagePacks = 256; // files looked at in an extensions folder
};

} // namespace pellam::platform

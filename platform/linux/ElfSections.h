#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {

// The named sections of a 64-bit ELF file, read from its section headers: enough to find data a program
// carries in a section of its own, such as GLib's compiled resources (".gresource.<name>"). Every offset
// and size is checked against the file, so a truncated or corrupt file gives nothing rather than a wild
// read.
class ElfSections {
public:
    struct Section {
        std::string name;
        std::uint64_t offset = 0; // in the file
        std::uint64_t size = 0;
    };

    // The sections whose data lies in the file; absent when it cannot be read or is not a well-formed
    // 64-bit ELF file of this machine's byte order.
    static std::optional<std::vector<Section>> read(const std::filesystem::path& file);
    // A section's bytes; absent when the file no longer holds them or they exceed `limit`.
    static std::optional<std::string> contents(const std::filesystem::path& file, const Section& section,
                                               std::uint64_t limit);
};

} // namespace pellam::platform

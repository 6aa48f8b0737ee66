#include "ElfSections.h"

#include <elf.h>

#include <bit>
#include <cstring>
#include <fstream>

namespace pellam::platform {

namespace {

// More section headers than any real program has; a count beyond it is corruption.
constexpr std::uint64_t maximumSections = 1 << 16;

bool readAt(std::ifstream& in, std::uint64_t offset, void* into, std::size_t size) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(into), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

bool fits(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

} // namespace

std::optional<std::vector<ElfSections::Section>> ElfSections::read(const std::filesystem::path& file) {
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in) {
        return std::nullopt;
    }
    Elf64_Ehdr header{};
    if (!readAt(in, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)) {
        return std::nullopt;
    }
    const bool littleEndian = std::endian::native == std::endian::little;
    if (header.e_ident[EI_DATA] != (littleEndian ? ELFDATA2LSB : ELFDATA2MSB)) {
        return std::nullopt;
    }
    if (header.e_shoff == 0) {
        return std::vector<Section>{}; // stripped of its section table: nothing to find
    }
    // Counts and the names' index too large for the header live in the first section header.
    Elf64_Shdr first{};
    if (!fits(header.e_shoff, sizeof first, fileSize) || !readAt(in, header.e_shoff, &first, sizeof first)) {
        return std::nullopt;
    }
    const std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
    const std::uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
    if (count == 0 || count > maximumSections || namesIndex >= count ||
        !fits(header.e_shoff, count * sizeof(Elf64_Shdr), fileSize)) {
        return std::nullopt;
    }
    std::vector<Elf64_Shdr> headers(count);
    if (!readAt(in, header.e_shoff, headers.data(), count * sizeof(Elf64_Shdr))) {
        return std::nullopt;
    }
    const Elf64_Shdr& namesHeader = headers[namesIndex];
    if (namesHeader.sh_type != SHT_STRTAB || !fits(namesHeader.sh_offset, namesHeader.sh_size, fileSize)) {
        return std::nullopt;
    }
    std::string names(namesHeader.sh_size, '\0');
    if (!readAt(in, namesHeader.sh_offset, names.data(), names.size())) {
        return std::nullopt;
    }

    std::vector<Section> sections;
    for (const auto& section : headers) {
        if (section.sh_type == SHT_NOBITS || section.sh_type == SHT_NULL || section.sh_name >= names.size() ||
            !fits(section.sh_offset, section.sh_size, fileSize)) {
            continue;
        }
        // A name runs to its terminating zero, which must lie inside the table.
        const auto end = names.find('\0', section.sh_name);
        if (end == std::string::npos) {
            continue;
        }
        sections.push_back(
            {names.substr(section.sh_name, end - section.sh_name), section.sh_offset, section.sh_size});
    }
    return sections;
}

std::optional<std::string> ElfSections::contents(const std::filesystem::path& file, const Section& section,
                                                 std::uint64_t limit) {
    if (section.size > limit) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(section.size, '\0');
    if (!in || !readAt(in, section.offset, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace pellam::platform

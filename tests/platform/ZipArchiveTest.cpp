#include "platform/linux/bundles/ZipArchive.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

struct Entry {
    std::string name;
    std::string bytes;
    bool compressed = true;
};

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of an archive of these entries as libzip writes it (folders for names that end in '/').
std::string zipOf(const std::vector<Entry>& entries) {
    const test::TempDir dir;
    const auto file = dir / "written.zip";
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& entry : entries) {
        if (entry.name.ends_with('/')) {
            EXPECT_GE(zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8), 0) << entry.name;
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << entry.name;
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    return contents(file);
}

// The parts of the format the damaged copies are made with. libzip writes no archive comment, so the end
// record is the last 22 bytes.
std::uint32_t get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}
std::uint16_t get16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                      static_cast<unsigned char>(bytes.at(at + 1)) << 8);
}
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.at(at + i) = static_cast<char>(value >> (8 * i));
    }
}
std::size_t endRecord(const std::string& zip) {
    return zip.size() - 22;
}
std::size_t directoryOffset(const std::string& zip) {
    return get32(zip, endRecord(zip) + 16);
}
std::size_t directorySize(const std::string& zip) {
    return get32(zip, endRecord(zip) + 12);
}
std::size_t recordSize(const std::string& zip, std::size_t record) {
    return 46 + get16(zip, record + 28) + get16(zip, record + 30) + get16(zip, record + 32);
}
// The central directory's record of the index-th entry.
std::size_t centralRecord(const std::string& zip, int index) {
    std::size_t record = directoryOffset(zip);
    for (int i = 0; i < index; ++i) {
        record += recordSize(zip, record);
    }
    return record;
}
std::size_t localHeader(const std::string& zip, int index) {
    return get32(zip, centralRecord(zip, index) + 42);
}
std::size_t dataOffset(const std::string& zip, int index) {
    const std::size_t local = localHeader(zip, index);
    return local + 30 + get16(zip, local + 26) + get16(zip, local + 28);
}

// The same archive in the layout Gecko's packager writes omni.ja in: a four-byte preload size, the central
// directory with its end record, the entries, and the end record again, pointing back to the start.
std::string optimized(const std::string& zip) {
    const std::size_t offset = directoryOffset(zip);
    const std::size_t size = directorySize(zip);
    std::string directory = zip.substr(offset, size);
    std::string end = zip.substr(endRecord(zip));
    const auto shift = static_cast<std::uint32_t>(4 + size + end.size());
    for (std::size_t record = 0; record < directory.size(); record += recordSize(directory, record)) {
        put32(directory, record + 42, get32(directory, record + 42) + shift);
    }
    put32(end, 16, 4);
    std::string preload(4, '\0');
    put32(preload, 0, shift + 64);
    return preload + directory + end + zip.substr(0, offset) + end;
}

// Bytes no compressor shrinks.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

const std::string markup = [] {
    std::string text = "<?xml version=\"1.0\"?>\n<html id=\"main-window\">\n";
    for (int i = 0; i < 400; ++i) {
        text += "  <menuitem id=\"menu_item" + std::to_string(i) + "\" data-l10n-id=\"menu-item\"/>\n";
    }
    return text + "</html>\n";
}();
const std::string menubar = "menu-file =\n    .label = File\n    .accesskey = F\n";

std::vector<Entry> geckoEntries() {
    return {{"chrome/", ""},
            {"chrome/browser/content/browser/browser.xhtml", markup},
            {"localization/en-US/browser/menubar.ftl", menubar, false},
            {"localization/en-US/browser/empty.ftl", ""},
            {"../escape.ftl", "outside"}};
}

TEST(ZipArchive, ReadsEntriesByTheirExactNameWithinTheLimit) {
    const test::TempDir dir;
    auto archive = ZipArchive::open(dir.write("omni.ja", zipOf(geckoEntries())));
    ASSERT_TRUE(archive);
    const struct {
        std::string name;
        std::size_t maxBytes;
        std::optional<std::string> expected;
    } cases[] = {
        {"chrome/browser/content/browser/browser.xhtml", 1 << 20, markup},
        {"chrome/browser/content/browser/browser.xhtml", markup.size(), markup},
        {"chrome/browser/content/browser/browser.xhtml", markup.size() - 1, std::nullopt},
        {"localization/en-US/browser/menubar.ftl", 1 << 20, menubar},
        {"localization/en-US/browser/menubar.ftl", menubar.size() - 1, std::nullopt},
        {"localization/en-US/browser/empty.ftl", 0, ""},
        // Names are looked up as they are, never as paths.
        {"../escape.ftl", 100, "outside"},
        {"escape.ftl", 100, std::nullopt},
        {"chrome/../../escape.ftl", 100, std::nullopt},
        {"/localization/en-US/browser/menubar.ftl", 100, std::nullopt},
        {"Localization/en-US/browser/menubar.ftl", 100, std::nullopt},
        {std::string("localization/en-US/browser/menubar.ftl\0.x", 42), 100, std::nullopt},
        {"localization/de/browser/menubar.ftl", 100, std::nullopt},
        {"", 100, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(archive->read(c.name, c.maxBytes), c.expected) << c.name << " within " << c.maxBytes;
    }

    // Moved, the archive stays open.
    const ZipArchive moved = std::move(*archive);
    EXPECT_EQ(moved.read("localization/en-US/browser/menubar.ftl", 100), menubar);
}

TEST(ZipArchive, ListsNamesByPrefixInTheArchivesOrder) {
    const test::TempDir dir;
    const auto archive = ZipArchive::open(dir.write("omni.ja", zipOf(geckoEntries())));
    ASSERT_TRUE(archive);
    using Names = std::vector<std::string>;
    EXPECT_EQ(archive->names("localization/en-US/", 10),
              (Names{"localization/en-US/browser/menubar.ftl", "localization/en-US/browser/empty.ftl"}));
    EXPECT_EQ(archive->names("chrome/", 10),
              (Names{"chrome/", "chrome/browser/content/browser/browser.xhtml"}));
    EXPECT_EQ(archive->names("", 2), (Names{"chrome/", "chrome/browser/content/browser/browser.xhtml"}));
    EXPECT_EQ(archive->names("", 0), Names{});
    EXPECT_EQ(archive->names("localization/de/", 10), Names{});
}

TEST(ZipArchive, OpensNothingThatIsNotAWholeArchive) {
    const test::TempDir dir;
    const std::string zip = zipOf(geckoEntries());
    ASSERT_TRUE(ZipArchive::open(dir.write("whole.zip", zip)));
    std::filesystem::create_directory(dir / "folder");
    // A FIFO would keep an open for reading waiting for a writer that never comes.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const auto patched = [&zip](std::size_t at, const std::string& bytes) {
        std::string damaged = zip;
        damaged.replace(at, bytes.size(), bytes);
        return damaged;
    };
    const struct {
        const char* what;
        std::filesystem::path file;
    } cases[] = {
        {"missing", dir / "missing.zip"},
        {"a folder", dir / "folder"},
        {"a FIFO", dir / "fifo"},
        {"empty", dir.write("empty.zip", "")},
        {"text", dir.write("text.zip", "menu-file =\n    .label = File\n")},
        {"the end record alone", dir.write("end.zip", zip.substr(endRecord(zip)))},
        {"cut in half", dir.write("half.zip", zip.substr(0, zip.size() / 2))},
        {"one byte short", dir.write("short.zip", zip.substr(0, zip.size() - 1))},
        {"the directory's offset past its end",
         dir.write("offset.zip", patched(endRecord(zip) + 16, "\xff\xff\xff\x7f"))},
        {"the directory's first record overwritten",
         dir.write("record.zip", patched(directoryOffset(zip), std::string(46, '\xff')))},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ZipArchive::open(c.file)) << c.what;
    }
}

TEST(ZipArchive, ReadsNothingOfADamagedOrInflatedEntry) {
    // A megabyte of one letter deflates to about a kilobyte.
    const std::string bomb(1 << 20, 'a');
    const std::string zip = zipOf({{"bomb.txt", bomb}, {"plain.txt", "plain text", false}});
    const std::size_t bombRecord = centralRecord(zip, 0);
    const std::size_t plainRecord = centralRecord(zip, 1);
    // The stated sizes and CRC are in the central directory, which libzip goes by, and in the local header.
    const auto stateSize = [&](std::string& bytes, std::size_t record, std::uint32_t size) {
        put32(bytes, record + 24, size);
        put32(bytes, get32(bytes, record + 42) + 22, size);
    };
    const auto flip = [](std::string& bytes, std::size_t at) {
        bytes.at(at) = static_cast<char>(~bytes.at(at));
    };
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* name;
        std::size_t maxBytes;
    } cases[] = {
        {"a deflated byte flipped", [&](std::string& b) { flip(b, dataOffset(zip, 0) + 100); }, "bomb.txt",
         2 << 20},
        {"a stored byte flipped", [&](std::string& b) { flip(b, dataOffset(zip, 1) + 3); }, "plain.txt", 100},
        {"another CRC", [&](std::string& b) { put32(b, plainRecord + 16, 0x12345678); }, "plain.txt", 100},
        {"stated small, inflating past the limit", [&](std::string& b) { stateSize(b, bombRecord, 100); },
         "bomb.txt", 1000},
        {"stated small, inflating to more", [&](std::string& b) { stateSize(b, bombRecord, 100); },
         "bomb.txt", 2 << 20},
        {"stated larger than the limit", [&](std::string& b) { stateSize(b, bombRecord, 0xffffff00); },
         "bomb.txt", 2 << 20},
        {"stated larger than it inflates to", [&](std::string& b) { stateSize(b, plainRecord, 11); },
         "plain.txt", 100},
        {"its deflated data cut short",
         [&](std::string& b) { put32(b, bombRecord + 20, get32(b, bombRecord + 20) / 2); }, "bomb.txt",
         2 << 20},
        {"marked encrypted", [&](std::string& b) { b.at(plainRecord + 8) |= 1; }, "plain.txt", 100},
        {"no compressed data at all", [&](std::string& b) { put32(b, plainRecord + 20, 0); }, "plain.txt",
         100},
        {"compressed past the end of the file",
         [&](std::string& b) { put32(b, plainRecord + 20, static_cast<std::uint32_t>(b.size())); },
         "plain.txt", 100},
    };
    const test::TempDir dir;
    const auto whole = ZipArchive::open(dir.write("whole.zip", zip));
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->read("bomb.txt", 2 << 20), bomb);
    ASSERT_EQ(whole->read("plain.txt", 100), "plain text");
    for (const auto& c : cases) {
        std::string damaged = zip;
        c.damage(damaged);
        const auto archive = ZipArchive::open(dir.write("damaged.zip", damaged));
        ASSERT_TRUE(archive) << c.what;
        EXPECT_EQ(archive->read(c.name, c.maxBytes), std::nullopt) << c.what;
        // The damage stays with its entry.
        const std::string other = c.name == std::string("bomb.txt") ? "plain.txt" : "bomb.txt";
        EXPECT_TRUE(archive->read(other, 2 << 20)) << c.what;
    }
}

TEST(ZipArchive, OpensGeckosOptimizedLayout) {
    // The stored noise keeps the directory at the start further from the end than zip readers search.
    auto entries = geckoEntries();
    const std::string preloaded = noise(200 << 10);
    entries.push_back({"res/preloaded.bin", preloaded, false});
    const test::TempDir dir;
    const auto archive = ZipArchive::open(dir.write("omni.ja", optimized(zipOf(entries))));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->read("chrome/browser/content/browser/browser.xhtml", 1 << 20), markup);
    EXPECT_EQ(archive->read("localization/en-US/browser/menubar.ftl", 1 << 20), menubar);
    EXPECT_EQ(archive->read("res/preloaded.bin", 1 << 20), preloaded);
    EXPECT_EQ(archive->names("", 100).size(), entries.size());
}

// An archive of `count` entries "e0000000", "e0000001", ... that all share one entry's data, as the
// directory of a zip bomb may: only the directory grows.
std::string manyEntries(std::uint32_t count) {
    const std::string zip = zipOf({{"e0000000", "shared"}});
    const std::size_t offset = directoryOffset(zip);
    const std::string record = zip.substr(offset, directorySize(zip));
    std::string many = zip.substr(0, offset);
    many.reserve(offset + record.size() * count + 22);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        many += record;
        many.replace(many.size() - record.size() + 46, 8, "e" + std::string(7 - number.size(), '0') + number);
    }
    std::string end = zip.substr(endRecord(zip));
    // Past 65535 the counts keep their low 16 bits, as Info-ZIP writes them.
    const auto low = static_cast<char>(count & 0xff);
    const auto high = static_cast<char>((count >> 8) & 0xff);
    end[8] = end[10] = low;
    end[9] = end[11] = high;
    put32(end, 12, static_cast<std::uint32_t>(record.size() * count));
    return many + end;
}

TEST(ZipArchive, OpensNoDirectoryBeyondItsBound) {
    const test::TempDir dir;
    const auto many = ZipArchive::open(dir.write("many.zip", manyEntries(20000)));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->names("e", 50).size(), 50u);
    EXPECT_EQ(many->names("e0019", 1000).size(), 1000u);
    EXPECT_EQ(many->read("e0019999", 100), "shared");
    // Some ten megabytes of directory, which libzip alone would take a second and more to read.
    EXPECT_FALSE(ZipArchive::open(dir.write("too-many.zip", manyEntries(200000))));
}

} // namespace
} // namespace pellam::platform

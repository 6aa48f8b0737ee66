#include "platform/linux/ShortcutsWindow.h"
#include "platform/linux/ElfSections.h"
#include "platform/linux/GResourceBundle.h"
#include "platform/linux/ProgramShortcutsWindows.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

constexpr std::uint64_t bundleLimit = 16 << 20;
const std::string overlay = "/org/pellam/ShortcutsFixture/gtk/help-overlay.ui";

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch copy of the fixture library with its bytes changed, removed at the end.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& bytes)
        : path_(std::filesystem::temp_directory_path() /
                ("pellam-elf-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~ScratchFile() { std::filesystem::remove(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

std::optional<ElfSections::Section> bundleSection(const std::filesystem::path& file) {
    const auto sections = ElfSections::read(file);
    if (!sections) {
        return std::nullopt;
    }
    const auto found = std::find_if(sections->begin(), sections->end(), [](const auto& section) {
        return section.name == ".gresource.pellam_shortcuts_fixture";
    });
    return found == sections->end() ? std::nullopt : std::optional(*found);
}

std::string describe(const ShortcutsWindow& window) {
    std::string text = window.domain() + "\n";
    for (const auto& group : window.groups()) {
        text += group.title.text + (group.title.translatable ? " [" + group.title.context + "]" : "") + "\n";
        for (const auto& shortcut : group.shortcuts) {
            text += "  " + shortcut.title.text + " = " + shortcut.accelerator + "\n";
        }
    }
    return text;
}

// From the library's section, through GIO's resource reader, to the window's groups: the gesture-only
// group, the gesture and the item with an action but no key are left out; the first of two accelerators
// stays.
TEST(ShortcutsWindow, ReadsTheShortcutsWindowALibraryCarries) {
    const auto section = bundleSection(PELLAM_SHORTCUTS_FIXTURE);
    ASSERT_TRUE(section);
    const auto bytes = ElfSections::contents(PELLAM_SHORTCUTS_FIXTURE, *section, bundleLimit);
    ASSERT_TRUE(bytes);
    const auto bundle = GResourceBundle::fromData(*bytes);
    ASSERT_TRUE(bundle);
    auto files = bundle->files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{overlay, "/org/pellam/ShortcutsFixture/notes.txt"}));

    const auto ui = bundle->file(overlay, 1 << 20);
    ASSERT_TRUE(ui);
    EXPECT_EQ(*ui, contentsOf(PELLAM_SHORTCUTS_UI)) << "stored compressed, read back whole";
    const auto window = ShortcutsWindow::parse(*ui);
    ASSERT_TRUE(window);
    EXPECT_EQ(describe(*window), "pellam-fixture\n"
                                 "Documents [shortcut window]\n"
                                 "  New window = <control>n\n"
                                 "  Save as = <ctrl><shift>s\n"
                                 "  Open = <ctrl>o\n"
                                 "Help\n"
                                 "  Keyboard shortcuts = <ctrl>question\n");
    EXPECT_EQ(window->groups()[0].shortcuts[2].title.context, "") << "translatable without a context";
    EXPECT_FALSE(bundle->file(overlay, 100)) << "over the limit";
    EXPECT_FALSE(bundle->file("/org/pellam/ShortcutsFixture/missing.ui", 1 << 20));
}

// Damaged programs and files give nothing, and nothing else breaks.
TEST(ShortcutsWindow, DamagedInputGivesNothing) {
    const std::string library = contentsOf(PELLAM_SHORTCUTS_FIXTURE);
    ASSERT_GT(library.size(), 4096u);
    Elf64_Ehdr header{};
    std::memcpy(&header, library.data(), sizeof header);

    std::string farTable = library;
    header.e_shoff = library.size() - 8;
    std::memcpy(farTable.data(), &header, sizeof header);
    std::string tooMany = library;
    std::memcpy(&header, library.data(), sizeof header);
    header.e_shnum = 0xFFFF;
    std::memcpy(tooMany.data(), &header, sizeof header);

    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"not ELF", "#!/bin/sh\necho hello\n"},
        {"empty", ""},
        {"cut inside the header", library.substr(0, 20)},
        {"cut before the section table", library.substr(0, library.size() / 2)},
        {"section table past the end", farTable},
        {"more sections than the file holds", tooMany},
    };
    for (const auto& file : files) {
        const ScratchFile scratch(file.bytes);
        EXPECT_FALSE(bundleSection(scratch.path())) << file.name;
    }
    EXPECT_FALSE(ElfSections::read("/nonexistent/program"));

    // The program goes between finding the section and reading it.
    auto vanishing = std::make_unique<ScratchFile>(library);
    const auto section = bundleSection(vanishing->path());
    ASSERT_TRUE(section);
    EXPECT_FALSE(ElfSections::contents(vanishing->path(), *section, 1));
    const auto path = vanishing->path();
    vanishing.reset();
    EXPECT_FALSE(ElfSections::contents(path, *section, bundleLimit));

    // Bundles that are not bundles.
    EXPECT_FALSE(GResourceBundle::fromData(""));
    EXPECT_FALSE(GResourceBundle::fromData(std::string(64, 'x')));
    const auto bytes = ElfSections::contents(PELLAM_SHORTCUTS_FIXTURE,
                                             *bundleSection(PELLAM_SHORTCUTS_FIXTURE), bundleLimit);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(GResourceBundle::fromData(bytes->substr(0, 16)));

    // Builder files that are not shortcuts windows.
    for (const char* text : {"not XML at all", "<interface><object class=\"GtkWindow\"/></interface>",
                             "<interface><object class=\"GtkShortcutsWindow\"><child>", ""}) {
        EXPECT_FALSE(ShortcutsWindow::parse(text)) << text;
    }
}

// Reading a program passes over what cannot be read, saying so in the log, and finds nothing in it.
TEST(ShortcutsWindow, AProgramThatCannotBeReadIsLoggedAndGivesNothing) {
    const std::string library = contentsOf(PELLAM_SHORTCUTS_FIXTURE);
    const auto section = bundleSection(PELLAM_SHORTCUTS_FIXTURE);
    ASSERT_TRUE(section);
    std::string damaged = library;
    std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(section->offset), 64, '\xff');
    std::string cut = library;
    cut.resize(section->offset + section->size / 2);

    auto vanished = std::make_unique<ScratchFile>(library);
    const auto gone = vanished->path();
    vanished.reset();
    const ScratchFile notAProgram("#!/bin/sh\n");
    const ScratchFile damagedBundle(damaged);
    const ScratchFile cutBundle(cut);
    for (const auto& file : {gone, notAProgram.path(), damagedBundle.path(), cutBundle.path()}) {
        const test::LogCapture log;
        EXPECT_FALSE(ProgramShortcutsWindows::windowIn(file)) << file;
        EXPECT_THAT(log.lines(), testing::ElementsAre(testing::HasSubstr(file.string()))) << file;
    }

    const test::LogCapture log;
    EXPECT_TRUE(ProgramShortcutsWindows::windowIn(PELLAM_SHORTCUTS_FIXTURE));
    EXPECT_THAT(log.lines(), testing::IsEmpty());
}

} // namespace
} // namespace pellam::platform

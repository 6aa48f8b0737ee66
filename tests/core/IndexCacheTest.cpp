#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "AtomicFile.h"
#include "IndexCache.h"
#include "support/TempDir.h"

namespace pellam {
namespace {

using test::TempDir;

AppIndex sampleIndex(std::string bundleID, std::string title = "Save") {
    AppIndex index;
    index.bundleID = std::move(bundleID);
    index.appName = "Editor";
    index.bundleVersion = "1.2";
    index.commands = {MenuCommand("File", std::move(title), KeyCombo(KeyCombo::Modifiers::command, "S"))};
    index.unreadableMenus = {"Window"};
    index.scrapedAt = Date(700'000'000.25);
    return index;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(IndexCacheFileName, ReplacesEverythingButLettersMarksDigitsDashAndDot) {
    const std::pair<std::string, std::string> cases[] = {
        {"org.gnome.gedit", "org.gnome.gedit.json"},
        {"my app/x", "my_app_x.json"},
        {"../../etc/passwd", ".._.._etc_passwd.json"},
        {"café-ü2", "café-ü2.json"},
        {"a\xff"
         "b",
         "a_b.json"},
        {"", ".json"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(IndexCache::fileName(id), name) << id;
    }
}

TEST(IndexCacheTest, StoredIndexSurvivesANewCache) {
    TempDir dir;
    const auto folder = dir / "a" / "indexes";
    IndexCache(folder).store(sampleIndex("org.example.Editor"));

    IndexCache reopened(folder);
    EXPECT_EQ(reopened.anyIndex("org.example.Editor"), sampleIndex("org.example.Editor"));
    EXPECT_EQ(reopened.anyIndex("org.example.Other"), std::nullopt);
}

TEST(IndexCacheTest, MemoryAnswersWithoutTheDisk) {
    TempDir dir;
    IndexCache cache(dir.path());
    cache.store(sampleIndex("org.example.Editor"));
    std::filesystem::remove(cache.file("org.example.Editor"));
    EXPECT_TRUE(cache.anyIndex("org.example.Editor"));
}

TEST(IndexCacheTest, UnwritableFolderKeepsTheIndexInMemory) {
    TempDir dir;
    writeFile(dir / "blocker", "not a folder");
    IndexCache cache(dir / "blocker" / "indexes");
    cache.store(sampleIndex("org.example.Editor"));
    EXPECT_EQ(cache.anyIndex("org.example.Editor"), sampleIndex("org.example.Editor"));
}

TEST(IndexCacheTest, UnreadableFilesGiveNothingAndStayOnDisk) {
    const std::string valid = sampleIndex("x").encode();
    const std::string cases[] = {"", "{", "null", valid.substr(0, valid.size() / 2),
                                 R"({"bundleID":"x","appName":"y"})"};
    for (const auto& bytes : cases) {
        TempDir dir;
        IndexCache cache(dir.path());
        writeFile(cache.file("x"), bytes);
        EXPECT_EQ(cache.anyIndex("x"), std::nullopt) << bytes;
        EXPECT_EQ(AtomicFile::read(cache.file("x")), bytes);
    }
}

TEST(IndexCacheTest, IndexesTooLargeForAFileAreNeitherWrittenNorRead) {
    TempDir dir;
    const AppIndex huge = sampleIndex("x", std::string(IndexCache::maxFileBytes, 't'));
    {
        IndexCache cache(dir.path());
        cache.store(sampleIndex("x"));
        cache.store(huge);
        EXPECT_EQ(cache.anyIndex("x"), huge) << "kept in memory";
        EXPECT_EQ(AtomicFile::read(cache.file("x")), sampleIndex("x").encode())
            << "the file is left as it was";
    }
    IndexCache cache(dir.path());
    writeFile(cache.file("x"), huge.encode());
    EXPECT_EQ(cache.anyIndex("x"), std::nullopt);
}

TEST(IndexCacheTest, IdentifiersSharingAFileNameShareTheFile) {
    TempDir dir;
    IndexCache(dir.path()).store(sampleIndex("org/app", "Old"));
    IndexCache(dir.path()).store(sampleIndex("org app", "New"));

    auto found = IndexCache(dir.path()).anyIndex("org/app");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->commands[0].title, "New");
    EXPECT_EQ(found->bundleID, "org app") << "the file's content is returned as it is";
}

TEST(IndexCacheTest, WithoutAFolderNothingIsWrittenAnywhere) {
    // No data folder is known: the working folder must stay untouched, also by clear().
    TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    IndexCache cache{std::filesystem::path()};
    cache.store(sampleIndex("org.example.Editor"));
    EXPECT_EQ(cache.anyIndex("org.example.Editor"), sampleIndex("org.example.Editor"));
    EXPECT_EQ(IndexCache{std::filesystem::path()}.anyIndex("org.example.Editor"), std::nullopt);
    cache.clear();
    EXPECT_EQ(cache.anyIndex("org.example.Editor"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(AtomicFile::write("", "bytes").has_value());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    std::filesystem::current_path(previous);
}

TEST(IndexCacheTest, ClearForgetsEverythingAndLeavesAnEmptyFolder) {
    TempDir dir;
    IndexCache cache(dir.path() / "indexes");
    cache.store(sampleIndex("org.example.Editor"));
    cache.clear();
    EXPECT_TRUE(std::filesystem::is_directory(cache.directory()));
    EXPECT_TRUE(std::filesystem::is_empty(cache.directory()));
    EXPECT_EQ(cache.anyIndex("org.example.Editor"), std::nullopt);
}

TEST(AtomicFileTest, ReplacesWholeFilesAndLeavesTheTargetOnFailure) {
    TempDir dir;
    const auto file = dir / "usage.json";
    EXPECT_EQ(AtomicFile::write(file, "first"), std::nullopt);
    EXPECT_EQ(AtomicFile::write(file, "second"), std::nullopt);
    EXPECT_EQ(AtomicFile::read(file), "second");
    EXPECT_EQ(AtomicFile::read(file, 3), std::nullopt) << "over the size cap";

    std::filesystem::permissions(dir.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_TRUE(AtomicFile::write(file, "third"));
        EXPECT_EQ(AtomicFile::read(file), "second");
    }
    EXPECT_TRUE(AtomicFile::write(dir / "missing" / "x.json", "x"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"usage.json"}) << "no temporary file left behind";
}

} // namespace
} // namespace pellam

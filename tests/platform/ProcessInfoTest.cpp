#include "platform/linux/ProcessInfo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pellam::platform {
namespace {

// Runs a program as a child that waits until it is killed at the end of scope.
class Child {
public:
    explicit Child(const std::filesystem::path& program) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(program.c_str(), program.c_str(), "30", nullptr);
            ::_exit(127);
        }
    }
    ~Child() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

std::string identityOf(const std::filesystem::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return std::to_string(info.st_mtim.tv_sec) + "-" + std::to_string(info.st_size);
}

TEST(ProcessInfoTest, BuildIdentityChangesWhenTheProgramIsReplaced) {
    test::TempDir dir;
    const auto program = dir / "editor";
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::last_write_time(program,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    Child old(program);
    // Wait for the exec to take place.
    for (int i = 0; i < 200 && ProcessInfo::executable(old.pid()) != program; ++i) {
        ::usleep(5000);
    }
    ASSERT_EQ(ProcessInfo::executable(old.pid()), program);
    const auto before = ProcessInfo::buildIdentity(old.pid());
    EXPECT_EQ(before, identityOf(program));

    // An upgrade puts a new file in place; the running process keeps its identity, a new one gets another.
    std::filesystem::remove(program);
    std::filesystem::copy_file("/bin/sleep", program);
    Child upgraded(program);
    for (int i = 0; i < 200 && ProcessInfo::buildIdentity(upgraded.pid()) != identityOf(program); ++i) {
        ::usleep(5000);
    }
    EXPECT_EQ(ProcessInfo::buildIdentity(old.pid()), before);
    EXPECT_EQ(ProcessInfo::executable(old.pid()), program); // " (deleted)" is not part of the path
    EXPECT_EQ(ProcessInfo::buildIdentity(upgraded.pid()), identityOf(program));
    EXPECT_NE(ProcessInfo::buildIdentity(upgraded.pid()), before);
}

TEST(ProcessInfoTest, AbsentProcessesHaveNothing) {
    EXPECT_FALSE(ProcessInfo::exists(0));
    EXPECT_FALSE(ProcessInfo::exists(-5));
    EXPECT_FALSE(ProcessInfo::executable(0));
    EXPECT_EQ(ProcessInfo::buildIdentity(0), "");
    EXPECT_TRUE(ProcessInfo::exists(::getpid()));
}

} // namespace
} // namespace pellam::platform

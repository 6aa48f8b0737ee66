#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellam::test {

// A fixture app running as a child of the test, for tests that run inside the virtual desktop
// (scripts/desktop-session): the GTK 3 app (tests/fixture-app) or its Qt 6 twin (tests/fixture-app-qt),
// which show the same menu files. It owns the process: the destructor ends it and reaps it, even when a
// test has stopped it with SIGSTOP or killed it already. The app also dies with the thread that launched
// it, so a crashed test leaves nothing behind.
//
//   auto app = FixtureProcess::launch("full.json");
//   auto qtApp = FixtureProcess::launch(FixtureProcess::Toolkit::Qt, "full.json");
//   ASSERT_TRUE(app);
//   auto element = accessibility.createApplication(app->pid());
class FixtureProcess {
public:
    enum class Toolkit { Gtk, Qt };

    // Starts the app with a menu file (a bare name such as "full.json" is taken from the fixture's menus
    // folder) and waits until it reports its window mapped (the Qt app: and itself on the accessibility
    // bus). An empty className or title keeps the app's default; `options` follow on the command line.
    // Returns nothing when the app exits first or is not ready within the time given; whatever it printed
    // on stderr is in the test's output.
    static std::optional<FixtureProcess> launch(Toolkit toolkit, const std::string& menus,
                                                const std::string& className = {},
                                                const std::string& title = {},
                                                std::chrono::milliseconds timeout = std::chrono::seconds(20),
                                                const std::vector<std::string>& options = {});
    // The GTK app.
    static std::optional<FixtureProcess> launch(const std::string& menus, const std::string& className = {},
                                                const std::string& title = {},
                                                std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // The app's executable.
    static std::string program(Toolkit toolkit);

    // The path of a file in the fixture's menus folder.
    static std::filesystem::path menusFile(const std::string& name);

    FixtureProcess(FixtureProcess&& other) noexcept;
    FixtureProcess& operator=(FixtureProcess&& other) noexcept;
    FixtureProcess(const FixtureProcess&) = delete;
    FixtureProcess& operator=(const FixtureProcess&) = delete;
    ~FixtureProcess();

    pid_t pid() const { return pid_; }

    // Ends the app now (SIGTERM, then SIGKILL after two seconds) and reaps it. Later calls do nothing.
    void stop();

private:
    FixtureProcess(pid_t pid, int output) : pid_(pid), output_(output) {}

    pid_t pid_ = -1;
    int output_ = -1; // the read end of the app's stdout, kept open so a late write never breaks it
};

} // namespace pellam::test

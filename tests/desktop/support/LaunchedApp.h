#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <variant>

#include "support/DesktopApp.h"
#include "support/FixtureProcess.h"

namespace pellam::test {

// An application a desktop test started: a fixture app, a real application of the desktop, or nothing
// when it did not start. Ends and reaps it as the process it holds does.
class LaunchedApp {
public:
    LaunchedApp() = default;
    explicit LaunchedApp(FixtureProcess fixture) : process_(std::move(fixture)) {}
    explicit LaunchedApp(DesktopApp app) : process_(std::move(app)) {}

    // -1 when nothing started.
    pid_t pid() const;
    // Empty while it runs; otherwise how it ended. A fixture app reports nothing.
    std::string ended();
    // The fixture app, if that is what runs.
    const FixtureProcess* fixture() const { return std::get_if<FixtureProcess>(&process_); }

private:
    std::variant<std::monostate, FixtureProcess, DesktopApp> process_;
};

} // namespace pellam::test

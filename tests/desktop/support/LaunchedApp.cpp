#include "support/LaunchedApp.h"

namespace pellam::test {

pid_t LaunchedApp::pid() const {
    if (const auto* fixture = std::get_if<FixtureProcess>(&process_)) {
        return fixture->pid();
    }
    if (const auto* app = std::get_if<DesktopApp>(&process_)) {
        return app->pid();
    }
    return -1;
}

std::string LaunchedApp::ended() {
    auto* app = std::get_if<DesktopApp>(&process_);
    return app ? app->ended() : std::string();
}

} // namespace pellam::test

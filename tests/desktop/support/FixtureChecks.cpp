#include "support/FixtureChecks.h"

#include "support/CommandOutput.h"
#include "support/FixtureProcess.h"

#include <gtest/gtest.h>

namespace pellam::test {

fixture::FixtureMenus loadMenus(const std::string& name) {
    std::string error;
    auto menus = fixture::FixtureMenus::load(FixtureProcess::menusFile(name), error);
    EXPECT_TRUE(menus) << error;
    return menus.value_or(fixture::FixtureMenus{});
}

nlohmann::json readMenuBar(pid_t pid, const std::string& options) {
    const auto result = runCommand("/usr/bin/python3 " PELLAM_DESKTOP_SCRIPTS "/menu_bar.py " +
                                   std::to_string(pid) + " " + options);
    if (!result || result->status != 0) {
        ADD_FAILURE() << "menu_bar.py failed";
        return nullptr;
    }
    return nlohmann::json::parse(result->output, nullptr, false);
}

void expectClassAndTitle(pid_t pid, const std::string& className, const std::string& title) {
    const auto window = runCommand("xprop -id \"$(xdotool search --onlyvisible --pid " + std::to_string(pid) +
                                   " | head -n 1)\" WM_CLASS _NET_WM_NAME");
    ASSERT_TRUE(window);
    const std::string wmClass = "WM_CLASS(STRING) = \"" + className + "\", \"" + className + "\"";
    EXPECT_NE(window->output.find(wmClass), std::string::npos) << window->output;
    EXPECT_NE(window->output.find("_NET_WM_NAME(UTF8_STRING) = \"" + title + "\""), std::string::npos)
        << window->output;
}

} // namespace pellam::test

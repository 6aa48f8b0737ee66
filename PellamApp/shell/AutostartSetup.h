#pragma once

#include <functional>

namespace pellam {

class AutostartEntry;

namespace platform {
class SettingsStore;
}

// Turns starting at login on once, at the first start of an installed copy (a program run from a build
// tree leaves it alone). The settings remember that it was done, so a user who turns it off keeps it off.
class AutostartSetup {
public:
    static constexpr const char* doneKey = "autostartSetUp";

    // At each start. A failed write is logged and tried again at the next start; an entry that is there
    // already is kept as it is.
    static void run(const AutostartEntry& entry, platform::SettingsStore& settings,
                    const std::function<bool()>& installed);
};

} // namespace pellam

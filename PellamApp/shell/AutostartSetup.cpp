#include "AutostartSetup.h"

#include "AutostartEntry.h"
#include "Log.h"
#include "platform/SettingsStore.h"

namespace pellam {

void AutostartSetup::run(const AutostartEntry& entry, platform::SettingsStore& settings,
                         const std::function<bool()>& installed) {
    if (settings.boolean(doneKey).value_or(false) || !installed || !installed())
        return;
    if (!entry.enabled()) {
        if (const auto failure = entry.setEnabled(true)) {
            Log::error("cannot turn on starting at login: " + *failure);
            return;
        }
        Log::info("Pellam will start at login");
    }
    settings.set(doneKey, true);
}

} // namespace pellam

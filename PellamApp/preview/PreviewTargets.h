#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PreviewOptions.h"
#include "platform/Workspace.h"

namespace pellam {

// Which running applications a preview run reads.
class PreviewTargets {
public:
    // Applications with a normal window, other than the one with ownBundleID, stably sorted by name.
    static std::vector<platform::RunningApplication>
    candidates(std::vector<platform::RunningApplication> running, std::string_view ownBundleID);

    // With all, every candidate; with a query, the candidates whose name contains it; else the frontmost
    // application, as it is.
    static std::vector<platform::RunningApplication>
    select(const PreviewOptions& options, const std::vector<platform::RunningApplication>& candidates,
           const std::optional<platform::RunningApplication>& frontmost);

    // Case-insensitive containment under the case rules of the current locale. An empty name contains
    // nothing.
    static bool nameContains(std::string_view name, std::string_view query);

    // The line printed when nothing was selected: the candidates' names after the explanation.
    static std::string noMatchLine(const std::vector<platform::RunningApplication>& candidates);
};

} // namespace pellam

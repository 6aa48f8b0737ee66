#include "AtspiMenuSnapshot.h"

#include "AtspiRoles.h"

#include <algorithm>
#include <unordered_set>

namespace pellam::platform {

void AtspiMenuSnapshot::leaveOutHidden(const std::string& menuBar,
                                       std::unordered_map<std::string, Node>& nodes) {
    using namespace atspi;
    auto entryStates = [](const Node& node) { return isMenuRole(node.role) ? node.states : std::nullopt; };
    // A top-level menu's title shows on the bar either way; the entries of its closed menu tell the rule.
    const bool closedMenusKeepVisible = std::any_of(nodes.begin(), nodes.end(), [&](const auto& entry) {
        const auto states = entryStates(entry.second);
        return entry.second.parent != menuBar && states && hasState(*states, stateVisible) &&
               !hasState(*states, stateShowing);
    });
    if (!closedMenusKeepVisible)
        return;

    auto hidden = [&](const std::string& path) {
        const auto it = nodes.find(path);
        const auto states = it == nodes.end() ? std::nullopt : entryStates(it->second);
        return states && !hasState(*states, stateVisible);
    };
    for (auto& [path, node] : nodes)
        std::erase_if(node.children, hidden);

    // What only hidden entries led to goes with them.
    std::unordered_set<std::string> reached{menuBar};
    std::vector<std::string> pending{menuBar};
    while (!pending.empty()) {
        const auto it = nodes.find(pending.back());
        pending.pop_back();
        if (it == nodes.end())
            continue;
        for (const auto& child : it->second.children)
            if (reached.insert(child).second)
                pending.push_back(child);
    }
    std::erase_if(nodes, [&](const auto& entry) { return !reached.contains(entry.first); });
}

} // namespace pellam::platform

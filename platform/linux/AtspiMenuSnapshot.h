#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pellam::platform {

// One application's menu bar as read in bulk: every node's name, role, children and key binding.
class AtspiMenuSnapshot {
public:
    struct Node {
        std::string parent;
        std::uint32_t role = 0;
        std::string name;
        std::vector<std::string> children;
        std::optional<std::string> keyBinding;
        std::optional<std::uint64_t> states; // where the read has them
        bool readable = false;               // name, role and children all arrived
    };

    AtspiMenuSnapshot(std::string menuBar, std::unordered_map<std::string, Node> nodes)
        : menuBar_(std::move(menuBar)), nodes_(std::move(nodes)) {}

    // Takes the entries an application hides out of the nodes below `menuBar`, with all that lies below
    // them. GTK 2 and 3 keep the VISIBLE state on every entry they show, in a closed menu too, so an entry
    // without it is hidden. A menu bar none of whose entries is visible while not showing follows the
    // other rule, where no entry of a closed menu is visible (LibreOffice's own menu bar, which its GTK
    // interface keeps beside the GTK one), and loses nothing. Entries whose states were not read stay.
    static void leaveOutHidden(const std::string& menuBar, std::unordered_map<std::string, Node>& nodes);

    const std::string& menuBar() const { return menuBar_; }
    const Node* find(const std::string& path) const {
        auto it = nodes_.find(path);
        return it == nodes_.end() ? nullptr : &it->second;
    }

private:
    std::string menuBar_;
    std::unordered_map<std::string, Node> nodes_;
};

} // namespace pellam::platform

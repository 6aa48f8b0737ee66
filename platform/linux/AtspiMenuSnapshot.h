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
        bool readable = false; // name, role and children all arrived
    };

    AtspiMenuSnapshot(std::string menuBar, std::unordered_map<std::string, Node> nodes)
        : menuBar_(std::move(menuBar)), nodes_(std::move(nodes)) {}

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

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pellam::platform {

class AtspiCalls;

// One application's menu bar, read in bulk: every node's name, role, children and key binding, fetched
// level by level with all requests of a level in flight together.
class AtspiMenuSnapshot {
public:
    struct Node {
        std::string parent;
        std::uint32_t role = 0; // for items only menu (holds a submenu) or menu item
        std::string name;
        std::vector<std::string> children;
        std::optional<std::string> keyBinding;
        bool readable = false; // name, role and children all arrived
    };

    enum class Outcome { read, noMenuBar, noAnswer };

    // Finds the menu bar under the application's frames (the active frame's first) and reads it.
    static Outcome fetch(AtspiCalls& calls, const std::string& busName, AtspiMenuSnapshot& out);

    const std::string& menuBar() const { return menuBar_; }
    const Node* find(const std::string& path) const;

private:
    static Outcome findMenuBar(AtspiCalls& calls, const std::string& busName, std::string& path);
    void readTree(AtspiCalls& calls, const std::string& busName);

    std::string menuBar_;
    std::unordered_map<std::string, Node> nodes_;
};

} // namespace pellam::platform

#include "platform/linux/AtspiMenuSnapshot.h"
#include "platform/linux/AtspiRoles.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pellam::platform {
namespace {

using namespace atspi;
using Nodes = std::unordered_map<std::string, AtspiMenuSnapshot::Node>;

constexpr std::uint64_t visible = std::uint64_t(1) << stateVisible;
constexpr std::uint64_t showing = std::uint64_t(1) << stateShowing;

struct Entry {
    std::string path;
    std::string parent;
    std::uint32_t role;
    std::optional<std::uint64_t> states;
};

// A menu bar "bar" with the entries in order, each below its parent.
Nodes tree(const std::vector<Entry>& entries) {
    Nodes nodes;
    nodes["bar"].role = roleMenuBar;
    for (const auto& entry : entries) {
        auto& node = nodes[entry.path];
        node.parent = entry.parent;
        node.role = entry.role;
        node.states = entry.states;
        nodes[entry.parent].children.push_back(entry.path);
    }
    return nodes;
}

// Every node below the bar, depth first; the nodes nothing leads to are counted apart.
std::vector<std::string> listed(const Nodes& nodes, std::size_t& unreachable) {
    std::vector<std::string> out;
    std::function<void(const std::string&)> walk = [&](const std::string& path) {
        for (const auto& child : nodes.at(path).children) {
            out.push_back(child);
            walk(child);
        }
    };
    walk("bar");
    unreachable = nodes.size() - 1 - out.size();
    return out;
}

// File has a shown entry, a placeholder the application keeps hidden, a submenu and a hidden submenu; a
// whole top-level menu is hidden; View's entries were read without their states.
std::vector<Entry> menus(std::uint64_t shownEntry, std::uint64_t hiddenEntry) {
    return {
        {"file", "bar", roleMenu, visible | showing},     {"new", "file", roleMenuItem, shownEntry},
        {"recent-1", "file", roleMenuItem, hiddenEntry},  {"export", "file", roleMenu, shownEntry},
        {"pdf", "export", roleMenuItem, shownEntry},      {"recent", "file", roleMenu, hiddenEntry},
        {"document", "recent", roleMenuItem, shownEntry}, {"gap", "file", roleSeparator, hiddenEntry},
        {"debug", "bar", roleMenu, hiddenEntry},          {"inspector", "debug", roleMenuItem, shownEntry},
        {"view", "bar", roleMenu, visible | showing},     {"zoom", "view", roleMenuItem, std::nullopt},
    };
}

TEST(AtspiMenuSnapshot, LeavesOutHiddenEntriesWithTheirSubmenusWhereClosedMenusKeepVisible) {
    // GTK 2 and 3: the entries of a closed menu are visible, not showing; the hidden ones are neither.
    auto nodes = tree(menus(visible, 0));
    AtspiMenuSnapshot::leaveOutHidden("bar", nodes);
    std::size_t unreachable = 0;
    EXPECT_EQ(listed(nodes, unreachable),
              (std::vector<std::string>{"file", "new", "export", "pdf", "view", "zoom"}));
    EXPECT_EQ(unreachable, 0u);
}

TEST(AtspiMenuSnapshot, KeepsEveryEntryWhereNoClosedMenuTellsHiddenOnes) {
    // Below the top-level menus' titles: no entry of a closed menu visible (LibreOffice's own menu bar,
    // as Qt's), no states read, or the one open menu's entries visible and showing with the rest not
    // visible.
    const std::vector<std::function<std::optional<std::uint64_t>(const Entry&)>> rules = {
        [](const Entry&) { return std::optional<std::uint64_t>(0); },
        [](const Entry&) { return std::optional<std::uint64_t>(); },
        [](const Entry& entry) { return std::optional(entry.parent == "file" ? visible | showing : 0); },
    };
    for (std::size_t i = 0; i < rules.size(); ++i) {
        auto entries = menus(0, 0);
        for (auto& entry : entries)
            if (entry.parent != "bar")
                entry.states = rules[i](entry);
        auto nodes = tree(entries);
        AtspiMenuSnapshot::leaveOutHidden("bar", nodes);
        std::size_t unreachable = 0;
        EXPECT_EQ(listed(nodes, unreachable),
                  (std::vector<std::string>{"file", "new", "recent-1", "export", "pdf", "recent", "document",
                                            "gap", "debug", "inspector", "view", "zoom"}))
            << "rule " << i;
        EXPECT_EQ(unreachable, 0u);
    }
}

} // namespace
} // namespace pellam::platform

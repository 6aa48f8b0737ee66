#include "support/ReferenceCommands.h"

#include "KeyCombo.h"

namespace pellam::test {

namespace {

using nlohmann::json;
using platform::AtspiKeyBinding;

// A menu's entries: GTK and Gecko list them under the menu, Qt under the one popup menu the menu holds.
const json& entries(const json& node) {
    const json& children = node["children"];
    if (children.size() == 1 && children[0]["role"] == "popup menu") {
        return children[0]["children"];
    }
    return children;
}

void collect(const json& items, const std::string& menu, int depth, AtspiKeyBinding::Form form,
             std::vector<ReferenceCommand>& out) {
    if (depth >= 4) {
        return;
    }
    for (const auto& item : items) {
        const std::string name = item["name"];
        if (item["role"] == "separator" || name.empty()) {
            continue;
        }
        if (const auto binding = AtspiKeyBinding::parse(item["keyBinding"].get<std::string>(), form, name)) {
            if (const auto combo = KeyCombo::make(binding->character, binding->virtualKey, std::nullopt,
                                                  binding->modifiers)) {
                out.emplace_back(menu, name, combo->display());
            }
        }
        collect(entries(item), menu, depth + 1, form, out);
    }
}

} // namespace

std::vector<ReferenceCommand> referenceCommands(const json& bar, AtspiKeyBinding::Form form) {
    std::vector<ReferenceCommand> out;
    for (const auto& menu : bar) {
        if (!menu["name"].get<std::string>().empty()) {
            collect(entries(menu), menu["name"], 0, form, out);
        }
    }
    return out;
}

std::vector<ReferenceCommand> commandsOf(const std::vector<MenuCommand>& commands) {
    std::vector<ReferenceCommand> out;
    for (const auto& command : commands) {
        out.emplace_back(command.menu, command.title, command.combo.display());
    }
    return out;
}

} // namespace pellam::test

#include "MenuCommand.h"

#include "Hashing.h"
#include "Normalize.h"

namespace pellam {

MenuCommand::MenuCommand(std::string menu, std::string title, KeyCombo combo)
    : menu(std::move(menu)), title(std::move(title)), combo(std::move(combo)),
      key(Normalize::command(this->title)) {}

nlohmann::ordered_json MenuCommand::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["menu"] = menu;
    json["title"] = title;
    json["combo"] = combo.toJson();
    json["key"] = key;
    return json;
}

std::optional<MenuCommand> MenuCommand::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto menu = json.find("menu");
    const auto title = json.find("title");
    const auto combo = json.find("combo");
    const auto key = json.find("key");
    if (menu == json.end() || title == json.end() || combo == json.end() || key == json.end())
        return std::nullopt;
    if (!menu->is_string() || !title->is_string() || !key->is_string())
        return std::nullopt;
    auto parsedCombo = KeyCombo::fromJson(*combo);
    if (!parsedCombo)
        return std::nullopt;
    MenuCommand command;
    command.menu = menu->get<std::string>();
    command.title = title->get<std::string>();
    command.combo = std::move(*parsedCombo);
    command.key = key->get<std::string>(); // as stored, not recomputed
    return command;
}

} // namespace pellam

std::size_t std::hash<pellam::MenuCommand>::operator()(const pellam::MenuCommand& command) const noexcept {
    std::size_t seed = 0;
    pellam::detail::hashCombineValue(seed, command.menu);
    pellam::detail::hashCombineValue(seed, command.title);
    pellam::detail::hashCombineValue(seed, command.combo);
    pellam::detail::hashCombineValue(seed, command.key);
    return seed;
}

#include "FixtureMenus.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace pellam::fixture {

namespace {

using nlohmann::json;

// GTK's underline rule: "_" marks the next character, "__" is a literal underscore.
std::string withoutMnemonic(std::string_view label) {
    std::string title;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '_' && i + 1 < label.size()) {
            ++i;
        }
        title += label[i];
    }
    return title;
}

std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

class Reader {
public:
    explicit Reader(std::string& error) : error_(error) {}

    bool fail(const std::string& where, const std::string& message) {
        error_ = where + ": " + message;
        return false;
    }

    bool string(const json& object, const char* key, const std::string& where, std::string& out,
                bool required) {
        const auto it = object.find(key);
        if (it == object.end()) {
            return !required || fail(where, std::string("\"") + key + "\" is missing");
        }
        if (!it->is_string()) {
            return fail(where, std::string("\"") + key + "\" must be a string");
        }
        out = it->get<std::string>();
        return true;
    }

    bool boolean(const json& object, const char* key, const std::string& where, bool& out) {
        const auto it = object.find(key);
        if (it == object.end()) {
            return true;
        }
        if (!it->is_boolean()) {
            return fail(where, std::string("\"") + key + "\" must be true or false");
        }
        out = it->get<bool>();
        return true;
    }

    bool items(const json& list, const std::string& where, std::vector<FixtureItem>& out) {
        if (!list.is_array()) {
            return fail(where, "must be a list");
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!item(list[i], where + "[" + std::to_string(i) + "]", out)) {
                return false;
            }
        }
        return true;
    }

    bool item(const json& entry, const std::string& where, std::vector<FixtureItem>& out) {
        if (!entry.is_object()) {
            return fail(where, "must be an object");
        }
        if (const auto it = entry.find("generate"); it != entry.end()) {
            return generate(*it, where + ".generate", out);
        }
        FixtureItem item;
        if (!boolean(entry, "separator", where, item.separator)) {
            return false;
        }
        if (item.separator) {
            out.push_back(std::move(item));
            return true;
        }
        if (!string(entry, "title", where, item.label, true) ||
            !string(entry, "accel", where, item.accel, false) ||
            !boolean(entry, "enabled", where, item.enabled) ||
            !boolean(entry, "hidden", where, item.hidden) || !boolean(entry, "check", where, item.check) ||
            !boolean(entry, "mnemonic", where, item.mnemonic)) {
            return false;
        }
        item.title = item.mnemonic ? withoutMnemonic(item.label) : item.label;
        if (const auto it = entry.find("items"); it != entry.end()) {
            if (!items(*it, where + ".items", item.items)) {
                return false;
            }
            if (item.items.empty()) {
                return fail(where + ".items", "a submenu needs at least one item");
            }
        }
        out.push_back(std::move(item));
        return true;
    }

    bool generate(const json& generator, const std::string& where, std::vector<FixtureItem>& out) {
        if (!generator.is_object()) {
            return fail(where, "must be an object");
        }
        const auto count = generator.find("count");
        if (count == generator.end() || !count->is_number_integer() || count->get<long long>() < 1 ||
            count->get<long long>() > 100000) {
            return fail(where, "\"count\" must be a whole number from 1 to 100000");
        }
        std::string title;
        std::string accel;
        bool hidden = false;
        if (!string(generator, "title", where, title, true) ||
            !string(generator, "accel", where, accel, false) ||
            !boolean(generator, "hidden", where, hidden)) {
            return false;
        }
        const auto n = count->get<int>();
        for (int i = 0; i < n; ++i) {
            const std::string number = std::to_string(i + 1);
            const std::string letter(1, static_cast<char>('a' + i % 26));
            FixtureItem item;
            item.label = replaceAll(replaceAll(title, "%d", number), "%c", letter);
            item.title = item.label;
            item.accel = replaceAll(replaceAll(accel, "%d", number), "%c", letter);
            item.hidden = hidden;
            out.push_back(std::move(item));
        }
        return true;
    }

    bool menu(const json& entry, const std::string& where, std::vector<FixtureMenu>& out) {
        if (!entry.is_object()) {
            return fail(where, "must be an object");
        }
        FixtureMenu menu;
        if (!string(entry, "title", where, menu.label, true) ||
            !boolean(entry, "mnemonic", where, menu.mnemonic) ||
            !boolean(entry, "fillOnOpen", where, menu.fillOnOpen)) {
            return false;
        }
        menu.title = menu.mnemonic ? withoutMnemonic(menu.label) : menu.label;
        const auto list = entry.find("items");
        if (list == entry.end()) {
            return fail(where, "\"items\" is missing");
        }
        if (!items(*list, where + ".items", menu.items)) {
            return false;
        }
        out.push_back(std::move(menu));
        return true;
    }

private:
    std::string& error_;
};

} // namespace

std::optional<FixtureMenus> FixtureMenus::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto menus = parse(bytes.str(), error);
    if (!menus) {
        error = file.string() + ": " + error;
    }
    return menus;
}

std::optional<FixtureMenus> FixtureMenus::parse(std::string_view text, std::string& error) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    Reader reader(error);
    if (!root.is_object() || !root.contains("menus")) {
        reader.fail("top level", "must be an object with \"menus\"");
        return std::nullopt;
    }
    const json& list = root["menus"];
    if (!list.is_array() || list.empty()) {
        reader.fail("menus", "must be a list of at least one menu");
        return std::nullopt;
    }
    FixtureMenus result;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!reader.menu(list[i], "menus[" + std::to_string(i) + "]", result.menus_)) {
            return std::nullopt;
        }
    }
    return result;
}

} // namespace pellam::fixture

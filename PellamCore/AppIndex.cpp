#include "AppIndex.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <limits>

#include "Hashing.h"
#include "JsonReader.h"
#include "JsonWriter.h"

namespace pellam {

namespace {

using Json = nlohmann::ordered_json;

// Our files nest four levels deep; a text nested far deeper is not an index and is refused while reading.
constexpr std::size_t maxNesting = 64;
// An index of every menu of a large application is well under a megabyte.
constexpr std::size_t maxInputBytes = 32u << 20;

// encode and decode read and write the text directly (JsonWriter, JsonReader) instead of going through
// toJson and fromJson: the same text and the same rules, at a fraction of the cost. Tests hold each pair
// to the other.

void writeCombo(JsonWriter& out, const KeyCombo& combo) {
    out.beginObject();
    out.key("modifiers");
    out.integer(combo.modifiers.rawValue);
    out.key("key");
    out.string(combo.key);
    out.endObject();
}

void writeCommand(JsonWriter& out, const MenuCommand& command) {
    out.beginObject();
    out.key("menu");
    out.string(command.menu);
    out.key("title");
    out.string(command.title);
    out.key("combo");
    writeCombo(out, command.combo);
    out.key("key");
    out.string(command.key);
    out.endObject();
}

// A required field: absent until read; a later duplicate key replaces an earlier one, as in nlohmann.
enum class Field : std::uint8_t { missing, valid, invalid };

bool allValid(std::initializer_list<Field> fields) {
    for (Field f : fields) {
        if (f != Field::valid)
            return false;
    }
    return true;
}

// Each read* consumes exactly one value; it returns false when the value has the wrong shape (the reader
// may still be fine) or the text is malformed (the reader has failed).
bool readString(JsonReader& in, std::string& out) {
    if (in.peek() != JsonReader::Type::string) {
        in.skipValue();
        return false;
    }
    return in.readString(out);
}

Field readStringField(JsonReader& in, std::string& out) {
    return readString(in, out) ? Field::valid : Field::invalid;
}

Field readBooleanField(JsonReader& in, bool& out) {
    if (in.peek() != JsonReader::Type::boolean) {
        in.skipValue();
        return Field::invalid;
    }
    return in.readBoolean(out) ? Field::valid : Field::invalid;
}

Field readCombo(JsonReader& in, KeyCombo& combo) {
    if (in.peek() != JsonReader::Type::object) {
        in.skipValue();
        return Field::invalid;
    }
    in.beginObject();
    Field modifiers = Field::missing;
    Field key = Field::missing;
    std::string name;
    while (in.nextMember(name)) {
        if (name == "modifiers") {
            modifiers = Field::invalid;
            if (in.peek() != JsonReader::Type::number) {
                in.skipValue();
                continue;
            }
            JsonReader::Number number;
            if (!in.readNumber(number))
                break;
            if (number.kind == JsonReader::Number::Kind::integer) {
                combo.modifiers = KeyCombo::Modifiers(number.integer);
                modifiers = Field::valid;
            } else if (number.kind == JsonReader::Number::Kind::unsignedInteger &&
                       number.unsignedInteger <=
                           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                combo.modifiers = KeyCombo::Modifiers(static_cast<std::int64_t>(number.unsignedInteger));
                modifiers = Field::valid;
            }
        } else if (name == "key") {
            key = readStringField(in, combo.key);
        } else {
            in.skipValue();
        }
    }
    return allValid({modifiers, key}) ? Field::valid : Field::invalid;
}

bool readCommand(JsonReader& in, MenuCommand& command) {
    if (in.peek() != JsonReader::Type::object) {
        in.skipValue();
        return false;
    }
    in.beginObject();
    Field menu = Field::missing;
    Field title = Field::missing;
    Field combo = Field::missing;
    Field key = Field::missing;
    std::string name;
    while (in.nextMember(name)) {
        if (name == "menu")
            menu = readStringField(in, command.menu);
        else if (name == "title")
            title = readStringField(in, command.title);
        else if (name == "combo")
            combo = readCombo(in, command.combo);
        else if (name == "key")
            key = readStringField(in, command.key);
        else
            in.skipValue();
    }
    return allValid({menu, title, combo, key});
}

Field readCommands(JsonReader& in, std::vector<MenuCommand>& commands) {
    commands.clear();
    if (in.peek() != JsonReader::Type::array) {
        in.skipValue();
        return Field::invalid;
    }
    in.beginArray();
    bool valid = true;
    while (in.nextElement()) {
        if (!valid) {
            in.skipValue();
            continue;
        }
        MenuCommand command;
        if (readCommand(in, command))
            commands.push_back(std::move(command));
        else
            valid = false;
    }
    return valid ? Field::valid : Field::invalid;
}

Field readStrings(JsonReader& in, std::vector<std::string>& strings) {
    strings.clear();
    if (in.peek() != JsonReader::Type::array) {
        in.skipValue();
        return Field::invalid;
    }
    in.beginArray();
    bool valid = true;
    while (in.nextElement()) {
        std::string text;
        if (readString(in, text))
            strings.push_back(std::move(text));
        else
            valid = false;
    }
    return valid ? Field::valid : Field::invalid;
}

std::optional<std::string> stringField(const Json& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

std::string AppIndex::CommandRow::id() const {
    std::string out;
    out.reserve(menu.size() + 1 + title.size());
    out += menu;
    out += '\x01';
    out += title;
    return out;
}

std::unordered_map<std::string, MenuCommand> AppIndex::lookupTable() const {
    std::unordered_map<std::string, MenuCommand> table;
    table.reserve(commands.size());
    for (const MenuCommand& command : commands)
        table.try_emplace(command.key, command); // the first command with a key wins
    return table;
}

std::vector<AppIndex::Group> AppIndex::grouped() const {
    std::vector<Group> groups;
    std::unordered_map<std::string_view, std::size_t> position;
    for (const MenuCommand& command : commands) {
        const auto [it, added] = position.try_emplace(command.menu, groups.size());
        if (added)
            groups.emplace_back(command.menu, std::vector<MenuCommand>{});
        groups[it->second].second.push_back(command);
    }
    return groups;
}

std::vector<AppIndex::Section> AppIndex::displaySections() const {
    std::vector<Section> sections;
    for (auto& [menu, group] : grouped()) {
        std::vector<CommandRow> rows;
        std::unordered_map<std::string_view, std::size_t> rowOfTitle;
        for (const MenuCommand& command : group) {
            const auto [it, added] = rowOfTitle.try_emplace(command.title, rows.size());
            if (added) {
                rows.push_back(CommandRow{menu, command.title, command.key, {command.combo}});
                continue;
            }
            std::vector<KeyCombo>& combos = rows[it->second].combos;
            if (std::find(combos.begin(), combos.end(), command.combo) == combos.end())
                combos.push_back(command.combo);
        }
        sections.emplace_back(menu, std::move(rows));
    }
    return sections;
}

Json AppIndex::toJson() const {
    Json commandList = Json::array();
    commandList.get_ref<Json::array_t&>().reserve(commands.size());
    for (const MenuCommand& command : commands)
        commandList.push_back(command.toJson());
    Json json = Json::object();
    json["bundleID"] = bundleID;
    json["appName"] = appName;
    json["bundleVersion"] = bundleVersion;
    json["commands"] = std::move(commandList);
    json["unreadableMenus"] = unreadableMenus;
    json["truncated"] = truncated;
    json["scrapedAt"] = scrapedAt.sinceReference();
    if (source != IndexSource::menuBar) {
        json["source"] = std::string(nameOf(source));
        json["titleLanguages"] = titleLanguages;
        if (!sourceVersion.empty())
            json["sourceVersion"] = sourceVersion;
    }
    return json;
}

std::optional<AppIndex> AppIndex::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    AppIndex index;
    auto bundleID = stringField(json, "bundleID");
    auto appName = stringField(json, "appName");
    auto bundleVersion = stringField(json, "bundleVersion");
    if (!bundleID || !appName || !bundleVersion)
        return std::nullopt;
    index.bundleID = std::move(*bundleID);
    index.appName = std::move(*appName);
    index.bundleVersion = std::move(*bundleVersion);

    const auto commands = json.find("commands");
    if (commands == json.end() || !commands->is_array())
        return std::nullopt;
    index.commands.reserve(commands->size());
    for (const Json& element : *commands) {
        auto command = MenuCommand::fromJson(element);
        if (!command)
            return std::nullopt;
        index.commands.push_back(std::move(*command));
    }

    const auto unreadable = json.find("unreadableMenus");
    if (unreadable == json.end() || !unreadable->is_array())
        return std::nullopt;
    index.unreadableMenus.reserve(unreadable->size());
    for (const Json& element : *unreadable) {
        if (!element.is_string())
            return std::nullopt;
        index.unreadableMenus.push_back(element.get<std::string>());
    }

    const auto truncated = json.find("truncated");
    if (truncated == json.end() || !truncated->is_boolean())
        return std::nullopt;
    index.truncated = truncated->get<bool>();

    // Any JSON number, integer or not; an out-of-range literal that parsed to infinity is refused.
    const auto scrapedAt = json.find("scrapedAt");
    if (scrapedAt == json.end() || !scrapedAt->is_number())
        return std::nullopt;
    const double seconds = scrapedAt->get<double>();
    if (!std::isfinite(seconds))
        return std::nullopt;
    index.scrapedAt = Date(seconds);

    if (const auto window = json.find("fromShortcutsWindow"); window != json.end()) {
        if (!window->is_boolean())
            return std::nullopt;
        if (window->get<bool>())
            index.source = IndexSource::shortcutsWindow;
    }
    if (const auto source = json.find("source"); source != json.end()) {
        const auto named = source->is_string() ? indexSourceNamed(source->get<std::string>()) : std::nullopt;
        if (!named)
            return std::nullopt;
        index.source = *named;
    }
    if (const auto version = json.find("sourceVersion"); version != json.end()) {
        if (!version->is_string())
            return std::nullopt;
        index.sourceVersion = version->get<std::string>();
    }
    if (const auto languages = json.find("titleLanguages"); languages != json.end()) {
        if (!languages->is_array())
            return std::nullopt;
        for (const Json& element : *languages) {
            if (!element.is_string())
                return std::nullopt;
            index.titleLanguages.push_back(element.get<std::string>());
        }
    }
    return index;
}

std::string AppIndex::encode() const {
    JsonWriter out;
    std::size_t estimate = 256;
    for (const MenuCommand& command : commands)
        estimate +=
            64 + command.menu.size() + command.title.size() + command.key.size() + command.combo.key.size();
    out.reserve(estimate);
    out.beginObject();
    out.key("bundleID");
    out.string(bundleID);
    out.key("appName");
    out.string(appName);
    out.key("bundleVersion");
    out.string(bundleVersion);
    out.key("commands");
    out.beginArray();
    for (const MenuCommand& command : commands)
        writeCommand(out, command);
    out.endArray();
    out.key("unreadableMenus");
    out.beginArray();
    for (const std::string& menu : unreadableMenus)
        out.string(menu);
    out.endArray();
    out.key("truncated");
    out.boolean(truncated);
    out.key("scrapedAt");
    out.number(scrapedAt.sinceReference());
    if (source != IndexSource::menuBar) {
        out.key("source");
        out.string(nameOf(source));
        out.key("titleLanguages");
        out.beginArray();
        for (const std::string& language : titleLanguages)
            out.string(language);
        out.endArray();
        if (!sourceVersion.empty()) {
            out.key("sourceVersion");
            out.string(sourceVersion);
        }
    }
    out.endObject();
    return out.take();
}

std::optional<AppIndex> AppIndex::decode(std::string_view bytes) {
    if (bytes.size() > maxInputBytes)
        return std::nullopt;
    try {
        JsonReader in(bytes, maxNesting);
        if (in.peek() != JsonReader::Type::object)
            return std::nullopt;
        in.beginObject();
        AppIndex index;
        Field bundleID = Field::missing;
        Field appName = Field::missing;
        Field bundleVersion = Field::missing;
        Field commands = Field::missing;
        Field unreadable = Field::missing;
        Field truncated = Field::missing;
        Field scrapedAt = Field::missing;
        // Optional: missing in files written before the program read what programs ship.
        Field fromShortcutsWindow = Field::valid;
        Field source = Field::valid;
        Field titleLanguages = Field::valid;
        Field sourceVersion = Field::valid;
        bool fromWindow = false;
        std::optional<std::string> sourceName;
        std::string name;
        while (in.nextMember(name)) {
            if (name == "bundleID") {
                bundleID = readStringField(in, index.bundleID);
            } else if (name == "appName") {
                appName = readStringField(in, index.appName);
            } else if (name == "bundleVersion") {
                bundleVersion = readStringField(in, index.bundleVersion);
            } else if (name == "commands") {
                commands = readCommands(in, index.commands);
            } else if (name == "unreadableMenus") {
                unreadable = readStrings(in, index.unreadableMenus);
            } else if (name == "truncated") {
                truncated = readBooleanField(in, index.truncated);
            } else if (name == "fromShortcutsWindow") {
                fromShortcutsWindow = readBooleanField(in, fromWindow);
            } else if (name == "source") {
                source = readStringField(in, sourceName.emplace());
            } else if (name == "titleLanguages") {
                titleLanguages = readStrings(in, index.titleLanguages);
            } else if (name == "sourceVersion") {
                sourceVersion = readStringField(in, index.sourceVersion);
            } else if (name == "scrapedAt") {
                // Any JSON number, integer or not; the reader refuses one beyond the range of a double.
                scrapedAt = Field::invalid;
                JsonReader::Number number;
                if (in.peek() != JsonReader::Type::number) {
                    in.skipValue();
                } else if (in.readNumber(number)) {
                    index.scrapedAt = Date(number.asDouble());
                    scrapedAt = Field::valid;
                }
            } else {
                in.skipValue();
            }
        }
        if (!in.finish())
            return std::nullopt;
        if (!allValid({bundleID, appName, bundleVersion, commands, unreadable, truncated, scrapedAt,
                       fromShortcutsWindow, source, titleLanguages, sourceVersion}))
            return std::nullopt;
        if (fromWindow)
            index.source = IndexSource::shortcutsWindow;
        if (sourceName) {
            const auto named = indexSourceNamed(*sourceName);
            if (!named)
                return std::nullopt;
            index.source = *named;
        }
        return index;
    } catch (const std::exception&) {
        // Only allocation failure can reach here; a read that cannot finish is an absent index.
        return std::nullopt;
    }
}

} // namespace pellam

std::size_t
std::hash<pellam::AppIndex::CommandRow>::operator()(const pellam::AppIndex::CommandRow& row) const noexcept {
    std::size_t seed = 0;
    pellam::detail::hashCombineValue(seed, row.menu);
    pellam::detail::hashCombineValue(seed, row.title);
    pellam::detail::hashCombineValue(seed, row.key);
    pellam::detail::hashCombineValue(seed, row.combos.size());
    for (const pellam::KeyCombo& combo : row.combos) {
        pellam::detail::hashCombineValue(seed, combo.modifiers.rawValue);
        pellam::detail::hashCombineValue(seed, combo.key);
    }
    return seed;
}

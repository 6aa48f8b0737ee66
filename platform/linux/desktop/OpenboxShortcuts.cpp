#include "OpenboxShortcuts.h"

#include "DesktopBindingFile.h"
#include "Log.h"
#include "platform/linux/AtspiKeyBinding.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace pellam::platform {
namespace {

constexpr std::string_view openboxReader = "Openbox shortcuts";

struct OpenboxAction {
    std::string name;
    std::map<std::string, std::string> options; // the text of each simple option, the first of a name
    std::string startupName;                    // <startupnotify><name> of an Execute
};

struct OpenboxKeybind {
    std::string keys; // one or more keys, separated by spaces
    std::vector<OpenboxAction> actions;
    bool chain = false; // it holds keybinds of its own: keys pressed one after another
};

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

bool named(const QXmlStreamReader& reader, const char* name) {
    return reader.name() == QLatin1String(name);
}

OpenboxAction readAction(QXmlStreamReader& reader) {
    OpenboxAction action;
    action.name = reader.attributes().value("name").toString().toStdString();
    while (reader.readNextStartElement()) {
        if (named(reader, "startupnotify")) {
            while (reader.readNextStartElement()) {
                if (named(reader, "name")) {
                    action.startupName =
                        reader.readElementText(QXmlStreamReader::SkipChildElements).toStdString();
                } else {
                    reader.skipCurrentElement();
                }
            }
            continue;
        }
        const auto option = reader.name().toString().toStdString();
        auto text = reader.readElementText(QXmlStreamReader::SkipChildElements).toStdString();
        action.options.emplace(option, std::move(text));
    }
    return action;
}

OpenboxKeybind readKeybind(QXmlStreamReader& reader) {
    OpenboxKeybind keybind;
    keybind.keys = reader.attributes().value("key").toString().toStdString();
    while (reader.readNextStartElement()) {
        if (named(reader, "keybind")) {
            keybind.chain = true;
            reader.skipCurrentElement();
        } else if (named(reader, "action")) {
            keybind.actions.push_back(readAction(reader));
        } else {
            reader.skipCurrentElement();
        }
    }
    return keybind;
}

// An action's name in words: "GoToDesktop" is "Go to desktop".
std::string inWords(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = c >= 'A' && c <= 'Z';
        if (upper && i > 0) {
            out += ' ';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

// The options that say where or what an action acts on, by action, best first (older configurations
// name the desktop <desktop>).
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> mainOptions{{
    {"GoToDesktop", "to"},
    {"SendToDesktop", "to"},
    {"SendToDesktop", "desktop"},
    {"AddDesktop", "where"},
    {"RemoveDesktop", "where"},
    {"ShowMenu", "menu"},
    {"DirectionalCycleWindows", "direction"},
    {"DirectionalTargetWindow", "direction"},
    {"MoveToEdge", "direction"},
    {"GrowToEdge", "direction"},
    {"ShrinkToEdge", "direction"},
    {"Maximize", "direction"},
    {"Unmaximize", "direction"},
    {"ToggleMaximize", "direction"},
    {"Resize", "edge"},
    {"SendToLayer", "layer"},
}};

// What an action does, in words; an Execute by what it runs.
std::string titleOf(const OpenboxAction& action) {
    if (sameName(action.name, "Execute")) {
        if (auto title = DesktopBindingFile::title(action.startupName); !title.empty()) {
            return title;
        }
        // Older configurations name the command <execute>.
        for (const auto* option : {"command", "execute"}) {
            const auto found = action.options.find(option);
            if (found != action.options.end()) {
                if (auto title = DesktopBindingFile::title(found->second); !title.empty()) {
                    return title;
                }
            }
        }
        return "Execute";
    }
    std::string title = inWords(action.name);
    // The option that tells where or what: the desktop, the direction, the menu.
    for (const auto& [name, option] : mainOptions) {
        if (!sameName(name, action.name)) {
            continue;
        }
        const auto found = action.options.find(std::string(option));
        if (found != action.options.end()) {
            if (const auto value = DesktopBindingFile::title(found->second); !value.empty()) {
                return title + " " + value;
            }
        }
    }
    return title;
}

std::string titleOf(const OpenboxKeybind& keybind) {
    std::string title;
    for (const auto& action : keybind.actions) {
        auto part = titleOf(action);
        if (!title.empty()) {
            // "Lower, focus to bottom": one sentence, but a command keeps its own spelling.
            if (!sameName(action.name, "Execute") && !part.empty() && part[0] >= 'A' && part[0] <= 'Z') {
                part[0] = static_cast<char>(part[0] - 'A' + 'a');
            }
            title += ", ";
        }
        title += part;
        if (title.size() > DesktopBindingFile::longestTitle) {
            break;
        }
    }
    return DesktopBindingFile::title(title);
}

} // namespace

OpenboxShortcuts::OpenboxShortcuts(std::vector<std::filesystem::path> configFiles)
    : configFiles_(std::move(configFiles)) {}

std::vector<std::filesystem::path> OpenboxShortcuts::environmentFiles(const std::string& fileName) {
    std::vector<std::filesystem::path> files;
    if (const auto home = DesktopBindingFile::configHome(); !home.empty()) {
        // A file name, never a path.
        if (!fileName.empty() && fileName != "rc.xml" && fileName.find('/') == std::string::npos &&
            fileName != "." && fileName != "..") {
            files.push_back(home / "openbox" / fileName);
        }
        files.push_back(home / "openbox" / "rc.xml");
    }
    for (const auto& directory : DesktopBindingFile::configDirectories()) {
        files.push_back(directory / "openbox" / "rc.xml");
    }
    return files;
}

OpenboxShortcuts OpenboxShortcuts::fromEnvironment(const std::string& fileName) {
    return OpenboxShortcuts(environmentFiles(fileName));
}

std::vector<ShippedShortcuts::Group>
OpenboxShortcuts::read(const std::vector<std::string>& /*languages*/) const {
    for (const auto& file : configFiles_) {
        const auto text = DesktopBindingFile::read(file, openboxReader);
        if (!text) {
            continue;
        }
        bool broken = false;
        auto groups = parse(*text, &broken);
        if (!groups) {
            // Openbox passes over it too, to the next.
            Log::info(std::string(openboxReader) + ": " + file.string() + " is no Openbox configuration");
            continue;
        }
        if (broken) {
            Log::info(std::string(openboxReader) + ": " + file.string() +
                      " is not well-formed; only the bindings before the fault are read");
        }
        return std::move(*groups);
    }
    return {};
}

std::optional<std::vector<ShippedShortcuts::Group>> OpenboxShortcuts::parse(std::string_view xml,
                                                                            bool* broken) {
    QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    if (!reader.readNextStartElement() || !named(reader, "openbox_config")) {
        return std::nullopt;
    }
    std::vector<OpenboxKeybind> keybinds;
    bool tooMany = false;
    while (reader.readNextStartElement()) {
        if (!named(reader, "keyboard")) {
            reader.skipCurrentElement();
            continue;
        }
        // Each keyboard section replaces the bindings of those before it.
        keybinds.clear();
        while (reader.readNextStartElement()) {
            const bool keybind = named(reader, "keybind");
            if (keybind && keybinds.size() < DesktopBindingFile::mostBindings) {
                keybinds.push_back(readKeybind(reader));
            } else {
                tooMany = tooMany || keybind;
                reader.skipCurrentElement();
            }
        }
    }
    if (broken != nullptr) {
        *broken = reader.hasError();
    }

    ShippedShortcuts::Group group{"Openbox", {}};
    for (const auto& keybind : keybinds) {
        if (keybind.chain || keybind.actions.empty()) {
            continue;
        }
        const auto title = titleOf(keybind);
        std::string_view keys = keybind.keys;
        while (!keys.empty()) {
            if (group.shortcuts.size() == DesktopBindingFile::mostBindings) {
                tooMany = true;
                break;
            }
            const auto space = keys.find(' ');
            const auto accelerator = OpenboxShortcuts::accelerator(keys.substr(0, space));
            keys.remove_prefix(space == std::string_view::npos ? keys.size() : space + 1);
            const auto binding = accelerator ? AtspiKeyBinding::parseAccelerator(*accelerator) : std::nullopt;
            if (binding) {
                group.shortcuts.push_back(
                    {title, binding->character, binding->virtualKey, binding->modifiers});
            }
        }
    }
    if (tooMany) {
        Log::info(std::string(openboxReader) + ": more than " +
                  std::to_string(DesktopBindingFile::mostBindings) + " key bindings; the rest are left out");
    }
    std::vector<ShippedShortcuts::Group> groups;
    if (!group.shortcuts.empty()) {
        groups.push_back(std::move(group));
    }
    return groups;
}

std::optional<std::string> OpenboxShortcuts::accelerator(std::string_view key) {
    // Modifiers and the key are separated by "-"; the key is the last part, an X key name.
    const auto dash = key.rfind('-');
    std::string_view name = dash == std::string_view::npos ? key : key.substr(dash + 1);
    if (name.empty() || sameName(name.substr(0, 2), "0x")) {
        return std::nullopt; // no key, or a key code, whose key depends on the keyboard
    }
    constexpr std::array<std::pair<std::string_view, std::string_view>, 12> modifiers{{
        {"S", "<Shift>"},
        {"Shift", "<Shift>"},
        {"C", "<Control>"},
        {"Control", "<Control>"},
        {"A", "<Alt>"},
        {"Alt", "<Alt>"},
        {"Mod1", "<Alt>"},
        {"W", "<Super>"},
        {"Super", "<Super>"},
        {"Mod4", "<Super>"},
        // Meta shares Alt's modifier on the usual keyboard maps.
        {"M", "<Alt>"},
        {"Meta", "<Alt>"},
    }};
    std::string prefix;
    std::string_view rest = dash == std::string_view::npos ? std::string_view{} : key.substr(0, dash + 1);
    while (!rest.empty()) {
        const auto end = rest.find('-');
        const auto part = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const auto found = std::find_if(modifiers.begin(), modifiers.end(),
                                        [&](const auto& m) { return sameName(m.first, part); });
        if (found == modifiers.end()) {
            return std::nullopt; // Hyper, Mod2, Mod3, Mod5 or none Openbox knows
        }
        if (prefix.find(found->second) == std::string::npos) {
            prefix += found->second;
        }
    }
    // Openbox binds the key a name is on, whatever its case: "W-E" is the E key, as "W-e".
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        return prefix + static_cast<char>(name[0] - 'A' + 'a');
    }
    return prefix + std::string(name);
}

} // namespace pellam::platform

#include "KdeServiceEntry.h"

#include "KConfigText.h"

#include <algorithm>

#include "platform/linux/DesktopEntry.h"

namespace pellam::platform {
namespace {

std::string localisedValue(const KConfigText::Group& group, const std::string& key,
                           const std::vector<std::string>& languages) {
    for (const auto& language : languages) {
        for (const auto& locale : DesktopEntry::nameKeys(language)) {
            if (const auto value = group.value(key + "[" + locale + "]"); value && !value->empty()) {
                return std::string(*value);
            }
        }
    }
    return std::string(group.value(key).value_or(""));
}

bool kconfigTrue(const KConfigText::Group& group, const std::string& key) {
    // KConfig reads any value but these as true.
    std::string value(group.value(key).value_or("false"));
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return value != "false" && value != "no" && value != "off" && value != "0" && !value.empty();
}

// A desktop entry's list ("KDE;GNOME;"): separated by semicolons, "\;" being one in an item.
std::vector<std::string> desktopEntryList(std::string_view value) {
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            item += ';';
            ++i;
        } else if (value[i] == ';') {
            if (!item.empty()) {
                items.push_back(std::move(item));
            }
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!item.empty()) {
        items.push_back(std::move(item));
    }
    return items;
}

// X-KDE-Shortcuts: KConfig's comma list of Qt key texts.
std::vector<std::string> requestedShortcuts(const KConfigText::Group& group) {
    std::vector<std::string> keys;
    for (auto& key : KConfigText::splitList(group.value("X-KDE-Shortcuts").value_or(""))) {
        const auto first = key.find_first_not_of(' ');
        if (first != std::string::npos) {
            keys.push_back(key.substr(first, key.find_last_not_of(' ') - first + 1));
        }
    }
    return keys;
}

bool namesKde(const std::vector<std::string>& desktops) {
    return std::find(desktops.begin(), desktops.end(), "KDE") != desktops.end();
}

} // namespace

std::optional<KdeServiceEntry> KdeServiceEntry::parse(std::string_view text,
                                                      const std::vector<std::string>& languages) {
    const auto config = KConfigText::parse(text);
    const auto* desktop = config.group({"Desktop Entry"});
    if (desktop == nullptr || kconfigTrue(*desktop, "Hidden")) {
        return std::nullopt;
    }
    KdeServiceEntry entry;
    entry.name_ = localisedValue(*desktop, "Name", languages);

    const auto onlyShowIn = desktopEntryList(desktop->value("OnlyShowIn").value_or(""));
    entry.shownInKde_ = (onlyShowIn.empty() || namesKde(onlyShowIn)) &&
                        !namesKde(desktopEntryList(desktop->value("NotShowIn").value_or("")));
    entry.displayed_ = !kconfigTrue(*desktop, "NoDisplay");

    const auto type = desktop->value("X-KDE-GlobalShortcutType").value_or("");
    if (type.empty() || type == "Application") {
        entry.launch_ = Action{"_launch", entry.name_, requestedShortcuts(*desktop)};
    }
    const bool dbusActivatable = kconfigTrue(*desktop, "DBusActivatable");
    for (const auto& id : desktopEntryList(desktop->value("Actions").value_or(""))) {
        // As KDE reads them: an action needs its group, a name, and a way to run it.
        const auto* group = config.group({"Desktop Action " + id});
        if (group == nullptr || !group->value("Name") || (!group->value("Exec") && !dbusActivatable)) {
            continue;
        }
        entry.actions_.push_back(
            Action{id, localisedValue(*group, "Name", languages), requestedShortcuts(*group)});
    }

    if (desktop->value("Type") != "Application") {
        entry.kind_ = Kind::service;
    } else if (kconfigTrue(*desktop, "X-KDE-GlobalAccel-CommandShortcut")) {
        entry.kind_ = Kind::command;
    } else if (entry.displayed_ && entry.shownInKde_ && type != "Service") {
        entry.kind_ = Kind::application;
    }
    return entry;
}

bool KdeServiceEntry::asksForKeys() const {
    return (launch_ && !launch_->shortcuts.empty()) ||
           std::any_of(actions_.begin(), actions_.end(),
                       [](const Action& a) { return !a.shortcuts.empty(); });
}

} // namespace pellam::platform

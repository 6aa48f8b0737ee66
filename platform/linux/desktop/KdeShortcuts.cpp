#include "KdeShortcuts.h"

#include "DesktopBindingFile.h"
#include "KConfigText.h"
#include "KdeServiceEntry.h"
#include "Log.h"
#include "platform/linux/AtspiKeyBinding.h"
#include "platform/linux/DesktopEntries.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace pellam::platform {
namespace {

constexpr std::string_view kdeReader = "KDE shortcuts";
// Desktop entries looked at in one read, and the bytes read of them: enough for any installed system.
constexpr std::size_t kdeMostEntries = 4096;
constexpr std::size_t kdeMostEntryBytes = 64u << 20;
// No key's text is longer; a longer one is no key.
constexpr std::size_t kdeLongestKey = 256;
constexpr std::string_view kdeDesktopSuffix = ".desktop";

struct KdeAction {
    std::string title;
    std::vector<std::string> keys; // Qt's portable text of each
};

struct KdeComponent {
    std::string title;
    KdeServiceEntry::Kind kind = KdeServiceEntry::Kind::service;
    std::vector<KdeAction> actions;
};

// The keys of a shortcut as the daemon writes them: Qt's portable texts separated by tabs, "none" for
// none.
std::vector<std::string> kdeKeysOf(std::string_view field) {
    std::vector<std::string> keys;
    if (field == "none") {
        return keys;
    }
    while (!field.empty()) {
        const auto tab = field.find('\t');
        const auto key = field.substr(0, tab);
        if (!key.empty() && key.size() <= kdeLongestKey) {
            keys.emplace_back(key);
        }
        field.remove_prefix(tab == std::string_view::npos ? field.size() : tab + 1);
    }
    return keys;
}

// The desktop entries of the data folders by desktop id, an entry of an earlier folder hiding those of
// later ones with the same id.
struct KdeEntryFiles {
    std::map<std::string, std::filesystem::path>
        applications; // "kde4-foo.desktop" is applications/kde4/foo.desktop
    std::map<std::string, std::filesystem::path> services; // the kglobalaccel folders
    std::vector<std::string> applicationOrder;
    std::vector<std::string> serviceOrder;
};

KdeEntryFiles kdeEntryFiles(const std::vector<std::filesystem::path>& dataDirectories) {
    KdeEntryFiles files;
    std::size_t seen = 0;
    const auto add = [&](std::map<std::string, std::filesystem::path>& into, std::vector<std::string>& order,
                         std::string id, const std::filesystem::path& file) {
        if (into.emplace(id, file).second) {
            order.push_back(std::move(id));
        }
    };
    for (const auto& directory : dataDirectories) {
        std::error_code error;
        const auto applications = directory / "applications";
        for (auto it = std::filesystem::recursive_directory_iterator(applications, error);
             !error && it != std::filesystem::recursive_directory_iterator() && seen < kdeMostEntries;
             it.increment(error)) {
            if (it.depth() >= 3) {
                it.disable_recursion_pending();
            }
            const auto& path = it->path();
            if (path.extension() != kdeDesktopSuffix || !it->is_regular_file(error)) {
                continue;
            }
            ++seen;
            std::string id = path.lexically_relative(applications).string();
            std::replace(id.begin(), id.end(), '/', '-');
            add(files.applications, files.applicationOrder, std::move(id), path);
        }
        error.clear();
        for (auto it = std::filesystem::directory_iterator(directory / "kglobalaccel", error);
             !error && it != std::filesystem::directory_iterator() && seen < kdeMostEntries;
             it.increment(error)) {
            const auto& path = it->path();
            if (path.extension() != kdeDesktopSuffix || !it->is_regular_file(error)) {
                continue;
            }
            ++seen;
            add(files.services, files.serviceOrder, path.filename().string(), path);
        }
    }
    return files;
}

class KdeReader {
public:
    KdeReader(const std::vector<std::filesystem::path>& dataDirectories,
              const std::vector<std::string>& languages)
        : files_(kdeEntryFiles(dataDirectories)), languages_(languages) {}

    std::vector<ShippedShortcuts::Group> groups(const KConfigText& config) {
        std::size_t unreadable = config.malformedLines();
        std::vector<std::string> named; // the components the file names
        for (const auto& group : config.groups()) {
            const auto& path = group.path();
            if (path.size() == 2 && path[0] == "services") {
                // Plasma 6: an application's or service's shortcuts the user changed, key by key.
                if (auto component = service(path[1], group)) {
                    components_.push_back(std::move(*component));
                    named.push_back(path[1]);
                }
            } else if (path.size() == 1 && path[0] != "services") {
                // Contexts of a component ([kwin][other]) are not the ones in force, so they stay out.
                if (path[0].ends_with(kdeDesktopSuffix)) {
                    // Plasma 5 kept applications beside the other components; Plasma 6 moves them to
                    // [services] and reads only those.
                    if (config.group({"services", path[0]}) != nullptr) {
                        continue;
                    }
                    named.push_back(path[0]);
                }
                components_.push_back(component(group, unreadable));
            }
        }
        addEntriesWithKeys(named);
        if (unreadable > 0) {
            Log::info(std::string(kdeReader) + ": what kglobalshortcutsrc holds in " +
                      std::to_string(unreadable) + (unreadable == 1 ? " line" : " lines") +
                      " cannot be read and is left out");
        }
        return sorted();
    }

private:
    std::optional<KdeServiceEntry> entry(const std::string& id, bool servicesFirst) {
        const auto* first = servicesFirst ? &files_.services : &files_.applications;
        const auto* second = servicesFirst ? &files_.applications : &files_.services;
        for (const auto* files : {first, second}) {
            if (const auto found = files->find(id); found != files->end()) {
                return load(found->second);
            }
        }
        return std::nullopt;
    }

    // The entry of a desktop file; with `onlyWithKeys`, only if it asks for keys at all.
    std::optional<KdeServiceEntry> load(const std::filesystem::path& file, bool onlyWithKeys = false) {
        if (entryBytes_ >= kdeMostEntryBytes) {
            if (!budgetSpent_) {
                Log::info(std::string(kdeReader) + ": the desktop entries hold more than " +
                          std::to_string(kdeMostEntryBytes) + " bytes; " + file.string() +
                          " and those after it are left out");
                budgetSpent_ = true;
            }
            return std::nullopt;
        }
        const auto text = DesktopBindingFile::read(file, kdeReader);
        if (!text) {
            return std::nullopt;
        }
        entryBytes_ += text->size();
        if (onlyWithKeys && text->find("X-KDE-Shortcuts") == std::string::npos) {
            return std::nullopt;
        }
        return KdeServiceEntry::parse(*text, languages_);
    }

    static std::string fallbackTitle(std::string id) {
        if (id.ends_with(kdeDesktopSuffix)) {
            id.resize(id.size() - kdeDesktopSuffix.size());
        }
        return id;
    }

    // A component of the file: "Action Id=ACTIVE,DEFAULT,Friendly Name" for each shortcut.
    KdeComponent component(const KConfigText::Group& group, std::size_t& unreadable) {
        const auto& id = group.path()[0];
        // Plasma 5 looked for an application's entry among the services first.
        const auto service = id.ends_with(kdeDesktopSuffix) ? entry(id, true) : std::nullopt;
        KdeComponent out;
        const auto friendly = group.value("_k_friendly_name").value_or("");
        out.title = service && !service->name().empty() ? service->name()
                    : !friendly.empty()                 ? std::string(friendly)
                                                        : fallbackTitle(id);
        out.kind = service ? service->kind() : KdeServiceEntry::Kind::service;
        std::unordered_map<std::string, std::string> actionNames;
        if (service) {
            for (const auto& action : service->actions()) {
                actionNames.emplace(action.id, action.name);
            }
        }
        for (const auto& [key, value] : group.entries()) {
            // "_k_" entries describe the component; a localised key is none the daemon writes.
            if (key.starts_with("_k_") || key.find('[') != std::string::npos) {
                continue;
            }
            const auto fields = KConfigText::splitList(value);
            if (fields.size() != 3) {
                ++unreadable; // the daemon passes over it too
                continue;
            }
            std::string title = fields[2];
            if (service && service->launch() && key == "_launch") {
                title = service->name();
            } else if (const auto action = actionNames.find(key); action != actionNames.end()) {
                title = action->second;
            }
            out.actions.push_back(KdeAction{title.empty() ? key : title, kdeKeysOf(fields[0])});
        }
        return out;
    }

    // An application or service of [services]: the actions its desktop entry has, each with the keys the
    // group gives it, else those the entry asks for. Absent when it has no entry: the daemon drops it.
    std::optional<KdeComponent> service(const std::string& id, const KConfigText::Group& group) {
        auto found = entry(id, false);
        if (!found) {
            return std::nullopt;
        }
        return fromEntry(id, *found, &group);
    }

    static KdeComponent fromEntry(const std::string& id, const KdeServiceEntry& entry,
                                  const KConfigText::Group* group) {
        KdeComponent out;
        out.title = entry.name().empty() ? fallbackTitle(id) : entry.name();
        out.kind = entry.kind();
        const auto add = [&](const KdeServiceEntry::Action& action) {
            std::vector<std::string> keys = action.shortcuts;
            if (const auto set = group != nullptr ? group->value(action.id) : std::nullopt) {
                keys = kdeKeysOf(*set);
            }
            out.actions.push_back(KdeAction{action.name.empty() ? action.id : action.name, std::move(keys)});
        };
        if (entry.launch()) {
            add(*entry.launch());
        }
        for (const auto& action : entry.actions()) {
            add(action);
        }
        return out;
    }

    // Services of the kglobalaccel folders and applications whose entries ask for keys, which the daemon
    // takes on with those keys though the file does not name them.
    void addEntriesWithKeys(std::vector<std::string> named) {
        std::sort(named.begin(), named.end());
        const auto add = [&](const std::string& id, const std::filesystem::path& file, bool service) {
            if (std::binary_search(named.begin(), named.end(), id)) {
                return;
            }
            const auto found = load(file, true);
            if (!found || !found->asksForKeys() || !found->shownInKde() || (service && !found->displayed())) {
                return;
            }
            components_.push_back(fromEntry(id, *found, nullptr));
            named.insert(std::upper_bound(named.begin(), named.end(), id), id);
        };
        for (const auto& id : files_.serviceOrder) {
            add(id, files_.services.at(id), true);
        }
        for (const auto& id : files_.applicationOrder) {
            add(id, files_.applications.at(id), false);
        }
    }

    std::vector<ShippedShortcuts::Group> sorted() {
        // "de_DE.UTF-8@euro" is QLocale's "de_DE".
        QCollator collator(languages_.empty() ? QLocale()
                                              : QLocale(QString::fromStdString(languages_.front().substr(
                                                    0, languages_.front().find_first_of(".@")))));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(true);

        // Only shortcuts with a key Pellam can show are sorted and listed.
        struct Shown {
            QString sortTitle;
            std::vector<ShippedShortcuts::Shortcut> shortcuts;
        };
        struct ShownComponent {
            KdeServiceEntry::Kind kind;
            QString sortTitle;
            ShippedShortcuts::Group group;
            std::vector<Shown> actions;
        };
        std::vector<ShownComponent> shown;
        for (const auto& component : components_) {
            ShownComponent out{component.kind, {}, {DesktopBindingFile::title(component.title), {}}, {}};
            out.sortTitle = QString::fromStdString(out.group.title);
            for (const auto& action : component.actions) {
                Shown keys{QString::fromStdString(DesktopBindingFile::title(action.title)), {}};
                for (const auto& key : action.keys) {
                    if (const auto binding = AtspiKeyBinding::parseQt(key, "")) {
                        keys.shortcuts.push_back({keys.sortTitle.toStdString(), binding->character,
                                                  binding->virtualKey, binding->modifiers});
                    }
                }
                if (!keys.shortcuts.empty()) {
                    out.actions.push_back(std::move(keys));
                }
            }
            if (!out.actions.empty()) {
                std::stable_sort(out.actions.begin(), out.actions.end(), [&](const Shown& a, const Shown& b) {
                    return collator.compare(a.sortTitle, b.sortTitle) < 0;
                });
                shown.push_back(std::move(out));
            }
        }
        std::stable_sort(shown.begin(), shown.end(), [&](const ShownComponent& a, const ShownComponent& b) {
            return a.kind != b.kind ? a.kind < b.kind : collator.compare(a.sortTitle, b.sortTitle) < 0;
        });

        std::vector<ShippedShortcuts::Group> groups;
        std::size_t count = 0;
        for (auto& component : shown) {
            for (auto& action : component.actions) {
                for (auto& shortcut : action.shortcuts) {
                    if (count == DesktopBindingFile::mostBindings) {
                        Log::info(std::string(kdeReader) + ": more than " + std::to_string(count) +
                                  " shortcuts; the rest are left out");
                        if (!component.group.shortcuts.empty()) {
                            groups.push_back(std::move(component.group));
                        }
                        return groups;
                    }
                    ++count;
                    component.group.shortcuts.push_back(std::move(shortcut));
                }
            }
            groups.push_back(std::move(component.group));
        }
        return groups;
    }

    KdeEntryFiles files_;
    const std::vector<std::string>& languages_;
    std::vector<KdeComponent> components_;
    std::size_t entryBytes_ = 0;
    bool budgetSpent_ = false;
};

} // namespace

KdeShortcuts::KdeShortcuts(Locations locations) : locations_(std::move(locations)) {}

KdeShortcuts::Locations KdeShortcuts::environmentLocations() {
    const auto config = DesktopBindingFile::configHome();
    return Locations{config.empty() ? std::filesystem::path() : config / "kglobalshortcutsrc",
                     DesktopEntries::dataDirectories()};
}

KdeShortcuts KdeShortcuts::fromEnvironment() {
    return KdeShortcuts(environmentLocations());
}

std::vector<ShippedShortcuts::Group> KdeShortcuts::read(const std::vector<std::string>& languages) const {
    std::string text;
    if (!locations_.configFile.empty()) {
        text = DesktopBindingFile::read(locations_.configFile, kdeReader).value_or("");
    }
    return parse(text, languages);
}

std::vector<ShippedShortcuts::Group> KdeShortcuts::parse(std::string_view text,
                                                         const std::vector<std::string>& languages) const {
    return KdeReader(locations_.dataDirectories, languages).groups(KConfigText::parse(text));
}

std::vector<std::filesystem::path> KdeShortcuts::sources() const {
    std::vector<std::filesystem::path> out;
    if (!locations_.configFile.empty()) {
        out.push_back(locations_.configFile);
    }
    for (const auto& directory : locations_.dataDirectories) {
        out.push_back(directory / "applications");
        out.push_back(directory / "kglobalaccel");
    }
    return out;
}

} // namespace pellam::platform

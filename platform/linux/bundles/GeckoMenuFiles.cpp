#include "GeckoMenuFiles.h"

#include "AtomicFile.h"
#include "FluentBundle.h"
#include "GeckoChromeManifest.h"
#include "GeckoDtd.h"
#include "GeckoKey.h"
#include "GeckoMenuMarkup.h"
#include "Log.h"
#include "ZipArchive.h"
#include "platform/linux/ProcessInfo.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

namespace pellam::platform {

namespace {

constexpr std::string_view englishLocale = "en-US";
constexpr std::size_t largestIni = 64 << 10;
constexpr std::size_t longestLocale = 35;
constexpr std::size_t mostLanguages = 16;

// The archives a Gecko program ships: its own (Firefox keeps it in browser/, Thunderbird has none apart),
// the platform's omni.ja beside the executable, and the language pack a read takes its texts from.
enum class Archive : std::uint8_t { program, platform, languagePack };

// Gecko takes its main window from a preference (browser.chromeURL) that the program's JavaScript defaults
// set; rather than read scripts, the windows of the programs whose menu bars are worth reading are named
// here, first found first read.
struct MainWindow {
    Archive archive;
    std::string_view path;
};
constexpr std::array<MainWindow, 2> mainWindows{{
    {Archive::program, "chrome/browser/content/browser/browser.xhtml"},
    {Archive::platform, "chrome/messenger/content/messenger/messenger.xhtml"},
}};

// The folders Debian's packages and Mozilla's own builds put the language packs in that every user of the
// installation gets.
constexpr std::array<std::string_view, 3> languagePackFolders{"browser/extensions", "extensions",
                                                              "distribution/extensions"};

std::string asciiLowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view withoutBlanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

struct Installation {
    std::filesystem::path folder; // as this process reaches it
    std::string name;             // as the program's process names it, for the log
};

// The program's folder, when the program is a Gecko one. A program upgraded while it runs has the new
// build's files there now, which are the ones there are to read (application.ini names that build).
std::optional<Installation> geckoInstallation(std::int32_t pid) {
    const auto program = ProcessInfo::executable(pid);
    if (!program || !program->is_absolute())
        return std::nullopt;
    // Through the process's root, where a program in a sandbox of its own (Flatpak) has its files.
    auto folder = std::filesystem::path("/proc/" + std::to_string(pid)) / "root" /
                  program->parent_path().relative_path();
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / "omni.ja", error) ||
        !std::filesystem::is_regular_file(folder / "application.ini", error))
        return std::nullopt;
    return Installation{std::move(folder), program->parent_path().string()};
}

// application.ini's [App] BuildID, when it is a plausible one.
std::optional<std::string> buildIdIn(const std::filesystem::path& folder) {
    const auto text = AtomicFile::read(folder / "application.ini", largestIni);
    if (!text)
        return std::nullopt;
    std::string_view rest = *text;
    bool inApp = false;
    while (!rest.empty()) {
        const auto end = std::min(rest.find('\n'), rest.size());
        const auto line = withoutBlanks(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.starts_with('[')) {
            inApp = line == "[App]";
        } else if (constexpr std::string_view key = "BuildID="; inApp && line.starts_with(key)) {
            const auto id = withoutBlanks(line.substr(key.size()));
            const bool plausible =
                !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
                });
            if (plausible)
                return std::string(id);
        }
    }
    return std::nullopt;
}

struct LanguagePack {
    std::string locale; // as its file names it: "de", "pt-BR"
    std::filesystem::path file;
};

// The language packs of the installation, from their files' names (langpack-de@firefox.mozilla.org.xpi),
// so that choosing one opens no archive.
std::vector<LanguagePack> languagePacks(const std::filesystem::path& folder) {
    std::vector<LanguagePack> packs;
    for (const auto& sub : languagePackFolders) {
        std::error_code error;
        std::filesystem::directory_iterator entry(folder / sub, error);
        for (std::size_t seen = 0; !error && entry != std::filesystem::directory_iterator() &&
                                   seen < GeckoMenuFiles::mostLanguagePacks;
             entry.increment(error), ++seen) {
            const auto name = entry->path().filename().string();
            constexpr std::string_view prefix = "langpack-";
            const auto at = name.find('@');
            if (!name.starts_with(prefix) || !name.ends_with(".xpi") || at == std::string::npos)
                continue;
            auto locale = name.substr(prefix.size(), at - prefix.size());
            const bool valid = !locale.empty() && locale.size() <= longestLocale &&
                               std::all_of(locale.begin(), locale.end(), [](char c) {
                                   return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
                               });
            if (valid)
                packs.push_back({std::move(locale), entry->path()});
        }
    }
    std::sort(packs.begin(), packs.end(),
              [](const LanguagePack& a, const LanguagePack& b) { return a.file < b.file; });
    return packs;
}

// A gettext name ("de_DE.UTF-8@euro") as a lowered language tag ("de-de").
std::string tagOf(std::string_view name) {
    auto tag = asciiLowered(name.substr(0, name.find_first_of(".@")));
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

std::string_view languageOf(std::string_view tag) {
    return tag.substr(0, tag.find('-'));
}

// The language pack for the first of `languages` that the program has, exactly or by language alone
// ("de_AT" takes "de", "pt" takes "pt-BR"); none when that is the en-US the program has built in.
const LanguagePack* chosenPack(const std::vector<LanguagePack>& packs,
                               const std::vector<std::string>& languages) {
    const std::string english = asciiLowered(englishLocale);
    for (std::size_t i = 0; i < std::min(languages.size(), mostLanguages); ++i) {
        const auto tag = tagOf(languages[i]);
        if (tag.empty() || tag == "c" || tag == "posix")
            continue;
        const auto exact = std::find_if(packs.begin(), packs.end(), [&](const LanguagePack& pack) {
            return asciiLowered(pack.locale) == tag;
        });
        if (exact != packs.end())
            return &*exact;
        if (tag == english)
            return nullptr;
        const auto language = languageOf(tag);
        const LanguagePack* sameLanguage = nullptr;
        for (const auto& pack : packs) {
            const auto packTag = asciiLowered(pack.locale);
            if (packTag == language)
                return &pack;
            if (!sameLanguage && languageOf(packTag) == language)
                sameLanguage = &pack;
        }
        if (sameLanguage)
            return sameLanguage;
        if (language == languageOf(english))
            return nullptr;
    }
    return nullptr;
}

// The archives of one read, each opened when first needed, with what the read takes from them counted
// and what went wrong noted for the read's one log line.
class Sources {
public:
    Sources(std::filesystem::path folder, const LanguagePack* pack)
        : folder_(std::move(folder)), pack_(pack) {}

    const LanguagePack* pack() const { return pack_; }

    std::optional<std::string> read(Archive which, std::string_view name, std::size_t maxBytes) {
        const ZipArchive* zip = archive(which);
        if (!zip || taken_ >= GeckoMenuFiles::largestAll)
            return std::nullopt;
        auto bytes = zip->read(name, std::min(maxBytes, GeckoMenuFiles::largestAll - taken_));
        if (bytes)
            taken_ += bytes->size();
        return bytes;
    }

    void note(std::string text) { notes_.push_back(std::move(text)); }
    const std::vector<std::string>& notes() const { return notes_; }
    bool full() const { return taken_ >= GeckoMenuFiles::largestAll; }

private:
    const ZipArchive* archive(Archive which) {
        auto& slot = archives_[static_cast<std::size_t>(which)];
        if (!slot.tried) {
            slot.tried = true;
            const auto file = which == Archive::program    ? folder_ / "browser" / "omni.ja"
                              : which == Archive::platform ? folder_ / "omni.ja"
                              : pack_                      ? pack_->file
                                                           : std::filesystem::path();
            std::error_code error;
            if (!file.empty() && std::filesystem::exists(file, error)) {
                slot.zip = ZipArchive::open(file);
                if (!slot.zip)
                    note(file.filename().string() + " is damaged, too large or not an archive");
            }
        }
        return slot.zip ? &*slot.zip : nullptr;
    }

    struct Slot {
        bool tried = false;
        std::optional<ZipArchive> zip;
    };
    std::filesystem::path folder_;
    const LanguagePack* pack_;
    std::array<Slot, 3> archives_;
    std::size_t taken_ = 0;
    std::vector<std::string> notes_;
};

// The texts of one locale: the window's Fluent messages and its DTDs' entities.
struct LocaleTexts {
    FluentBundle fluent;
    GeckoDtd dtd;
};

// Reads the window's .ftl and .dtd files of one locale: a language pack's (Firefox's keeps the program's
// files under browser/, the platform's at the root, so both are looked in), or the en-US of the omni.ja
// files, where each archive's chrome manifests say where its DTDs lie.
class LocaleReader {
public:
    LocaleReader(Sources& sources, const GeckoMenuMarkup& markup) : sources_(sources), markup_(markup) {}

    LocaleTexts read(const LanguagePack* pack) {
        LocaleTexts texts;
        const std::string locale = pack ? pack->locale : std::string(englishLocale);
        const auto ftlArchives = pack ? std::vector<Archive>{Archive::languagePack}
                                      : std::vector<Archive>{Archive::program, Archive::platform};
        const auto ftlFolders = pack ? std::vector<std::string>{"browser/localization/" + locale + "/",
                                                                "localization/" + locale + "/"}
                                     : std::vector<std::string>{"localization/" + locale + "/"};
        std::size_t missing = 0;
        std::size_t junk = 0;
        const auto& files = markup_.localizations();
        for (std::size_t i = 0; i < std::min(files.size(), GeckoMenuFiles::mostFiles); ++i) {
            const auto text = first(ftlArchives, ftlFolders, files[i]);
            const auto added = text ? texts.fluent.add(*text) : std::nullopt;
            missing += added ? 0 : 1;
            junk += added ? added->junk : 0;
        }

        std::size_t missingDtds = 0;
        const auto& dtds = markup_.dtds();
        for (std::size_t i = 0; i < std::min(dtds.size(), GeckoMenuFiles::mostFiles); ++i) {
            std::optional<GeckoDtd> dtd;
            for (const auto archive : ftlArchives) {
                const auto path = manifest(archive).localePath(dtds[i], locale);
                const auto text =
                    path ? sources_.read(archive, *path, GeckoMenuFiles::largestText) : std::nullopt;
                if ((dtd = text ? GeckoDtd::parse(*text) : std::nullopt))
                    break;
            }
            if (dtd) {
                texts.dtd.merge(*dtd);
            } else {
                ++missingDtds;
            }
        }

        std::vector<std::string> problems;
        const auto count = [&problems](std::size_t some, std::size_t of, const char* what) {
            if (some > 0)
                problems.push_back(std::to_string(some) + " of " + std::to_string(of) + what);
        };
        count(missing, std::min(files.size(), GeckoMenuFiles::mostFiles),
              " .ftl files missing, damaged or too large");
        count(missingDtds, std::min(dtds.size(), GeckoMenuFiles::mostFiles),
              " DTDs missing, damaged or too large");
        if (junk > 0)
            problems.push_back(std::to_string(junk) + " Fluent entries unreadable");
        for (const auto& problem : problems)
            sources_.note(locale + ": " + problem);
        return texts;
    }

private:
    std::optional<std::string> first(const std::vector<Archive>& archives,
                                     const std::vector<std::string>& folders, const std::string& file) {
        for (const auto archive : archives) {
            for (const auto& folder : folders) {
                if (auto text = sources_.read(archive, folder + file, GeckoMenuFiles::largestText))
                    return text;
            }
        }
        return std::nullopt;
    }

    // The chrome manifests of one archive, read on first use: a language pack's manifest.json, or an
    // omni.ja's chrome.manifest with those it includes.
    const GeckoChromeManifest& manifest(Archive archive) {
        auto& slot = manifests_[static_cast<std::size_t>(archive)];
        if (slot)
            return *slot;
        slot.emplace();
        if (archive == Archive::languagePack) {
            const auto text = sources_.read(archive, "manifest.json", GeckoMenuFiles::largestText);
            if (!text || !slot->addLanguagePack(*text))
                sources_.note("the language pack's manifest.json is missing or damaged");
            return *slot;
        }
        if (const auto text = sources_.read(archive, "chrome.manifest", GeckoMenuFiles::largestText))
            slot->add(*text, "chrome.manifest");
        // manifests() grows as the files it names are read; the class bounds how far.
        for (std::size_t i = 0; i < slot->manifests().size(); ++i) {
            const std::string path = slot->manifests()[i];
            if (const auto text = sources_.read(archive, path, GeckoMenuFiles::largestText))
                slot->add(*text, path);
        }
        return *slot;
    }

    Sources& sources_;
    const GeckoMenuMarkup& markup_;
    std::array<std::optional<GeckoChromeManifest>, 3> manifests_;
};

// The window's texts in the chosen locale, each falling back to en-US where the language pack lacks it,
// as Gecko falls back from one locale's messages to the next; en-US is read only once something is
// missing.
// The arguments the markup gives a message, data-l10n-args='{"tabCount": 1}': numbers and texts, the rest
// (and anything that is not such an object) left out.
std::vector<FluentBundle::Argument> argumentsOf(const std::string& json) {
    std::vector<FluentBundle::Argument> arguments;
    if (json.empty()) {
        return arguments;
    }
    const auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (!parsed.is_object()) {
        return arguments;
    }
    for (const auto& [name, value] : parsed.items()) {
        if (value.is_number()) {
            arguments.push_back({name, value.dump(), true});
        } else if (value.is_string()) {
            arguments.push_back({name, value.get<std::string>(), false});
        }
    }
    return arguments;
}

class WindowTexts {
public:
    WindowTexts(Sources& sources, const GeckoMenuMarkup& markup)
        : reader_(sources, markup), sources_(sources) {
        chosen_ = reader_.read(sources.pack());
    }

    // The first of a Fluent message's attributes ("" for its value) that has a text.
    std::optional<std::string> fluent(std::string_view id, std::initializer_list<std::string_view> attributes,
                                      const std::vector<FluentBundle::Argument>& arguments = {}) {
        const auto in = [&](const LocaleTexts& texts) -> std::optional<std::string> {
            for (const auto attribute : attributes) {
                if (auto text = texts.fluent.format(id, attribute, arguments); text && !text->empty())
                    return text;
            }
            return std::nullopt;
        };
        if (id.empty())
            return std::nullopt;
        if (auto text = in(chosen_))
            return text;
        const auto* english = fallback();
        return english ? in(*english) : std::nullopt;
    }

    std::optional<std::string> entity(std::string_view name) {
        const auto in = [&](const LocaleTexts& texts) {
            auto text = texts.dtd.value(name);
            return text && !text->empty() ? text : std::nullopt;
        };
        if (name.empty())
            return std::nullopt;
        if (auto text = in(chosen_))
            return text;
        const auto* english = fallback();
        return english ? in(*english) : std::nullopt;
    }

    // The title the element shows: its Fluent message's label, else its entity's text, else its own label.
    std::optional<std::string> title(const GeckoMenuMarkup::Text& text) {
        if (auto title = fluent(text.l10nId, {"label", ""}, argumentsOf(text.l10nArgs)))
            return title;
        if (auto title = entity(text.entity))
            return title;
        if (!text.label.empty())
            return text.label;
        ++missing_;
        return std::nullopt;
    }

    // The shortcut of a <key>: its key and keycode as written, else from its Fluent message, else from
    // its entities.
    std::optional<AtspiKeyBinding> shortcut(const GeckoMenuMarkup::Key& key) {
        const auto written = [this](const std::string& text, const std::string& l10nId,
                                    std::string_view attribute,
                                    const std::string& entity) -> std::optional<std::string> {
            if (!text.empty())
                return text;
            if (auto fromMessage = fluent(l10nId, {attribute}))
                return fromMessage;
            return this->entity(entity);
        };
        const auto character = written(key.key, key.l10nId, "key", key.keyEntity);
        const auto keycode = written(key.keycode, key.l10nId, "keycode", key.keycodeEntity);
        if (!character && !keycode) {
            ++missing_;
            return std::nullopt;
        }
        return GeckoKey::binding(character.value_or(""), keycode.value_or(""), key.modifiers);
    }

    // Titles and keys whose message or entity no locale has.
    std::size_t missing() const { return missing_; }

private:
    const LocaleTexts* fallback() {
        if (!sources_.pack())
            return nullptr;
        if (!english_)
            english_ = reader_.read(nullptr);
        return &*english_;
    }

    LocaleReader reader_;
    Sources& sources_;
    LocaleTexts chosen_;
    std::optional<LocaleTexts> english_;
    std::size_t missing_ = 0;
};

// The shortcuts of a menu's items, its submenus' included, in menu order.
void addShortcuts(const std::vector<GeckoMenuMarkup::Item>& items, const GeckoMenuMarkup& markup,
                  WindowTexts& texts, std::vector<GeckoMenuFiles::Shortcut>& shortcuts) {
    for (const auto& item : items) {
        if (item.isSubmenu) {
            addShortcuts(item.submenu, markup, texts, shortcuts);
            continue;
        }
        const auto* key = item.separator || item.keyId.empty() ? nullptr : markup.key(item.keyId);
        const auto binding = key ? texts.shortcut(*key) : std::nullopt;
        if (!binding)
            continue;
        if (auto title = texts.title(item.title))
            shortcuts.push_back(
                {std::move(*title), binding->character, binding->virtualKey, binding->modifiers});
    }
}

std::vector<GeckoMenuFiles::Group> readMenus(const Installation& installation,
                                             const std::vector<std::string>& languages) {
    const auto& folder = installation.folder;
    const auto packs = languagePacks(folder);
    Sources sources(folder, chosenPack(packs, languages));
    const auto logged = [&sources, &installation](std::vector<GeckoMenuFiles::Group> groups) {
        if (!sources.notes().empty()) {
            std::string line = "gecko menus: " + installation.name +
                               (sources.pack() ? " (" + sources.pack()->locale + ")" : "");
            for (const auto& note : sources.notes())
                line += "; " + note;
            Log::info(line);
        }
        return groups;
    };

    std::optional<std::string> window;
    for (const auto& known : mainWindows) {
        if ((window = sources.read(known.archive, known.path, GeckoMenuFiles::largestMarkup)))
            break;
    }
    if (!window) {
        sources.note("no main window of a known name, or it is damaged or too large");
        return logged({});
    }
    const auto markup = GeckoMenuMarkup::parse(*window);
    window.reset();
    if (!markup) {
        sources.note("the main window's markup is not XML or has no menu bar");
        return logged({});
    }

    WindowTexts texts(sources, *markup);
    std::vector<GeckoMenuFiles::Group> groups;
    for (const auto& menu : markup->menus()) {
        GeckoMenuFiles::Group group;
        addShortcuts(menu.items, *markup, texts, group.shortcuts);
        if (group.shortcuts.empty())
            continue;
        if (auto title = texts.title(menu.title)) {
            group.title = std::move(*title);
            groups.push_back(std::move(group));
        }
    }
    if (texts.missing() > 0)
        sources.note(std::to_string(texts.missing()) + " titles or keys have no message or entity");
    if (sources.full())
        sources.note("stopped reading at " + std::to_string(GeckoMenuFiles::largestAll >> 20) + " MiB");
    return logged(std::move(groups));
}

} // namespace

std::vector<GeckoMenuFiles::Group> GeckoMenuFiles::read(std::int32_t pid,
                                                        const std::vector<std::string>& languages) {
    const auto installation = geckoInstallation(pid);
    if (!installation)
        return {};
    // Nothing below throws but for want of memory; a read that runs out gives nothing, as a damaged one.
    try {
        return readMenus(*installation, languages);
    } catch (const std::exception& exception) {
        Log::error("gecko menus: " + installation->name + ": " + exception.what());
        return {};
    }
}

std::optional<GeckoMenuFiles::Build> GeckoMenuFiles::build(std::int32_t pid,
                                                           const std::vector<std::string>& languages) {
    const auto installation = geckoInstallation(pid);
    auto id = installation ? buildIdIn(installation->folder) : std::nullopt;
    if (!id)
        return std::nullopt;
    const auto packs = languagePacks(installation->folder);
    const auto* pack = chosenPack(packs, languages);
    return Build{std::move(*id), pack ? pack->locale : std::string(englishLocale)};
}

std::string GeckoMenuFiles::contentVersion(std::int32_t pid, const std::vector<std::string>& languages) {
    const auto found = build(pid, languages);
    return found ? found->id + " " + found->language : std::string();
}

} // namespace pellam::platform

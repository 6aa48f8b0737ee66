#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// A resource folder: the installed resources (with one `<code>.lproj` folder per shipped language) or
// one of those language folders opened on its own. Copies share the folder's string table, which is
// read once on first use and may then be read from any thread.
class Bundle {
public:
    // `userLanguages` are the user's preferred languages as tags ("de-DE", "pt-BR", "en"), best first.
    explicit Bundle(std::filesystem::path folder, std::vector<std::string> userLanguages = {});
    // Absent when `folder` is not a directory.
    static std::optional<Bundle> open(const std::filesystem::path& folder);

    const std::filesystem::path& path() const;
    // The user's preferred languages this bundle was made with, best first.
    const std::vector<std::string>& userLanguages() const;

    // The file or folder `name.type` in this bundle, when it exists.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type) const;
    // The codes of the shipped `<code>.lproj` folders, sorted.
    std::vector<std::string> localizations() const;
    // The shipped codes the user's languages pick, best first; "en" when none match and it ships.
    std::vector<std::string> preferredLocalizations() const;
    // The entry of this folder's Localizable.strings; absent when the key or the table is missing.
    std::optional<std::string> localizedString(std::string_view key) const;

    // The user's languages: every entry of LANGUAGE (a colon list), then the messages locale
    // (LC_ALL, else LC_MESSAGES, else LANG). "C" and "POSIX" mean no preference.
    static std::vector<std::string> userLanguagesFromEnvironment();
    // A POSIX locale name as a language tag: "de_DE.UTF-8@euro" gives "de-DE"; absent for "", "C", "POSIX".
    static std::optional<std::string> languageTag(std::string_view posixLocale);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace pellam

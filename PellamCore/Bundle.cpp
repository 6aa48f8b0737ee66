#include "Bundle.h"

#include "StringsTable.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace pellam {

struct Bundle::State {
    std::filesystem::path folder;
    std::vector<std::string> userLanguages;
    std::once_flag loaded;
    std::optional<StringsTable> table;
};

namespace {

constexpr std::string_view languageFolderType = "lproj";

// Tags compare without regard to case or to '_' versus '-' (pt_BR is pt-BR).
std::string canonicalTag(std::string_view tag) {
    std::string out(tag);
    for (char& c : out) {
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

void appendOnce(std::vector<std::string>& list, std::string value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) {
        list.push_back(std::move(value));
    }
}

} // namespace

Bundle::Bundle(std::filesystem::path folder, std::vector<std::string> userLanguages)
    : state_(std::make_shared<State>()) {
    state_->folder = std::move(folder);
    state_->userLanguages = std::move(userLanguages);
}

const std::vector<std::string>& Bundle::userLanguages() const {
    return state_->userLanguages;
}

std::optional<Bundle> Bundle::open(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return std::nullopt;
    }
    return Bundle(folder);
}

const std::filesystem::path& Bundle::path() const {
    return state_->folder;
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name,
                                                             std::string_view type) const {
    std::string file(name);
    file += '.';
    file += type;
    auto candidate = state_->folder / file;
    std::error_code error;
    if (!std::filesystem::exists(candidate, error)) {
        return std::nullopt;
    }
    return candidate;
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> codes;
    std::error_code error;
    for (std::filesystem::directory_iterator it(state_->folder, error), end; !error && it != end;
         it.increment(error)) {
        const auto& entry = it->path();
        std::error_code typeError;
        if (entry.extension() == std::string(".") + std::string(languageFolderType) &&
            !entry.stem().empty() && it->is_directory(typeError)) {
            codes.push_back(entry.stem().string());
        }
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<std::string> Bundle::preferredLocalizations() const {
    const auto shipped = localizations();
    auto shippedCode = [&](const std::string& tag) -> const std::string* {
        for (const auto& code : shipped) {
            if (code != "Base" && canonicalTag(code) == tag) {
                return &code;
            }
        }
        return nullptr;
    };

    std::vector<std::string> result;
    for (const auto& language : state_->userLanguages) {
        // The exact tag first, then shorter ones: zh-Hans-CN, zh-Hans, zh.
        auto tag = canonicalTag(language);
        while (!tag.empty()) {
            if (const auto* code = shippedCode(tag)) {
                appendOnce(result, *code);
                break;
            }
            const auto dash = tag.rfind('-');
            tag.resize(dash == std::string::npos ? 0 : dash);
        }
    }
    if (result.empty()) {
        if (const auto* code = shippedCode("en")) {
            result.push_back(*code);
        }
    }
    return result;
}

std::optional<std::string> Bundle::localizedString(std::string_view key) const {
    State& state = *state_;
    std::call_once(state.loaded,
                   [&state] { state.table = StringsTable::load(state.folder / "Localizable.strings"); });
    if (!state.table) {
        return std::nullopt;
    }
    if (const auto* value = state.table->find(key)) {
        return *value;
    }
    return std::nullopt;
}

std::vector<std::string> Bundle::userLanguagesFromEnvironment() {
    std::vector<std::string> languages;
    std::string_view list = environment("LANGUAGE");
    while (!list.empty()) {
        const auto colon = list.find(':');
        if (auto tag = languageTag(list.substr(0, colon))) {
            appendOnce(languages, std::move(*tag));
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto value = environment(name);
        if (!value.empty()) {
            if (auto tag = languageTag(value)) {
                appendOnce(languages, std::move(*tag));
            }
            break;
        }
    }
    return languages;
}

std::optional<std::string> Bundle::languageTag(std::string_view posixLocale) {
    auto name = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        return std::nullopt;
    }
    std::string tag;
    for (char c : name) {
        if (c == '_') {
            tag += '-';
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
            tag += c;
        } else {
            return std::nullopt;
        }
    }
    return tag;
}

} // namespace pellam

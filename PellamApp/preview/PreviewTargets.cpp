#include "PreviewTargets.h"

#include <algorithm>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace pellam {

namespace {

// Turkish and Azerbaijani fold the dotted and dotless i apart from the rest of the world.
icu::UnicodeString folded(std::string_view text) {
    const char* language = icu::Locale::getDefault().getLanguage();
    const bool turkic = std::strcmp(language, "tr") == 0 || std::strcmp(language, "az") == 0;
    auto unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return unicode.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
}

} // namespace

std::vector<platform::RunningApplication>
PreviewTargets::candidates(std::vector<platform::RunningApplication> running, std::string_view ownBundleID) {
    std::erase_if(running, [&](const auto& app) { return !app.regular || app.bundleID == ownBundleID; });
    std::stable_sort(running.begin(), running.end(),
                     [](const auto& a, const auto& b) { return a.name < b.name; });
    return running;
}

std::vector<platform::RunningApplication>
PreviewTargets::select(const PreviewOptions& options,
                       const std::vector<platform::RunningApplication>& candidates,
                       const std::optional<platform::RunningApplication>& frontmost) {
    if (options.all) {
        return candidates;
    }
    if (options.query) {
        std::vector<platform::RunningApplication> matching;
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(matching),
                     [&](const auto& app) { return nameContains(app.name, *options.query); });
        return matching;
    }
    if (frontmost) {
        return {*frontmost};
    }
    return {};
}

bool PreviewTargets::nameContains(std::string_view name, std::string_view query) {
    if (name.empty()) {
        return false;
    }
    return folded(name).indexOf(folded(query)) >= 0;
}

std::string PreviewTargets::noMatchLine(const std::vector<platform::RunningApplication>& candidates) {
    std::string line = "No running application matched. Running: ";
    bool first = true;
    for (const auto& app : candidates) {
        if (app.name.empty()) {
            continue;
        }
        if (!first) {
            line += ", ";
        }
        line += app.name;
        first = false;
    }
    return line;
}

} // namespace pellam

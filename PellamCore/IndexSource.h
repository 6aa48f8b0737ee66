#pragma once

#include <optional>
#include <string_view>

namespace pellam {

// Where an index came from: an application's menu bar on the accessibility bus, what the program ships in
// its place where the bus shows no shortcuts (a shortcuts window, the markup of its menu bar), or, for the
// desktop itself, the bindings its settings keep.
enum class IndexSource { menuBar, shortcutsWindow, menuBarFiles, desktopBindings };

// The source's name in stored files.
constexpr std::string_view nameOf(IndexSource source) {
    switch (source) {
    case IndexSource::menuBar:
        return "menuBar";
    case IndexSource::shortcutsWindow:
        return "shortcutsWindow";
    case IndexSource::menuBarFiles:
        return "menuBarFiles";
    case IndexSource::desktopBindings:
        return "desktopBindings";
    }
    return "menuBar";
}

// The source in words, for logs and the preview's notes: "from its shortcuts window".
constexpr std::string_view phraseOf(IndexSource source) {
    switch (source) {
    case IndexSource::menuBar:
        return "menu bar";
    case IndexSource::shortcutsWindow:
        return "shortcuts window";
    case IndexSource::menuBarFiles:
        return "menu bar files";
    case IndexSource::desktopBindings:
        return "settings";
    }
    return "menu bar";
}

constexpr std::optional<IndexSource> indexSourceNamed(std::string_view name) {
    for (const auto source : {IndexSource::menuBar, IndexSource::shortcutsWindow, IndexSource::menuBarFiles,
                              IndexSource::desktopBindings}) {
        if (nameOf(source) == name) {
            return source;
        }
    }
    return std::nullopt;
}

} // namespace pellam

#include "XkbSessionNames.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace pellam::platform {

namespace {

std::string trimmed(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) {
        return {};
    }
    const auto end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

// The single-quoted strings of a GVariant text, in order.
std::vector<std::string> quotedStrings(std::string_view text) {
    std::vector<std::string> strings;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\'') {
            continue;
        }
        std::string value;
        for (++i; i < text.size() && text[i] != '\''; ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                ++i;
            }
            value += text[i];
        }
        strings.push_back(value);
    }
    return strings;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i ? "," : "") + parts[i];
    }
    return text;
}

// Only a variant list with something in it is worth keeping: ",," means no variants.
std::string variants(const std::vector<std::string>& parts) {
    for (const auto& part : parts) {
        if (!part.empty()) {
            return joined(parts);
        }
    }
    return {};
}

std::string unquoted(std::string text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

} // namespace

std::optional<XkbKeymap::Names> XkbSessionNames::gnome(std::string_view sources, std::string_view options) {
    // Pairs of (type, id); only 'xkb' sources are layouts ('ibus' ones are input methods over a layout).
    const auto strings = quotedStrings(sources);
    std::vector<std::string> layouts, variantParts;
    for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
        if (strings[i] != "xkb") {
            continue;
        }
        const auto& id = strings[i + 1];
        const auto plus = id.find('+');
        layouts.push_back(id.substr(0, plus));
        variantParts.push_back(plus == std::string::npos ? std::string() : id.substr(plus + 1));
    }
    if (layouts.empty()) {
        return std::nullopt;
    }
    return XkbKeymap::Names{joined(layouts), variants(variantParts), joined(quotedStrings(options))};
}

std::optional<XkbKeymap::Names> XkbSessionNames::kde(std::string_view kxkbrc) {
    std::istringstream lines{std::string(kxkbrc)};
    bool inLayout = false;
    bool use = true;
    XkbKeymap::Names names;
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line.starts_with('[')) {
            inLayout = line == "[Layout]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inLayout || equals == std::string::npos) {
            continue;
        }
        const std::string key = trimmed(std::string_view(line).substr(0, equals));
        const std::string value = trimmed(std::string_view(line).substr(equals + 1));
        if (key == "Use") {
            use = value != "false";
        } else if (key == "LayoutList") {
            names.layout = value;
        } else if (key == "VariantList") {
            std::vector<std::string> parts;
            std::istringstream list(value);
            for (std::string part; std::getline(list, part, ',');) {
                parts.push_back(trimmed(part));
            }
            names.variant = variants(parts);
        } else if (key == "Options") {
            names.options = value;
        }
    }
    if (!use || names.layout.empty()) {
        return std::nullopt;
    }
    return names;
}

std::optional<XkbKeymap::Names> XkbSessionNames::sway(std::string_view config) {
    std::istringstream lines{std::string(config)};
    XkbKeymap::Names names;
    bool inKeyboardBlock = false;
    int depth = 0;
    const auto setting = [&names](const std::string& statement) {
        std::istringstream words(statement);
        std::string key;
        words >> key;
        std::string value;
        std::getline(words, value);
        value = unquoted(trimmed(value));
        if (key == "xkb_layout") {
            names.layout = value;
        } else if (key == "xkb_variant") {
            names.variant = value;
        } else if (key == "xkb_options") {
            names.options = value;
        }
    };
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        if (depth > 0) {
            if (line == "}") {
                --depth;
                inKeyboardBlock = inKeyboardBlock && depth > 0;
            } else if (line.ends_with('{')) {
                ++depth;
            } else if (inKeyboardBlock && depth == 1) {
                setting(line);
            }
            continue;
        }
        std::istringstream words(line);
        std::string command, identifier;
        words >> command >> identifier;
        identifier = unquoted(identifier);
        const bool forKeyboards = command == "input" && (identifier == "*" || identifier == "type:keyboard");
        if (line.ends_with('{')) {
            depth = 1;
            inKeyboardBlock = forKeyboards;
            continue;
        }
        if (forKeyboards) {
            std::string rest;
            std::getline(words, rest);
            setting(trimmed(rest));
        }
    }
    if (names.layout.empty() && names.variant.empty() && names.options.empty()) {
        return std::nullopt;
    }
    // Options alone keep the layout Sway starts with.
    if (names.layout.empty()) {
        names.layout = "us";
    }
    return names;
}

std::optional<XkbKeymap::Names> XkbSessionNames::system(std::string_view defaultKeyboard) {
    std::istringstream lines{std::string(defaultKeyboard)};
    XkbKeymap::Names names;
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line.substr(0, line.find('#')));
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = trimmed(std::string_view(line).substr(0, equals));
        const std::string value = unquoted(trimmed(std::string_view(line).substr(equals + 1)));
        if (key == "XKBLAYOUT") {
            names.layout = value;
        } else if (key == "XKBVARIANT") {
            names.variant = value;
        } else if (key == "XKBOPTIONS") {
            names.options = value;
        }
    }
    if (names.layout.empty()) {
        return std::nullopt;
    }
    return names;
}

std::optional<XkbKeymap::Names>
XkbSessionNames::environment(const std::function<const char*(const char*)>& variable) {
    const auto value = [&variable](const char* name) {
        const char* text = variable(name);
        return std::string(text ? text : "");
    };
    XkbKeymap::Names names{value("XKB_DEFAULT_LAYOUT"), value("XKB_DEFAULT_VARIANT"),
                           value("XKB_DEFAULT_OPTIONS")};
    if (names.layout.empty()) {
        return std::nullopt;
    }
    return names;
}

} // namespace pellam::platform

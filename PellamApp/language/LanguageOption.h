#pragma once

#include <string>

#include "LanguageChoice.h"

namespace pellam {

// One row of the language picker.
struct LanguageOption {
    bool operator==(const LanguageOption&) const = default;
    std::string id() const { return choice.identifier().value_or(""); }
    LanguageChoice choice;
    std::string label;
};

} // namespace pellam

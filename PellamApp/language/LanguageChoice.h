#pragma once

#include <optional>
#include <string>

namespace pellam {

// The interface language: one shipped language, or automatic (follow the desktop).
class LanguageChoice {
public:
    static LanguageChoice automatic() { return LanguageChoice(); }
    static LanguageChoice fixed(std::string code) { return LanguageChoice(std::move(code)); }

    bool isAutomatic() const { return !code_; }
    // The code of a fixed choice, absent for automatic.
    const std::optional<std::string>& identifier() const { return code_; }

    bool operator==(const LanguageChoice&) const = default;

private:
    LanguageChoice() = default;
    explicit LanguageChoice(std::string code) : code_(std::move(code)) {}
    std::optional<std::string> code_;
};

} // namespace pellam

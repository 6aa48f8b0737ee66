#include "SwayInclude.h"

#include <algorithm>
#include <system_error>

#include <fnmatch.h>
#include <pwd.h>
#include <unistd.h>

namespace pellam::platform {
namespace {

// One character of a word, and whether quoting took away its meaning as a wildcard.
struct WordChar {
    char c;
    bool literal;
};
using ShellWord = std::vector<WordChar>;

bool isWordBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool startsShellName(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool continuesShellName(char c) {
    return startsShellName(c) || (c >= '0' && c <= '9');
}

bool isUnquotedWildcard(const WordChar& c) {
    return !c.literal && (c.c == '*' || c.c == '?' || c.c == '[');
}

void appendChars(ShellWord& word, std::string_view text, bool literal) {
    for (const char c : text) {
        word.push_back({c, literal});
    }
}

// The home folder of a user, from the password database.
std::optional<std::string> passwordHome(const std::string& user) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

// Splits the argument into words the way the shell's word expansion does, short of the wildcards.
class ShellWordReader {
public:
    ShellWordReader(std::string_view text, const SwayInclude::Environment& environment)
        : text_(text), environment_(environment) {}

    std::vector<ShellWord> read(std::string& error) {
        std::vector<ShellWord> words;
        ShellWord word;
        bool inWord = false;
        while (at_ < text_.size() && error_.empty()) {
            const char c = text_[at_];
            if (isWordBlank(c)) {
                if (inWord) {
                    words.push_back(std::move(word));
                    word.clear();
                }
                inWord = false;
                ++at_;
                continue;
            }
            if (std::string_view("|&;<>(){}").find(c) != std::string_view::npos) {
                error_ = std::string("the shell refuses an unquoted ") + c;
                break;
            }
            const bool starting = !inWord;
            inWord = true;
            if (c == '\\') {
                if (at_ + 1 >= text_.size()) {
                    error_ = "a backslash ends it";
                    break;
                }
                word.push_back({text_[at_ + 1], true});
                at_ += 2;
            } else if (c == '\'') {
                const auto close = text_.find('\'', at_ + 1);
                if (close == std::string_view::npos) {
                    error_ = "a quote is not closed";
                    break;
                }
                appendChars(word, text_.substr(at_ + 1, close - at_ - 1), true);
                at_ = close + 1;
            } else if (c == '"') {
                doubleQuoted(word);
            } else if (c == '$') {
                ++at_;
                variable(word, false);
            } else if (c == '`') {
                error_ = "it runs a command";
            } else if (c == '~' && starting) {
                tilde(word);
            } else {
                word.push_back({c, false});
                ++at_;
            }
        }
        if (inWord && error_.empty()) {
            words.push_back(std::move(word));
        }
        error = error_;
        return error_.empty() ? words : std::vector<ShellWord>{};
    }

private:
    void doubleQuoted(ShellWord& word) {
        ++at_;
        while (at_ < text_.size() && error_.empty()) {
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return;
            }
            if (c == '\\' && at_ + 1 < text_.size() &&
                std::string_view("$`\"\\\n").find(text_[at_ + 1]) != std::string_view::npos) {
                word.push_back({text_[at_ + 1], true});
                at_ += 2;
            } else if (c == '$') {
                ++at_;
                variable(word, true);
            } else if (c == '`') {
                error_ = "it runs a command";
            } else {
                word.push_back({c, true});
                ++at_;
            }
        }
        if (error_.empty()) {
            error_ = "a quote is not closed";
        }
    }

    // After a '$': a variable's value, or the '$' itself when no name follows.
    void variable(ShellWord& word, bool quoted) {
        if (at_ < text_.size() && text_[at_] == '(') {
            error_ = "it runs a command";
            return;
        }
        std::string name;
        if (at_ < text_.size() && text_[at_] == '{') {
            const auto close = text_.find('}', at_);
            name = std::string(close == std::string_view::npos ? std::string_view()
                                                               : text_.substr(at_ + 1, close - at_ - 1));
            if (name.empty() || !startsShellName(name.front()) ||
                !std::all_of(name.begin(), name.end(), continuesShellName)) {
                error_ = "it holds an expansion other than ${NAME}";
                return;
            }
            at_ = close + 1;
        } else if (at_ < text_.size() && startsShellName(text_[at_])) {
            const auto start = at_;
            while (at_ < text_.size() && continuesShellName(text_[at_])) {
                ++at_;
            }
            name = std::string(text_.substr(start, at_ - start));
        } else {
            word.push_back({'$', quoted});
            return;
        }
        if (const auto value = environment_ ? environment_(name) : std::nullopt) {
            appendChars(word, *value, quoted);
        }
    }

    // A '~' that starts a word, up to the first '/': the home folder of the user, or of the user named.
    void tilde(ShellWord& word) {
        auto end = at_ + 1;
        while (end < text_.size() && text_[end] != '/' && !isWordBlank(text_[end]) &&
               std::string_view("'\"\\$`|&;<>(){}").find(text_[end]) == std::string_view::npos) {
            ++end;
        }
        const bool plain = end >= text_.size() || text_[end] == '/' || isWordBlank(text_[end]);
        const std::string user(text_.substr(at_ + 1, end - at_ - 1));
        std::optional<std::string> home;
        if (plain) {
            home = user.empty() ? (environment_ ? environment_("HOME") : std::nullopt) : passwordHome(user);
        }
        if (!home) {
            word.push_back({'~', false});
            ++at_;
            return;
        }
        appendChars(word, *home, true);
        at_ = end;
    }

    std::string_view text_;
    const SwayInclude::Environment& environment_;
    std::size_t at_ = 0;
    std::string error_;
};

std::string wordText(const ShellWord& word) {
    std::string text;
    for (const auto& c : word) {
        text += c.c;
    }
    return text;
}

// A part of a path as a pattern for fnmatch, the characters quoted escaped.
std::string wordPattern(const ShellWord& part) {
    std::string pattern;
    for (const auto& c : part) {
        if (c.literal && (c.c == '*' || c.c == '?' || c.c == '[' || c.c == '\\')) {
            pattern += '\\';
        }
        pattern += c.c;
    }
    return pattern;
}

} // namespace

SwayInclude::Expansion SwayInclude::expand(std::string_view argument, const std::filesystem::path& folder,
                                           const Environment& environment) {
    Expansion out;
    ShellWordReader reader(argument, environment);
    const auto words = reader.read(out.error);
    const auto addFolder = [&](const std::filesystem::path& path) {
        if (std::find(out.folders.begin(), out.folders.end(), path) == out.folders.end()) {
            out.folders.push_back(path);
        }
    };
    for (const auto& word : words) {
        if (word.empty()) {
            continue; // an empty word names no file
        }
        if (std::none_of(word.begin(), word.end(), isUnquotedWildcard)) {
            const std::filesystem::path path = wordText(word);
            out.files.push_back(path.is_absolute() ? path : folder / path);
        } else {
            ShellWord full;
            if (word.front().c != '/') {
                appendChars(full, folder.string(), true);
                full.push_back({'/', true});
            }
            full.insert(full.end(), word.begin(), word.end());
            // The parts between slashes, each matched against the entries of the folders before it.
            std::vector<ShellWord> parts(1);
            for (const auto& c : full) {
                if (c.c == '/') {
                    if (!parts.back().empty()) {
                        parts.emplace_back();
                    }
                } else {
                    parts.back().push_back(c);
                }
            }
            if (parts.back().empty()) {
                parts.pop_back();
            }
            std::vector<std::string> found{""};
            for (std::size_t i = 0; i < parts.size() && !found.empty(); ++i) {
                const bool last = i + 1 == parts.size();
                std::vector<std::string> next;
                if (std::none_of(parts[i].begin(), parts[i].end(), isUnquotedWildcard)) {
                    for (auto& path : found) {
                        next.push_back(path + "/" + wordText(parts[i]));
                    }
                    found = std::move(next);
                    continue;
                }
                const auto pattern = wordPattern(parts[i]);
                for (const auto& path : found) {
                    const std::filesystem::path listed = path.empty() ? "/" : path;
                    addFolder(listed);
                    std::error_code error;
                    std::filesystem::directory_iterator entries(listed, error);
                    std::vector<std::string> names;
                    for (std::size_t seen = 0;
                         !error && entries != std::filesystem::directory_iterator() && seen < maxEntries;
                         entries.increment(error), ++seen) {
                        const auto name = entries->path().filename().string();
                        std::error_code ignored;
                        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0 &&
                            (last || entries->is_directory(ignored))) {
                            names.push_back(path + "/" + name);
                        }
                    }
                    next.insert(next.end(), names.begin(), names.end());
                    if (next.size() > maxFiles) {
                        out.error = "its wildcards match too many files";
                        return {{}, out.folders, out.error};
                    }
                }
                found = std::move(next);
            }
            std::sort(found.begin(), found.end());
            out.files.insert(out.files.end(), found.begin(), found.end());
        }
        if (out.files.size() > maxFiles) {
            out.error = "it names too many files";
            return {{}, out.folders, out.error};
        }
    }
    return out;
}

} // namespace pellam::platform

#include "SwayConfig.h"

#include "SwayBindsym.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>

#include <QList>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellam::platform {
namespace {

// The blanks sway strips from lines and splits commands at.
bool isSwaySpace(char c) {
    return c == ' ' || c == '\f' || c == '\n' || c == '\r' || c == '\t' || c == '\v';
}

std::string_view swayStripped(std::string_view text) {
    while (!text.empty() && isSwaySpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSwaySpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string swayLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// A command's arguments as sway splits them: at blanks outside quotes and [criteria], a backslash keeping
// the character after it; the quotes stay in the arguments.
std::vector<std::string> splitSwayArguments(std::string_view text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    bool inString = false;
    bool inChar = false;
    bool inBrackets = false;
    while (at < text.size()) {
        while (at < text.size() && isSwaySpace(text[at])) {
            ++at;
        }
        if (at >= text.size()) {
            break;
        }
        const auto start = at;
        bool escaped = false;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '"' && !inChar && !escaped) {
                inString = !inString;
            } else if (c == '\'' && !inString && !escaped) {
                inChar = !inChar;
            } else if (c == '[' && !inString && !inChar && !inBrackets && !escaped) {
                inBrackets = true;
            } else if (c == ']' && !inString && !inChar && inBrackets && !escaped) {
                inBrackets = false;
            } else if (c == '\\') {
                escaped = !escaped;
            } else if (!inString && !inChar && !inBrackets && !escaped && isSwaySpace(c)) {
                break;
            }
            if (c != '\\') {
                escaped = false;
            }
        }
        out.emplace_back(text.substr(start, at - start));
    }
    return out;
}

std::string joinSwayArguments(const std::vector<std::string>& arguments, std::size_t from = 0,
                              std::size_t to = std::string::npos) {
    std::string out;
    to = std::min(to, arguments.size());
    for (std::size_t i = from; i < to; ++i) {
        out += i > from ? " " : "";
        out += arguments[i];
    }
    return out;
}

// Takes out the quotes that are not escaped, as sway does to most commands' arguments.
void stripSwayQuotes(std::string& text) {
    std::string out;
    bool inString = false;
    bool inChar = false;
    bool escaped = false;
    for (const char c : text) {
        if (c == '\'' && !inString && !escaped) {
            inChar = !inChar;
            continue;
        }
        if (c == '"' && !inChar && !escaped) {
            inString = !inString;
            continue;
        }
        escaped = c == '\\' ? !escaped : false;
        out += c;
    }
    text = std::move(out);
}

// Sway's escapes in an argument: \\, \", \', \?, the control characters (\n, \t …), \x followed by digits;
// \0 ends the argument. Other backslashes stay.
void unescapeSway(std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        switch (next) {
        case '0':
            text = std::move(out);
            return;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case '\\':
        case '\'':
        case '"':
        case '?':
            out += next;
            break;
        case 'x': {
            unsigned value = 0;
            if (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
                value = static_cast<unsigned>(text[++i] - '0');
                if (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
                    value = value * 16 + static_cast<unsigned>(text[++i] - '0');
                }
            }
            if (value != 0) {
                out += static_cast<char>(value);
            }
            break;
        }
        default:
            out += '\\';
            out += next;
        }
    }
    text = std::move(out);
}

// The heading a comment line gives the bindings after it, if it is one.
std::optional<std::string> swayHeading(std::string_view comment) {
    constexpr std::size_t maxHeading = 64;
    std::size_t hashes = 0;
    while (hashes < comment.size() && comment[hashes] == '#') {
        ++hashes;
    }
    auto text = swayStripped(comment.substr(hashes));
    if (text.ends_with(':')) {
        text = swayStripped(text.substr(0, text.size() - 1));
    } else if (hashes < 3) {
        return std::nullopt;
    }
    // A line of '#', '=' or '-' only divides; it names nothing.
    const bool names = std::any_of(text.begin(), text.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
    });
    if (!names || text.size() > maxHeading) {
        return std::nullopt;
    }
    return std::string(text);
}

// The command as a sheet shows it: control characters as spaces, at most maxTitleCharacters characters
// (cut at a space when one is near the end) with "…" for the rest, as well-formed UTF-8.
std::string swayTitle(std::string_view command) {
    auto text = QString::fromUtf8(command.data(), static_cast<qsizetype>(command.size()));
    for (auto& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            c = QLatin1Char(' ');
        }
    }
    if (static_cast<std::size_t>(text.toUcs4().size()) > SwayConfig::maxTitleCharacters) {
        // Keep room for the ellipsis, and do not split a surrogate pair.
        qsizetype cut = 0;
        for (std::size_t characters = 0; characters + 1 < SwayConfig::maxTitleCharacters; ++characters) {
            cut += text.at(cut).isHighSurrogate() && cut + 1 < text.size() ? 2 : 1;
        }
        const auto space = text.lastIndexOf(QLatin1Char(' '), cut);
        if (space > cut - 20 && space > 0) {
            cut = space;
        }
        text = text.left(cut).trimmed() + QChar(0x2026);
    }
    return text.toStdString();
}

// A file descriptor, closed when it goes.
class SwayConfigFile {
public:
    explicit SwayConfigFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
    SwayConfigFile(const SwayConfigFile&) = delete;
    SwayConfigFile& operator=(const SwayConfigFile&) = delete;
    ~SwayConfigFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// The key that tells bindings of the same keys and options apart from the others.
std::string identityKey(const SwayBindsym::Identity& identity) {
    std::string key = std::to_string(identity.options) + ' ' + std::to_string(identity.group) + ' ' +
                      std::to_string(identity.modifiers);
    for (const auto keysym : identity.keysyms) {
        key += ' ' + std::to_string(keysym);
    }
    return key + (identity.pointer ? " pointer " : " ") + identity.device;
}

} // namespace

// Reads one configuration and what it includes into a SwayConfig, with the state the files share:
// variables, the bindings so far and the files already read.
class SwayConfigReader {
public:
    SwayConfigReader(SwayConfig& out, const SwayInclude::Environment& environment)
        : out_(out), environment_(environment) {}

    // The configuration file itself: relative includes are taken from the folder it is named in.
    void readMain(const std::filesystem::path& path, const std::optional<std::string>& text) {
        const auto absolute = std::filesystem::absolute(path).lexically_normal();
        out_.sources_.push_back(absolute);
        std::error_code error;
        const auto real = std::filesystem::canonical(absolute, error);
        seen_.insert(error ? absolute : real);
        if (text && text->size() > SwayConfig::maxFileBytes) {
            problem(absolute, "is larger than 1 MiB");
        }
        const auto content = !text                                      ? load(absolute)
                             : text->size() <= SwayConfig::maxFileBytes ? text
                                                                        : std::nullopt;
        totalBytes_ += content && text ? content->size() : 0;
        if (content) {
            parse(*content, absolute, absolute.parent_path(), 0);
        }
        finish();
    }

private:
    struct Place {
        const std::filesystem::path& file;
        std::size_t line;
    };

    void problem(const Place& place, const std::string& what) {
        if (out_.problemCount_++ == 0) {
            out_.problem_ = place.file.string() + ":" + std::to_string(place.line) + ": " + what;
        }
    }

    void problem(const std::filesystem::path& file, const std::string& what) {
        if (out_.problemCount_++ == 0) {
            out_.problem_ = file.string() + ": " + what;
        }
    }

    // The file's text, if it is a file of at most maxFileBytes that can be read.
    std::optional<std::string> load(const std::filesystem::path& path) {
        const SwayConfigFile file(path);
        struct stat status {};
        if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0) {
            problem(path, "cannot be read");
            return std::nullopt;
        }
        if (!S_ISREG(status.st_mode)) {
            problem(path, "is not a file");
            return std::nullopt;
        }
        const std::size_t room = std::min(SwayConfig::maxFileBytes, SwayConfig::maxTotalBytes - totalBytes_);
        if (static_cast<std::uintmax_t>(status.st_size) > room) {
            problem(path, room < SwayConfig::maxFileBytes ? "is past what all files may hold together"
                                                          : "is larger than 1 MiB");
            return std::nullopt;
        }
        // Room for what the file holds as it is opened and one byte more, growing should it grow meanwhile.
        std::string text(std::min(static_cast<std::size_t>(status.st_size), room) + 1, '\0');
        std::size_t filled = 0;
        while (filled <= room) {
            if (filled == text.size()) {
                text.resize(std::min(text.size() * 2, room + 1));
            }
            const auto got = ::read(file.fd(), text.data() + filled, text.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                problem(path, "cannot be read");
                return std::nullopt;
            }
            if (got == 0) {
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        if (filled > room) {
            problem(path, "grew past 1 MiB while read");
            return std::nullopt;
        }
        text.resize(filled);
        totalBytes_ += filled;
        return text;
    }

    // The next line, with the lines a trailing backslash continues it into (as sway: not for a line that
    // starts with '#'), and how many lines of the file it took.
    static std::pair<std::string, std::size_t> nextLine(std::string_view text, std::size_t& at) {
        const auto raw = [&] {
            const auto end = text.find('\n', at);
            const auto stop = end == std::string_view::npos ? text.size() : end + 1;
            const auto line = text.substr(at, stop - at);
            at = stop;
            return line;
        };
        std::string line(raw());
        std::size_t count = 1;
        while (line.size() >= 2 && line.ends_with("\\\n") && line.front() != '#' && at < text.size()) {
            line.resize(line.size() - 2);
            line += raw();
            ++count;
        }
        if (line.ends_with('\n')) {
            line.pop_back();
        }
        // Sway reads a line as a C string: a NUL byte ends it.
        if (const auto nul = line.find('\0'); nul != std::string::npos) {
            line.resize(nul);
        }
        return {std::move(line), count};
    }

    // Whether the next line that is not blank is a lone "{" that opens a block for the line before it; if so,
    // the lines up to it are taken.
    static bool braceFollows(std::string_view text, std::size_t& at, std::size_t& line) {
        auto look = at;
        std::size_t lines = 0;
        while (look < text.size()) {
            const auto end = text.find('\n', look);
            const auto stop = end == std::string_view::npos ? text.size() : end + 1;
            const auto content = swayStripped(text.substr(look, stop - look));
            look = stop;
            ++lines;
            if (content.empty()) {
                continue;
            }
            if (content == "{") {
                at = look;
                line += lines;
                return true;
            }
            break;
        }
        return false;
    }

    void parse(std::string_view text, const std::filesystem::path& file, const std::filesystem::path& folder,
               int depth) {
        std::string heading = "Sway";
        // The blocks open, innermost last, each as the words that prefix the lines inside it.
        std::vector<std::string> blocks;
        // Blocks past maxBlockDepth (or too long to prefix a line) are passed over, with what they hold.
        std::size_t passedOver = 0;
        std::size_t at = 0;
        std::size_t number = 0;
        while (at < text.size()) {
            auto [line, count] = nextLine(text, at);
            number += count;
            const Place place{file, number};
            if (line.size() > SwayConfig::maxLineBytes) {
                problem(place, "the line is too long");
                continue;
            }
            const auto content = swayStripped(line);
            if (content.empty()) {
                continue;
            }
            if (content.front() == '#') {
                const bool bindingsBlock =
                    blocks.empty() || swayLower(blocks.back().substr(0, 8)).starts_with("bindsym");
                if (auto title = swayHeading(content); title && bindingsBlock) {
                    heading = std::move(*title);
                }
                continue;
            }
            bool brace = false;
            if (content.back() != '{' && content.back() != '}') {
                brace = braceFollows(text, at, number);
            }
            std::string expanded = blocks.empty() ? "" : blocks.back() + " ";
            expanded += content;
            expanded += brace ? " {" : "";
            auto arguments = splitSwayArguments(expanded);
            if (arguments.empty()) {
                continue;
            }
            if (arguments.size() > 1 && arguments.back() == "{") {
                auto block = joinSwayArguments(arguments, 0, arguments.size() - 1);
                if (passedOver > 0 || blocks.size() >= SwayConfig::maxBlockDepth ||
                    block.size() > SwayConfig::maxLineBytes) {
                    if (passedOver++ == 0) {
                        problem(place, "blocks nest too deep");
                    }
                } else {
                    blocks.push_back(std::move(block));
                }
                continue;
            }
            if (arguments.back() == "}") {
                if (passedOver > 0) {
                    --passedOver;
                } else if (blocks.empty()) {
                    problem(place, "a '}' closes no block");
                } else {
                    blocks.pop_back();
                }
                continue;
            }
            if (passedOver > 0) {
                continue;
            }
            command(std::move(arguments), heading, place, folder, depth);
        }
        if (!blocks.empty() || passedOver > 0) {
            problem(Place{file, number},
                    "the block '" + (blocks.empty() ? std::string("{") : blocks.back()) + "' is not closed");
        }
    }

    // The text with its variables resolved as sway resolves them: at each '$' the longest name set that
    // starts there, "$$" for a '$', and a '$' after a backslash left alone. Absent when it grows too long.
    std::optional<std::string> resolved(std::string text) const {
        std::size_t find = 0;
        while ((find = text.find('$', find)) != std::string::npos) {
            if (find > 0 && text[find - 1] == '\\' && (find == 1 || text[find - 2] != '\\')) {
                ++find;
                continue;
            }
            if (find + 1 < text.size() && text[find + 1] == '$') {
                text.erase(find, 1);
                ++find;
                continue;
            }
            bool replaced = false;
            for (const auto length : lengths_) {
                if (find + length > text.size()) {
                    continue;
                }
                const auto found = variables_.find(std::string_view(text).substr(find, length));
                if (found == variables_.end()) {
                    continue;
                }
                text.replace(find, length, found->second);
                find += found->second.size();
                replaced = true;
                break;
            }
            if (text.size() > SwayConfig::maxLineBytes) {
                return std::nullopt;
            }
            find += replaced ? 0 : 1;
        }
        return text;
    }

    void command(std::vector<std::string> arguments, const std::string& heading, const Place& place,
                 const std::filesystem::path& folder, int depth) {
        // A command may come from a variable itself.
        if (arguments.front().starts_with('$')) {
            auto first = resolved(arguments.front());
            if (!first) {
                problem(place, "the line grows too long once its variables are resolved");
                return;
            }
            arguments.front() = std::move(*first);
            arguments = splitSwayArguments(joinSwayArguments(arguments));
            if (arguments.empty()) {
                return;
            }
        }
        const auto name = swayLower(arguments.front());
        // Key codes (bindcode) name no key without the keymap; the other commands bind nothing.
        static const std::set<std::string, std::less<>> handled{"bindsym", "include", "mode", "set",
                                                                "unbindsym"};
        if (!handled.contains(name)) {
            return;
        }
        // The name set keeps its '$' through the resolving, so that a shorter variable does not replace it.
        if (name == "set" && arguments.size() > 1 && arguments[1].starts_with('$')) {
            arguments[1].insert(0, 1, '$');
        }
        auto line = resolved(joinSwayArguments(arguments));
        if (!line) {
            problem(place, "the line grows too long once its variables are resolved");
            return;
        }
        arguments = splitSwayArguments(*line);
        const bool keepsQuotes = name == "bindsym" || name == "bindcode" || name == "mode" || name == "set";
        for (std::size_t i = name == "set" ? 2 : 1; i < arguments.size(); ++i) {
            if (!keepsQuotes && (arguments[i].starts_with('"') || arguments[i].starts_with('\''))) {
                stripSwayQuotes(arguments[i]);
            }
            unescapeSway(arguments[i]);
        }
        const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        if (name == "set") {
            set(rest, place);
        } else if (name == "include") {
            if (rest.size() != 1) {
                problem(place, "include takes one path");
            } else {
                include(rest.front(), folder, place, depth);
            }
        } else if (name == "bindsym" || name == "unbindsym") {
            bind(rest, name == "unbindsym", heading, place);
        } else if (name == "mode") {
            mode(rest, heading, place);
        }
    }

    void set(const std::vector<std::string>& arguments, const Place& place) {
        if (arguments.size() < 2 || !arguments.front().starts_with('$')) {
            problem(place, "set takes a $name and a value");
            return;
        }
        const auto& name = arguments.front();
        if (name.size() > SwayConfig::maxVariableName) {
            problem(place, "the variable's name is too long");
            return;
        }
        if (!variables_.contains(name) && variables_.size() >= SwayConfig::maxVariables) {
            problem(place, "too many variables");
            return;
        }
        variables_[name] = joinSwayArguments(arguments, 1);
        if (std::find(lengths_.begin(), lengths_.end(), name.size()) == lengths_.end()) {
            lengths_.insert(std::upper_bound(lengths_.begin(), lengths_.end(), name.size(), std::greater<>()),
                            name.size());
        }
    }

    // mode [--pango_markup] <name> <command>: the bindings of the default mode count; a variable set
    // inside any mode is set for all.
    void mode(std::vector<std::string> arguments, const std::string& heading, const Place& place) {
        if (!arguments.empty() && arguments.front() == "--pango_markup") {
            arguments.erase(arguments.begin());
        }
        if (arguments.size() < 2) {
            return; // switches modes as the configuration is read; binds nothing
        }
        auto name = arguments.front();
        stripSwayQuotes(name);
        const auto sub = swayLower(arguments[1]);
        const std::vector<std::string> rest(arguments.begin() + 2, arguments.end());
        if (sub == "set") {
            set(rest, place);
        } else if ((sub == "bindsym" || sub == "unbindsym") && name == "default") {
            bind(rest, sub == "unbindsym", heading, place);
        }
    }

    void bind(const std::vector<std::string>& arguments, bool unbind, const std::string& heading,
              const Place& place) {
        auto parsed = SwayBindsym::parse(arguments, unbind);
        if (!parsed.binding) {
            problem(place, parsed.error);
            return;
        }
        const auto& binding = *parsed.binding;
        const auto key = identityKey(binding.identity);
        if (const auto earlier = byKey_.find(key); earlier != byKey_.end()) {
            bindings_.erase(earlier->second);
            byKey_.erase(earlier);
        }
        const auto command = splitSwayArguments(binding.command);
        if (unbind || !binding.key || command.empty() || swayLower(command.front()) == "nop") {
            return;
        }
        if (bindings_.size() >= SwayConfig::maxBindings) {
            problem(place, "too many bindings");
            return;
        }
        const auto order = nextOrder_++;
        bindings_.emplace(
            order, SwayConfig::Binding{heading, swayTitle(binding.command), binding.combo, *binding.key});
        byKey_.emplace(key, order);
    }

    void include(const std::string& argument, const std::filesystem::path& folder, const Place& place,
                 int depth) {
        const auto expansion = SwayInclude::expand(argument, folder, environment_);
        for (const auto& listed : expansion.folders) {
            if (std::find(out_.sources_.begin(), out_.sources_.end(), listed) == out_.sources_.end()) {
                out_.sources_.push_back(listed);
            }
        }
        if (!expansion.error.empty()) {
            problem(place, "include " + argument + ": " + expansion.error);
        }
        for (const auto& path : expansion.files) {
            std::error_code error;
            const auto real = std::filesystem::canonical(path, error);
            // Sway passes over what does not exist, and reads each file once.
            if (error || seen_.contains(real)) {
                continue;
            }
            if (depth + 1 > SwayConfig::maxIncludeDepth) {
                problem(place, "includes nest too deep for " + path.string());
                continue;
            }
            if (included_ >= SwayConfig::maxIncludedFiles) {
                problem(place, "too many files included, " + path.string() + " left out");
                continue;
            }
            ++included_;
            seen_.insert(real);
            out_.sources_.push_back(path.lexically_normal());
            if (const auto text = load(path)) {
                parse(*text, path.lexically_normal(), real.parent_path(), depth + 1);
            }
        }
    }

    void finish() {
        for (auto& [order, binding] : bindings_) {
            out_.bindings_.push_back(std::move(binding));
        }
    }

    SwayConfig& out_;
    const SwayInclude::Environment& environment_;
    std::map<std::string, std::string, std::less<>> variables_;
    std::vector<std::size_t> lengths_; // of the variables' names, longest first
    std::set<std::filesystem::path> seen_;
    std::size_t included_ = 0;
    std::size_t totalBytes_ = 0;
    // The bindings in the order they were set up, and where each is by its keys and options.
    std::map<std::size_t, SwayConfig::Binding> bindings_;
    std::unordered_map<std::string, std::size_t> byKey_;
    std::size_t nextOrder_ = 0;
};

SwayInclude::Environment SwayConfig::processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
}

SwayConfig SwayConfig::read(const std::filesystem::path& path, const SwayInclude::Environment& environment) {
    SwayConfig config;
    SwayConfigReader(config, environment).readMain(path, std::nullopt);
    return config;
}

SwayConfig SwayConfig::parse(std::string_view text, const std::filesystem::path& path,
                             const SwayInclude::Environment& environment) {
    SwayConfig config;
    SwayConfigReader(config, environment).readMain(path, std::string(text));
    return config;
}

} // namespace pellam::platform

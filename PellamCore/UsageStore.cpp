#include "UsageStore.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exception>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "AtomicFile.h"
#include "JsonReader.h"
#include "JsonWriter.h"
#include "Log.h"
#include "Utf8.h"

namespace pellam {

namespace {

// The file nests three levels deep; anything far deeper is not a usage log.
constexpr std::size_t maxNesting = 64;
// Ten thousand events take about 2 MB; a file past this cap is not ours to load into memory.
constexpr std::uintmax_t maxFileBytes = 256u << 20;
// Names tried when keeping an unreadable log aside, before giving up.
constexpr int maxAsideNames = 1000;

// A number that is not finite has no JSON form; nlohmann would write null, which no reader takes back,
// so one such pick would make the whole log unreadable. 0 keeps it readable (such a pick saves no time).
double writable(double value) {
    return std::isfinite(value) ? value : 0.0;
}

void writeEvent(JsonWriter& out, const UsageEvent& event) {
    out.beginObject();
    out.key("bundleID");
    out.string(event.bundleID);
    out.key("command");
    out.string(event.command);
    out.key("title");
    out.string(event.title);
    out.key("shortcut");
    out.string(event.shortcut);
    out.key("elapsed");
    out.number(writable(event.elapsed));
    out.key("at");
    out.number(writable(event.at.sinceReference()));
    out.endObject();
}

template <typename Strings>
std::string encodePayload(const std::vector<UsageEvent>& events, const Strings& learned) {
    JsonWriter out;
    std::size_t estimate = 32;
    for (const UsageEvent& event : events)
        estimate +=
            96 + event.bundleID.size() + event.command.size() + event.title.size() + event.shortcut.size();
    for (const std::string& identity : learned)
        estimate += 8 + identity.size();
    out.reserve(estimate);
    out.beginObject();
    out.key("events");
    out.beginArray();
    for (const UsageEvent& event : events)
        writeEvent(out, event);
    out.endArray();
    out.key("learned");
    out.beginArray();
    for (const std::string& identity : learned)
        out.string(identity);
    out.endArray();
    out.endObject();
    return out.take();
}

// Each read consumes one value and returns false when it is malformed or of the wrong type; one such
// value anywhere makes the whole file unreadable, so decoding stops at the first.
bool readString(JsonReader& in, std::string& out) {
    return in.peek() == JsonReader::Type::string && in.readString(out);
}

bool readNumber(JsonReader& in, double& out) {
    JsonReader::Number number;
    if (in.peek() != JsonReader::Type::number || !in.readNumber(number))
        return false;
    out = number.asDouble(); // integer or not; the reader refuses one beyond the range of a double
    return true;
}

bool readEvent(JsonReader& in, UsageEvent& event) {
    if (in.peek() != JsonReader::Type::object || !in.beginObject())
        return false;
    bool bundleID = false, command = false, title = false, shortcut = false, elapsed = false, at = false;
    std::string name;
    double seconds = 0;
    while (in.nextMember(name)) {
        bool ok = true;
        if (name == "bundleID") {
            ok = bundleID = readString(in, event.bundleID);
        } else if (name == "command") {
            ok = command = readString(in, event.command);
        } else if (name == "title") {
            ok = title = readString(in, event.title);
        } else if (name == "shortcut") {
            ok = shortcut = readString(in, event.shortcut);
        } else if (name == "elapsed") {
            ok = elapsed = readNumber(in, event.elapsed);
        } else if (name == "at") {
            ok = at = readNumber(in, seconds);
            event.at = Date(seconds);
        } else {
            ok = in.skipValue();
        }
        if (!ok)
            return false;
    }
    return !in.failed() && bundleID && command && title && shortcut && elapsed && at;
}

bool readEvents(JsonReader& in, std::vector<UsageEvent>& events) {
    events.clear();
    if (in.peek() != JsonReader::Type::array || !in.beginArray())
        return false;
    while (in.nextElement()) {
        if (!readEvent(in, events.emplace_back()))
            return false;
    }
    return !in.failed();
}

bool readStrings(JsonReader& in, std::vector<std::string>& strings) {
    strings.clear();
    if (in.peek() != JsonReader::Type::array || !in.beginArray())
        return false;
    while (in.nextElement()) {
        if (!readString(in, strings.emplace_back()))
            return false;
    }
    return !in.failed();
}

// The text in canonical composition, as UTF-8: comparing its bytes compares Unicode scalar values.
std::string canonical(std::string_view text) {
    if (Utf8::isAscii(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || nfc == nullptr)
        return std::string(text);
    const icu::UnicodeString composed = nfc->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size()))),
        status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    composed.toUTF8String(out);
    return out;
}

// "yyyyMMdd-HHmmss" in UTC.
std::string utcStamp(Date date) {
    const double unix = std::floor(date.unix());
    // Out-of-range clocks still give a name; the collision suffix keeps it unique.
    const std::time_t seconds =
        std::isfinite(unix) && std::abs(unix) < 1e15 ? static_cast<std::time_t>(unix) : 0;
    std::tm parts{};
    char buffer[32];
    if (::gmtime_r(&seconds, &parts) == nullptr ||
        std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &parts) == 0)
        return "0";
    return buffer;
}

} // namespace

std::string UsageStore::Payload::encode() const {
    return encodePayload(events, learned);
}

std::optional<UsageStore::Payload> UsageStore::Payload::decode(std::string_view bytes) {
    try {
        JsonReader in(bytes, maxNesting);
        if (in.peek() != JsonReader::Type::object || !in.beginObject())
            return std::nullopt;
        Payload payload;
        bool events = false, learned = false;
        std::string name;
        while (in.nextMember(name)) {
            bool ok = true;
            if (name == "events")
                ok = events = readEvents(in, payload.events);
            else if (name == "learned")
                ok = learned = readStrings(in, payload.learned);
            else
                ok = in.skipValue();
            if (!ok)
                return std::nullopt;
        }
        if (!in.finish() || !events || !learned)
            return std::nullopt;
        return payload;
    } catch (const std::exception&) {
        // Only allocation failure can reach here; a log that cannot be held is unreadable.
        return std::nullopt;
    }
}

std::string UsageStore::identity(std::string_view bundleID, std::string_view command) {
    std::string out;
    out.reserve(bundleID.size() + 1 + command.size());
    out += bundleID;
    out += '\x01';
    out += command;
    return out;
}

UsageStore::UsageStore(std::filesystem::path url, Clock clock)
    : url_(std::move(url)), clock_(std::move(clock)) {
    std::error_code error;
    if (!std::filesystem::exists(url_, error))
        return;
    std::optional<Payload> payload;
    const std::uintmax_t size = std::filesystem::file_size(url_, error);
    if (!error && size <= maxFileBytes) {
        if (const auto bytes = AtomicFile::read(url_, maxFileBytes))
            payload = Payload::decode(*bytes);
    }
    if (!payload) {
        // Start empty, but keep the old bytes from being overwritten by the first save.
        unreadableOnDisk_ = true;
        return;
    }
    events_ = std::move(payload->events);
    learned_.insert(std::make_move_iterator(payload->learned.begin()),
                    std::make_move_iterator(payload->learned.end()));
}

void UsageStore::record(UsageEvent event) {
    events_.push_back(std::move(event));
    dirty_ = true;
}

std::int64_t UsageStore::count(std::string_view bundleID, std::string_view command, Date since) const {
    std::int64_t total = 0;
    for (const UsageEvent& event : events_) {
        if (event.at >= since && event.command == command && event.bundleID == bundleID)
            ++total;
    }
    return total;
}

bool UsageStore::hasLearned(std::string_view bundleID, std::string_view command) const {
    return learned_.contains(identity(bundleID, command));
}

bool UsageStore::markLearned(std::string_view bundleID, std::string_view command) {
    if (!learned_.insert(identity(bundleID, command)).second)
        return false;
    dirty_ = true;
    return true;
}

double UsageStore::timeSaved(Date since) const {
    double total = 0;
    for (const UsageEvent& event : events_) {
        const double saved = event.elapsed - keystrokeCost;
        if (event.at >= since && saved >= 0) // a NaN pick saves nothing
            total += saved;
    }
    return total;
}

std::vector<UsageStore::Miss> UsageStore::topMisses(std::string_view bundleID, Date since,
                                                    std::int64_t limit) const {
    struct Group {
        Miss miss;
        bool learned = false;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string_view, std::size_t> groupOf;
    for (const UsageEvent& event : events_) {
        if (event.at < since || event.bundleID != bundleID)
            continue;
        const auto [it, added] = groupOf.try_emplace(event.command, groups.size());
        if (added)
            groups.push_back({{event.command, {}, {}, 0}, hasLearned(bundleID, event.command)});
        Group& group = groups[it->second];
        if (group.learned)
            continue;
        group.miss.title = event.title;
        group.miss.shortcut = event.shortcut;
        ++group.miss.count;
    }

    struct Ranked {
        std::string key; // the title in canonical form
        Miss miss;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(groups.size());
    for (Group& group : groups) {
        if (!group.learned)
            ranked.push_back({canonical(group.miss.title), std::move(group.miss)});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.miss.count != b.miss.count)
            return a.miss.count > b.miss.count;
        return a.key < b.key;
    });

    const std::size_t keep =
        std::min(ranked.size(), static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
    std::vector<Miss> misses;
    misses.reserve(keep);
    for (std::size_t i = 0; i < keep; ++i)
        misses.push_back(std::move(ranked[i].miss));
    return misses;
}

void UsageStore::prune() {
    const Date cutoff = clock_() - retention;
    const auto removed =
        std::erase_if(events_, [cutoff](const UsageEvent& event) { return event.at < cutoff; });
    if (removed > 0)
        dirty_ = true;
}

bool UsageStore::keepUnreadableAside() {
    const std::string stem = url_.filename().string() + ".unreadable-" + utcStamp(clock_());
    for (int n = 1; n <= maxAsideNames; ++n) {
        const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
        const std::filesystem::path aside = url_.parent_path() / name;
        // A hard link never replaces an existing name, unlike rename.
        if (::link(url_.c_str(), aside.c_str()) == 0) {
            ::unlink(url_.c_str()); // the write replaces it anyway if this fails
            unreadableOnDisk_ = false;
            Log::error("usage log unreadable, kept as " + name);
            return true;
        }
        if (errno == ENOENT) {
            unreadableOnDisk_ = false; // gone meanwhile: nothing left to keep
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    Log::error("could not save usage: cannot keep the unreadable usage log aside: " +
               std::string(std::strerror(errno)));
    return false;
}

bool UsageStore::save() {
    prune();
    if (!dirty_)
        return true;
    if (unreadableOnDisk_ && !keepUnreadableAside())
        return false;
    std::error_code error;
    if (url_.has_parent_path())
        std::filesystem::create_directories(url_.parent_path(), error);
    if (error) {
        Log::error("could not save usage: " + error.message());
        return false;
    }
    std::string bytes;
    try {
        bytes = encodePayload(events_, learned_); // the set is already in ascending order
    } catch (const std::exception& failure) {
        Log::error("could not save usage: " + std::string(failure.what()));
        return false;
    }
    if (const auto reason = AtomicFile::write(url_, bytes)) {
        Log::error("could not save usage: " + *reason);
        return false;
    }
    dirty_ = false;
    return true;
}

void UsageStore::reset() {
    events_.clear();
    learned_.clear();
    dirty_ = true;
    save();
}

} // namespace pellam

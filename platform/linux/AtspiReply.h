#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <systemd/sd-bus.h>

namespace pellam::platform::atspi {

// Readers of the reply shapes the backend asks for; absent when the reply has another shape. What an
// application hands over is bounded: a text longer than maxTextBytes (no name, key binding or object
// path is) counts as a reply of another shape, and a list yields at most its first maxListItems
// elements, or maxCacheItems for an application's cache, without the rest being looked at.
inline constexpr std::size_t maxTextBytes = 4096;
inline constexpr std::size_t maxListItems = 4096;
inline constexpr std::size_t maxCacheItems = 50000;

inline std::optional<std::string> boundedText(const char* text) {
    if (!text)
        return std::nullopt;
    const std::size_t length = strnlen(text, maxTextBytes + 1);
    if (length > maxTextBytes)
        return std::nullopt;
    return std::string(text, length);
}

inline std::optional<std::string> readString(sd_bus_message* m) {
    const char* text = nullptr;
    if (!m || sd_bus_message_read(m, "s", &text) < 0)
        return std::nullopt;
    return boundedText(text);
}

inline std::optional<std::string> readVariantString(sd_bus_message* m) {
    const char* text = nullptr;
    if (!m || sd_bus_message_read(m, "v", "s", &text) < 0)
        return std::nullopt;
    return boundedText(text);
}

inline std::optional<std::uint32_t> readUint(sd_bus_message* m) {
    std::uint32_t value = 0;
    if (!m || sd_bus_message_read(m, "u", &value) < 0)
        return std::nullopt;
    return value;
}

struct Reference {
    std::string busName;
    std::string path;
};

inline std::optional<Reference> readReference(sd_bus_message* m) {
    const char* name = nullptr;
    const char* path = nullptr;
    if (!m || sd_bus_message_read(m, "(so)", &name, &path) < 0)
        return std::nullopt;
    auto busName = boundedText(name);
    auto objectPath = boundedText(path);
    if (!busName || !objectPath)
        return std::nullopt;
    return Reference{std::move(*busName), std::move(*objectPath)};
}

inline std::optional<std::vector<Reference>> readReferences(sd_bus_message* m) {
    if (!m || sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(so)") < 0)
        return std::nullopt;
    std::vector<Reference> out;
    const char* name = nullptr;
    const char* path = nullptr;
    int r = 0;
    while (out.size() < maxListItems && (r = sd_bus_message_read(m, "(so)", &name, &path)) > 0) {
        auto busName = boundedText(name);
        auto objectPath = boundedText(path);
        if (!busName || !objectPath)
            return std::nullopt;
        out.push_back({std::move(*busName), std::move(*objectPath)});
    }
    // A list cut short is left where it stands: nothing else is read from the reply.
    if (r < 0 || (out.size() < maxListItems && sd_bus_message_exit_container(m) < 0))
        return std::nullopt;
    return out;
}

// A state set: 64 bits in 32-bit words.
inline std::optional<std::uint64_t> readStates(sd_bus_message* m) {
    const void* data = nullptr;
    size_t size = 0;
    if (!m || sd_bus_message_read_array(m, 'u', &data, &size) < 0)
        return std::nullopt;
    const auto* words = static_cast<const std::uint32_t*>(data);
    std::uint64_t states = 0;
    if (size >= 4)
        states |= words[0];
    if (size >= 8)
        states |= static_cast<std::uint64_t>(words[1]) << 32;
    return states;
}

// One accessible as an application's cache lists it (org.a11y.atspi.Cache GetItems).
struct CacheItem {
    std::string path;
    std::string parent;
    std::int32_t indexInParent = -1; // -1 when the toolkit does not know
    std::int32_t childCount = 0;
    std::string name;
    std::uint32_t role = 0;
    std::uint64_t states = 0;
};

// The items of a GetItems reply in the form the ATK bridge gives; absent for any other form (Qt lists
// none, in a form of its own). An item whose path is too long is left out, and one whose name is too
// long keeps an empty name, as an item without a readable title.
inline std::optional<std::vector<CacheItem>> readCacheItems(sd_bus_message* m) {
    constexpr std::string_view form = "a((so)(so)(so)iiassusau)";
    const char* signature = m ? sd_bus_message_get_signature(m, 1) : nullptr;
    if (!signature || form != signature ||
        sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)") < 0)
        return std::nullopt;
    std::vector<CacheItem> out;
    std::size_t seen = 0;
    int r = 0;
    while (seen++ < maxCacheItems &&
           (r = sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "(so)(so)(so)iiassusau")) > 0) {
        const char* path = nullptr;
        const char* parent = nullptr;
        const char* ignored = nullptr;
        const char* name = nullptr;
        CacheItem item;
        if (sd_bus_message_read(m, "(so)(so)(so)ii", &ignored, &path, &ignored, &ignored, &ignored, &parent,
                                &item.indexInParent, &item.childCount) < 0 ||
            sd_bus_message_skip(m, "as") < 0 || sd_bus_message_read(m, "su", &name, &item.role) < 0 ||
            sd_bus_message_skip(m, "s") < 0 || !path || !parent || !name)
            return std::nullopt;
        auto states = readStates(m);
        if (!states || sd_bus_message_exit_container(m) < 0)
            return std::nullopt;
        auto itemPath = boundedText(path);
        auto parentPath = boundedText(parent);
        if (!itemPath || !parentPath)
            continue;
        item.path = std::move(*itemPath);
        item.parent = std::move(*parentPath);
        item.name = boundedText(name).value_or("");
        item.states = *states;
        out.push_back(std::move(item));
    }
    if (r < 0 || (seen <= maxCacheItems && sd_bus_message_exit_container(m) < 0))
        return std::nullopt;
    return out;
}

struct Extents {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const {
        return width > 0 && height > 0 && px >= x && py >= y && px < x + width && py < y + height;
    }
};

inline std::optional<Extents> readExtents(sd_bus_message* m) {
    Extents e;
    if (!m || sd_bus_message_read(m, "(iiii)", &e.x, &e.y, &e.width, &e.height) < 0)
        return std::nullopt;
    return e;
}

} // namespace pellam::platform::atspi

#include "GSettingsValues.h"

#include <gio/gio.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace pellam::platform {

namespace {

constexpr const char* mediaKeysSchema = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
// More values in one key, or longer ones, than these are not ones a desktop writes.
constexpr std::size_t mostValues = 64;
constexpr std::size_t longestValue = 4096;
constexpr std::size_t longestPath = 1024;

struct SchemaFree {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct SchemaKeyFree {
    void operator()(GSettingsSchemaKey* key) const { g_settings_schema_key_unref(key); }
};
struct ObjectFree {
    void operator()(GSettings* settings) const { g_object_unref(settings); }
};
struct VariantFree {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Schema = std::unique_ptr<GSettingsSchema, SchemaFree>;
using Settings = std::unique_ptr<GSettings, ObjectFree>;

// The schema `id`, when it is installed and is fixed to a path of its own (or, with `relocatable`, has
// none and is given one by who opens it): GIO ends the program on settings opened the other way round.
Schema lookup(GSettingsSchemaSource* schemas, const char* id, bool relocatable) {
    if (schemas == nullptr) {
        return nullptr;
    }
    Schema schema(g_settings_schema_source_lookup(schemas, id, TRUE));
    if (!schema || (g_settings_schema_get_path(schema.get()) == nullptr) != relocatable) {
        return nullptr;
    }
    return schema;
}

// A path GIO takes for relocatable settings: "/a/b/", without empty parts.
bool isSettingsPath(std::string_view path) {
    return path.size() >= 2 && path.size() <= longestPath && path.starts_with('/') && path.ends_with('/') &&
           path.find("//") == std::string_view::npos;
}

// The strings `key` holds, when the schema has it as one string ("s") or a list of them ("as"); of a
// list, the first `most`.
std::optional<std::vector<std::string>> strings(GSettings* settings, GSettingsSchema* schema, const char* key,
                                                std::size_t most = mostValues) {
    if (!g_settings_schema_has_key(schema, key)) {
        return std::nullopt;
    }
    const std::unique_ptr<GSettingsSchemaKey, SchemaKeyFree> schemaKey(
        g_settings_schema_get_key(schema, key));
    const GVariantType* type = g_settings_schema_key_get_value_type(schemaKey.get());
    const bool one = g_variant_type_equal(type, G_VARIANT_TYPE_STRING);
    if (!one && !g_variant_type_equal(type, G_VARIANT_TYPE_STRING_ARRAY)) {
        return std::nullopt;
    }
    const std::unique_ptr<GVariant, VariantFree> value(g_settings_get_value(settings, key));
    std::vector<std::string> values;
    const auto add = [&values](GVariant* string) {
        gsize length = 0;
        const char* text = g_variant_get_string(string, &length);
        if (length <= longestValue) {
            values.emplace_back(text, length);
        }
    };
    if (one) {
        add(value.get());
        return values;
    }
    const gsize count = std::min<gsize>(g_variant_n_children(value.get()), most);
    for (gsize i = 0; i < count; ++i) {
        const std::unique_ptr<GVariant, VariantFree> child(g_variant_get_child_value(value.get(), i));
        add(child.get());
    }
    return values;
}

// Accelerators as GNOME writes them, without the empty and "disabled" ones that bind nothing.
std::vector<std::string> bound(std::vector<std::string> accelerators) {
    std::erase_if(accelerators, [](const std::string& accelerator) {
        return accelerator.empty() || accelerator == "disabled";
    });
    return accelerators;
}

} // namespace

void GSettingsValues::Free::operator()(_GSettingsSchemaSource* schemas) const {
    g_settings_schema_source_unref(schemas);
}

void GSettingsValues::Free::operator()(_GSettingsBackend* backend) const {
    g_object_unref(backend);
}

GSettingsValues::GSettingsValues(_GSettingsSchemaSource* schemas, _GSettingsBackend* backend) {
    if (schemas == nullptr) {
        schemas = g_settings_schema_source_get_default();
    }
    if (schemas != nullptr) {
        schemas_.reset(g_settings_schema_source_ref(schemas));
    }
    if (backend != nullptr) {
        backend_.reset(static_cast<GSettingsBackend*>(g_object_ref(backend)));
    }
}

std::unordered_map<std::string, std::vector<std::string>>
GSettingsValues::accelerators(const std::string& schema, const std::vector<std::string>& keys) const {
    std::unordered_map<std::string, std::vector<std::string>> found;
    const Schema fixed = lookup(schemas_.get(), schema.c_str(), false);
    if (!fixed) {
        return found;
    }
    const Settings settings(g_settings_new_full(fixed.get(), backend_.get(), nullptr));
    for (const auto& key : keys) {
        if (found.contains(key)) {
            continue;
        }
        if (auto values = strings(settings.get(), fixed.get(), key.c_str())) {
            found.emplace(key, bound(std::move(*values)));
        }
    }
    return found;
}

std::vector<GSettingsValues::Custom> GSettingsValues::customKeybindings(std::size_t limit) const {
    std::vector<Custom> customs;
    const Schema mediaKeys = lookup(schemas_.get(), mediaKeysSchema, false);
    const Schema custom = lookup(schemas_.get(), customSchema, true);
    if (!mediaKeys || !custom) {
        return customs;
    }
    const Settings list(g_settings_new_full(mediaKeys.get(), backend_.get(), nullptr));
    const auto paths = strings(list.get(), mediaKeys.get(), "custom-keybindings", limit);
    if (!paths) {
        return customs;
    }
    std::unordered_set<std::string> seen;
    for (const auto& path : *paths) {
        if (customs.size() >= limit) {
            break;
        }
        // GNOME Settings lists a path named twice once.
        if (!isSettingsPath(path) || !seen.insert(path).second) {
            continue;
        }
        const Settings settings(g_settings_new_full(custom.get(), backend_.get(), path.c_str()));
        const auto name = strings(settings.get(), custom.get(), "name");
        const auto command = strings(settings.get(), custom.get(), "command");
        const auto bindings = strings(settings.get(), custom.get(), "binding");
        if (!name || name->empty() || name->front().empty() || !command || command->empty() || !bindings) {
            continue;
        }
        customs.push_back({.name = name->front(), .command = command->front(), .bindings = bound(*bindings)});
    }
    return customs;
}

} // namespace pellam::platform

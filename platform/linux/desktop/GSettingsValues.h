#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct _GSettingsSchemaSource;
struct _GSettingsBackend;

namespace pellam::platform {

// The keyboard bindings GNOME keeps in its settings (GSettings, through GIO), read without ever asking
// for a schema or key that is not installed, which GIO answers by ending the program. Each read opens
// settings objects of its own and watches nothing, so reads may come from any thread.
class GSettingsValues {
public:
    // A custom shortcut of GNOME Settings: a command the settings daemon runs on a key.
    struct Custom {
        bool operator==(const Custom&) const = default;
        std::string name;
        std::string command;
        std::vector<std::string> bindings;
    };

    // The schemas of `schemas` (null: those installed for the session, GIO's default) with the values in
    // `backend` (null: the session's settings store); both are held by a reference of its own.
    explicit GSettingsValues(_GSettingsSchemaSource* schemas = nullptr, _GSettingsBackend* backend = nullptr);

    // The accelerators each of `keys` of `schema` holds ("<Super>Home"), as a list (type "as") or one
    // (type "s"); an empty or "disabled" one is left out, so a key bound to nothing gives an empty list.
    // Keys that are not in the schema, or of another type, and every key of a schema that is not
    // installed, are not in the answer.
    std::unordered_map<std::string, std::vector<std::string>>
    accelerators(const std::string& schema, const std::vector<std::string>& keys) const;
    // The custom shortcuts, in the order GNOME Settings lists them; at most `limit`.
    std::vector<Custom> customKeybindings(std::size_t limit = 1024) const;

private:
    struct Free {
        void operator()(_GSettingsSchemaSource* schemas) const;
        void operator()(_GSettingsBackend* backend) const;
    };

    std::unique_ptr<_GSettingsSchemaSource, Free> schemas_;
    std::unique_ptr<_GSettingsBackend, Free> backend_;
};

} // namespace pellam::platform

#pragma once

// The GNOME readers' tests' settings: the fixture schemas, compiled into a folder of their own, and an
// in-memory settings store, so that neither the installed schemas nor the user's settings take part.

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/desktop/GSettingsValues.h"

namespace pellam::platform::testing {

inline const std::filesystem::path gnomeFixtures = std::filesystem::path(PELLAM_DESKTOP_FIXTURES) / "gnome";

// A folder of its own under the temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        static std::atomic<int> made = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("pellam-gnome-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs a tool of the build's (glib-compile-schemas, msgfmt); false when it is missing or fails.
inline bool run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    gint status = 0;
    return g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                        nullptr, &status, nullptr) &&
           g_spawn_check_wait_status(status, nullptr);
}

class GnomeTestSettings {
public:
    GnomeTestSettings() {
        ok_ = run({"glib-compile-schemas", "--strict", "--targetdir=" + folder_.path().string(),
                   gnomeFixtures.string()});
        if (ok_) {
            schemas_.reset(
                g_settings_schema_source_new_from_directory(folder_.path().c_str(), nullptr, FALSE, nullptr));
        }
        ok_ = ok_ && schemas_;
    }

    // False when the schemas could not be compiled.
    bool ok() const { return ok_; }
    GSettingsSchemaSource* schemas() const { return schemas_.get(); }
    GSettingsBackend* backend() const { return backend_.get(); }
    GSettingsValues values() const { return GSettingsValues(schemas(), backend()); }

    // The settings of `schema` in the store, at `path` for a relocatable one.
    std::unique_ptr<GSettings, void (*)(gpointer)> settings(const char* schema,
                                                            const char* path = nullptr) const {
        std::unique_ptr<GSettingsSchema, void (*)(GSettingsSchema*)> found(
            g_settings_schema_source_lookup(schemas(), schema, FALSE), g_settings_schema_unref);
        return {g_settings_new_full(found.get(), backend(), path), g_object_unref};
    }
    void setStrings(const char* schema, const char* key, const std::vector<std::string>& values,
                    const char* path = nullptr) const {
        std::vector<const char*> strings;
        for (const auto& value : values) {
            strings.push_back(value.c_str());
        }
        strings.push_back(nullptr);
        g_settings_set_strv(settings(schema, path).get(), key, strings.data());
    }
    void setString(const char* schema, const char* key, const char* value, const char* path = nullptr) const {
        g_settings_set_string(settings(schema, path).get(), key, value);
    }

private:
    ScratchFolder folder_;
    bool ok_ = false;
    std::unique_ptr<GSettingsSchemaSource, void (*)(GSettingsSchemaSource*)> schemas_{
        nullptr, g_settings_schema_source_unref};
    std::unique_ptr<GSettingsBackend, void (*)(gpointer)> backend_{g_memory_settings_backend_new(),
                                                                   g_object_unref};
};

} // namespace pellam::platform::testing

#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _GResource;

namespace pellam::platform {

// A compiled GLib resource bundle (the data glib-compile-resources makes, which programs carry in an ELF
// section), read through GIO's own resource reader.
class GResourceBundle {
public:
    // Absent when the bytes are not a bundle GIO accepts.
    static std::optional<GResourceBundle> fromData(const std::string& bytes);

    // Every file in the bundle, by its full path ("/org/gnome/TextEditor/ui/help-overlay.ui").
    std::vector<std::string> files() const;
    // A file's bytes, uncompressed; absent when it is not there or larger than `limit`.
    std::optional<std::string> file(const std::string& path, std::size_t limit) const;

private:
    struct Free {
        void operator()(_GResource* resource) const;
    };
    explicit GResourceBundle(_GResource* resource) : resource_(resource) {}

    std::unique_ptr<_GResource, Free> resource_;
};

} // namespace pellam::platform

#include "GResourceBundle.h"

#include <gio/gio.h>

namespace pellam::platform {

namespace {

struct BytesFree {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct StrvFree {
    void operator()(char** strings) const { g_strfreev(strings); }
};

void collect(GResource* resource, const std::string& folder, std::vector<std::string>& into, int depth) {
    // Bundles nest a handful of folders; a deeper one is not worth following.
    if (depth > 32) {
        return;
    }
    const std::unique_ptr<char*, StrvFree> children(
        g_resource_enumerate_children(resource, folder.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    if (!children) {
        return;
    }
    for (char** child = children.get(); *child != nullptr; ++child) {
        const std::string path = folder + *child;
        if (path.ends_with('/')) {
            collect(resource, path, into, depth + 1);
        } else {
            into.push_back(path);
        }
    }
}

} // namespace

void GResourceBundle::Free::operator()(_GResource* resource) const {
    g_resource_unref(resource);
}

std::optional<GResourceBundle> GResourceBundle::fromData(const std::string& bytes) {
    const std::unique_ptr<GBytes, BytesFree> data(g_bytes_new(bytes.data(), bytes.size()));
    GError* error = nullptr;
    GResource* resource = g_resource_new_from_data(data.get(), &error);
    if (resource == nullptr) {
        g_clear_error(&error);
        return std::nullopt;
    }
    return GResourceBundle(resource);
}

std::vector<std::string> GResourceBundle::files() const {
    std::vector<std::string> paths;
    collect(resource_.get(), "/", paths, 0);
    return paths;
}

std::optional<std::string> GResourceBundle::file(const std::string& path, std::size_t limit) const {
    gsize size = 0;
    if (!g_resource_get_info(resource_.get(), path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &size, nullptr,
                             nullptr) ||
        size > limit) {
        return std::nullopt;
    }
    const std::unique_ptr<GBytes, BytesFree> data(
        g_resource_lookup_data(resource_.get(), path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    if (!data) {
        return std::nullopt;
    }
    gsize length = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(data.get(), &length));
    if (length > limit) {
        return std::nullopt;
    }
    return std::string(bytes, length);
}

} // namespace pellam::platform

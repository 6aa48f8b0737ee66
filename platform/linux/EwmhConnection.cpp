#include "EwmhConnection.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace pellam::platform {
namespace {

// Frees an xcb reply at the end of scope.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

std::vector<std::uint32_t> valuesOf(const xcb_get_property_reply_t* reply, std::uint32_t type) {
    if (reply == nullptr || reply->type != type || reply->format != 32) {
        return {};
    }
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    return {data, data + xcb_get_property_value_length(reply) / 4};
}

// A text property up to its first NUL; empty when the window has none or it is not text.
std::string textOf(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 8) {
        return {};
    }
    const std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    return text.substr(0, text.find('\0'));
}

} // namespace

void EwmhConnection::Disconnect::operator()(xcb_connection_t* connection) const {
    xcb_disconnect(connection);
}

std::unique_ptr<EwmhConnection> EwmhConnection::open(const std::string& displayName) {
    int screenNumber = 0;
    std::unique_ptr<EwmhConnection> out(new EwmhConnection);
    // xcb_connect never returns null; a failed connection reports its error instead.
    out->connection_.reset(xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber));
    auto* connection = out->connection_.get();
    if (xcb_connection_has_error(connection)) {
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return nullptr;
    }
    out->root_ = screens.data->root;

    constexpr std::array<const char*, 8> names{"_NET_ACTIVE_WINDOW",         "_NET_WM_PID",
                                               "_NET_CLIENT_LIST",           "_NET_WM_WINDOW_TYPE",
                                               "_NET_WM_WINDOW_TYPE_NORMAL", "_GTK_APPLICATION_ID",
                                               "_KDE_NET_WM_DESKTOP_FILE",   "_NET_FRAME_EXTENTS"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    }
    std::array<std::uint32_t*, names.size()> atoms{&out->activeWindow_,     &out->wmPid_,
                                                   &out->clientList_,       &out->windowType_,
                                                   &out->windowTypeNormal_, &out->gtkApplicationID_,
                                                   &out->kdeDesktopFile_,   &out->frameExtents_};
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto reply = own(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        if (!reply) {
            return nullptr;
        }
        *atoms[i] = reply->atom;
    }
    return out;
}

EwmhConnection::~EwmhConnection() = default;

bool EwmhConnection::broken() const {
    return xcb_connection_has_error(connection_.get()) != 0;
}

int EwmhConnection::fileDescriptor() const {
    return xcb_get_file_descriptor(connection_.get());
}

std::optional<std::uint32_t> EwmhConnection::activeWindow() {
    const auto values = cardinals(root_, activeWindow_, XCB_ATOM_WINDOW);
    if (values.empty() || values.front() == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return values.front();
}

std::optional<std::int32_t> EwmhConnection::pid(std::uint32_t window) {
    const auto values = cardinals(window, wmPid_, XCB_ATOM_CARDINAL);
    if (values.empty() || values.front() == 0) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(values.front());
}

std::optional<WindowFrame> EwmhConnection::frame(std::uint32_t window) {
    auto* connection = connection_.get();
    const auto geometryCookie = xcb_get_geometry(connection, window);
    // The window manager reparents its windows: their own position is within the decoration.
    const auto placeCookie = xcb_translate_coordinates(connection, window, root_, 0, 0);
    const auto extentsCookie =
        xcb_get_property(connection, 0, window, frameExtents_, XCB_ATOM_CARDINAL, 0, 4);
    auto geometry = own(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    auto place = own(xcb_translate_coordinates_reply(connection, placeCookie, nullptr));
    auto extentsReply = own(xcb_get_property_reply(connection, extentsCookie, nullptr));
    if (!geometry || !place || geometry->width == 0 || geometry->height == 0) {
        return std::nullopt;
    }
    WindowFrame out{double(place->dst_x), double(place->dst_y), double(geometry->width),
                    double(geometry->height)};
    // Left, right, top, bottom; a window manager that sets none draws none, or keeps it to itself.
    if (const auto extents = valuesOf(extentsReply.get(), XCB_ATOM_CARDINAL); extents.size() == 4) {
        out.x -= extents[0];
        out.y -= extents[2];
        out.width += extents[0] + extents[1];
        out.height += extents[2] + extents[3];
    }
    return out;
}

std::vector<EwmhConnection::ClientWindow> EwmhConnection::clientWindows() {
    auto* connection = connection_.get();
    const auto windows = cardinals(root_, clientList_, XCB_ATOM_WINDOW);

    // All requests first, then the replies: one round trip for the whole list.
    struct Pending {
        xcb_get_property_cookie_t pid, type, wmClass, applicationID, desktopFile;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (auto window : windows) {
        // The ids are UTF8_STRING; any type is taken, so a program that writes STRING is read as well.
        pending.push_back(
            {xcb_get_property(connection, 0, window, wmPid_, XCB_ATOM_CARDINAL, 0, 1),
             xcb_get_property(connection, 0, window, windowType_, XCB_ATOM_ATOM, 0, 32),
             xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
             xcb_get_property(connection, 0, window, gtkApplicationID_, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
             xcb_get_property(connection, 0, window, kdeDesktopFile_, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
             xcb_get_window_attributes(connection, window)});
    }

    std::vector<ClientWindow> out;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        ClientWindow client;
        client.window = windows[i];
        auto pidReply = own(xcb_get_property_reply(connection, pending[i].pid, nullptr));
        if (const auto pid = valuesOf(pidReply.get(), XCB_ATOM_CARDINAL); !pid.empty()) {
            client.pid = static_cast<std::int32_t>(pid.front());
        }
        auto typeReply = own(xcb_get_property_reply(connection, pending[i].type, nullptr));
        const auto types = valuesOf(typeReply.get(), XCB_ATOM_ATOM);
        // A window without a type is a normal one; otherwise the first type it names counts.
        client.normal = types.empty() || types.front() == windowTypeNormal_;
        auto classReply = own(xcb_get_property_reply(connection, pending[i].wmClass, nullptr));
        if (classReply && classReply->format == 8) {
            const auto* text = static_cast<const char*>(xcb_get_property_value(classReply.get()));
            const std::string both(text,
                                   static_cast<std::size_t>(xcb_get_property_value_length(classReply.get())));
            const auto nul = both.find('\0');
            client.instance = both.substr(0, nul);
            if (nul != std::string::npos) {
                client.windowClass = both.substr(nul + 1);
                client.windowClass = client.windowClass.substr(0, client.windowClass.find('\0'));
            }
        }
        client.applicationID =
            textOf(own(xcb_get_property_reply(connection, pending[i].applicationID, nullptr)).get());
        client.desktopFile =
            textOf(own(xcb_get_property_reply(connection, pending[i].desktopFile, nullptr)).get());
        auto attributes = own(xcb_get_window_attributes_reply(connection, pending[i].attributes, nullptr));
        client.mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (pidReply || attributes) {
            out.push_back(std::move(client));
        }
    }
    return out;
}

void EwmhConnection::watchRoot() {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_.get());
}

std::vector<std::uint32_t> EwmhConnection::cardinals(std::uint32_t window, std::uint32_t property,
                                                     std::uint32_t type) {
    auto* connection = connection_.get();
    auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 4096);
    auto reply = own(xcb_get_property_reply(connection, cookie, nullptr));
    return valuesOf(reply.get(), type);
}

} // namespace pellam::platform

#include "EwmhWorkspace.h"

#include "EwmhConnection.h"
#include "ProcessInfo.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pellam::platform {
namespace {

// The managed windows bottom to top, as the window manager stacks them; empty when it does not say.
std::vector<std::uint32_t> stackingOrder(EwmhConnection& x) {
    auto* connection = x.raw();
    constexpr std::string_view name = "_NET_CLIENT_LIST_STACKING";
    // Looked up only if it exists, so asking never creates it.
    const auto atomCookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data());
    auto* atom = xcb_intern_atom_reply(connection, atomCookie, nullptr);
    xcb_atom_t stacking = XCB_ATOM_NONE;
    if (atom != nullptr) {
        stacking = atom->atom;
    }
    std::free(atom);
    if (stacking == XCB_ATOM_NONE) {
        return {};
    }
    const auto cookie = xcb_get_property(connection, 0, x.root(), stacking, XCB_ATOM_WINDOW, 0, 4096);
    auto* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<std::uint32_t> windows;
    if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        windows.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return windows;
}

// What the windows of one process tell of its application. The first window with a WM_CLASS gives the
// class; the desktop ids come from any window, since GTK puts its id on application windows only, not on
// dialogs.
DesktopEntries::Identity identityOf(const std::vector<EwmhConnection::ClientWindow>& windows,
                                    std::int32_t pid) {
    DesktopEntries::Identity identity;
    for (const auto& window : windows) {
        if (window.pid != pid) {
            continue;
        }
        if (identity.windowClass.empty() && identity.windowInstance.empty()) {
            identity.windowClass = window.windowClass;
            identity.windowInstance = window.instance;
        }
        for (const auto* id : {&window.applicationID, &window.desktopFile}) {
            auto& ids = identity.desktopIDs;
            if (!id->empty() && std::find(ids.begin(), ids.end(), *id) == ids.end()) {
                ids.push_back(*id);
            }
        }
    }
    return identity;
}

// True when the process has a normal window on screen.
bool showsWindow(const std::vector<EwmhConnection::ClientWindow>& windows, std::int32_t pid) {
    return std::any_of(windows.begin(), windows.end(), [&](const auto& window) {
        return window.pid == pid && window.normal && window.mapped;
    });
}

// Keeps a connection of its own that watches the root window's _NET_ACTIVE_WINDOW and calls the handler
// when the process behind the active window changes.
class ActivationObservation : public Workspace::Observation {
public:
    ActivationObservation(std::unique_ptr<EwmhConnection> connection, Workspace::ActivationHandler handler)
        : connection_(std::move(connection)), handler_(std::move(handler)) {
        connection_->watchRoot();
        if (const auto window = connection_->activeWindow()) {
            lastPid_ = connection_->pid(*window).value_or(0);
        }
        notifier_ = new QSocketNotifier(connection_->fileDescriptor(), QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { readEvents(); });
    }
    ~ActivationObservation() override {
        // The handler may end the observation inside the notifier's signal; then it is deleted later.
        notifier_->setEnabled(false);
        if (reading_) {
            notifier_->deleteLater();
        } else {
            delete notifier_;
        }
    }
    ActivationObservation(const ActivationObservation&) = delete;
    ActivationObservation& operator=(const ActivationObservation&) = delete;

private:
    void readEvents() {
        reading_ = true;
        std::vector<std::int32_t> activated;
        // Reading the pid may queue further events without waking the notifier: drain until quiet.
        while (drainActiveWindowChanges()) {
            // No active window: the desktop itself has the focus (its background, or nothing at all).
            const auto window = connection_->activeWindow();
            const auto pid = window ? connection_->pid(*window).value_or(0) : Workspace::desktopInFront;
            if (pid != 0 && pid != lastPid_) {
                lastPid_ = pid;
                activated.push_back(pid);
            }
        }
        if (connection_->broken()) {
            notifier_->setEnabled(false);
        }
        // The handler may end this observation; it runs from a copy, and members are touched afterwards
        // only while the observation lives.
        const auto handler = handler_;
        const std::weak_ptr<bool> alive = alive_;
        for (const auto pid : activated) {
            handler(pid);
        }
        if (alive.lock()) {
            reading_ = false;
        }
    }

    // True when the queued events include a change of the active window.
    bool drainActiveWindowChanges() {
        bool changed = false;
        while (auto* event = xcb_poll_for_event(connection_->raw())) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->atom ==
                    connection_->activeWindowAtom()) {
                changed = true;
            }
            std::free(event);
        }
        return changed && !connection_->broken();
    }

    std::unique_ptr<EwmhConnection> connection_;
    Workspace::ActivationHandler handler_;
    QSocketNotifier* notifier_ = nullptr;
    std::int32_t lastPid_ = 0;
    bool reading_ = false; // inside the notifier's signal
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

EwmhWorkspace::EwmhWorkspace(std::string displayName, DesktopEntries entries)
    : displayName_(std::move(displayName)), entries_(std::move(entries)) {}

EwmhWorkspace::~EwmhWorkspace() = default;

std::optional<RunningApplication> EwmhWorkspace::frontmostApplication() {
    auto* x = connection();
    if (x == nullptr) {
        return std::nullopt;
    }
    const auto window = x->activeWindow();
    const auto pid = window ? x->pid(*window) : std::nullopt;
    return pid ? application(*pid) : std::nullopt;
}

std::vector<RunningApplication> EwmhWorkspace::runningApplications() {
    auto* x = connection();
    if (x == nullptr) {
        return {};
    }
    const auto windows = x->clientWindows();
    std::vector<RunningApplication> out;
    for (const auto& window : windows) {
        if (window.pid <= 0 ||
            std::any_of(out.begin(), out.end(), [&](auto& app) { return app.pid == window.pid; })) {
            continue;
        }
        out.push_back(
            describe(window.pid, identityOf(windows, window.pid), showsWindow(windows, window.pid)));
    }
    return out;
}

std::optional<RunningApplication> EwmhWorkspace::application(std::int32_t pid) {
    if (!ProcessInfo::exists(pid)) {
        return std::nullopt;
    }
    auto* x = connection();
    const auto windows = x != nullptr ? x->clientWindows() : std::vector<EwmhConnection::ClientWindow>{};
    return describe(pid, identityOf(windows, pid), showsWindow(windows, pid));
}

std::optional<WindowFrame> EwmhWorkspace::frontmostWindowFrame() {
    auto* x = connection();
    const auto window = x != nullptr ? x->activeWindow() : std::nullopt;
    return window ? x->frame(*window) : std::nullopt;
}

bool EwmhWorkspace::activate(std::int32_t pid) {
    auto* x = connection();
    if (x == nullptr || pid <= 0) {
        return false;
    }
    const auto clients = x->clientWindows();
    const auto shown = [&](std::uint32_t window) {
        return std::any_of(clients.begin(), clients.end(), [&](const auto& client) {
            return client.window == window && client.pid == pid && client.normal && client.mapped;
        });
    };
    // Without a stacking order the newest window counts as the topmost.
    auto order = stackingOrder(*x);
    if (order.empty()) {
        for (const auto& client : clients) {
            order.push_back(client.window);
        }
    }
    const auto topmost = std::find_if(order.rbegin(), order.rend(), shown);
    if (topmost == order.rend()) {
        return false;
    }

    // Source indication 2: a pager acts for the user, so the window manager does not refuse it as
    // focus stealing.
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = *topmost;
    message.type = x->activeWindowAtom();
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = XCB_WINDOW_NONE; // a pager has no active window of its own
    xcb_send_event(x->raw(), 0, x->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    return xcb_flush(x->raw()) > 0 && !x->broken();
}

std::unique_ptr<Workspace::Observation> EwmhWorkspace::observeActivations(ActivationHandler handler) {
    auto own = EwmhConnection::open(displayName_);
    if (!own) {
        return nullptr;
    }
    return std::make_unique<ActivationObservation>(std::move(own), std::move(handler));
}

EwmhConnection* EwmhWorkspace::connection() {
    if (!connection_ || connection_->broken()) {
        connection_ = EwmhConnection::open(displayName_);
    }
    return connection_.get();
}

RunningApplication EwmhWorkspace::describe(std::int32_t pid, DesktopEntries::Identity identity,
                                           bool regular) {
    const std::string windowClass = identity.windowClass;
    return entries_.describe(pid, std::move(identity), windowClass, regular);
}

} // namespace pellam::platform

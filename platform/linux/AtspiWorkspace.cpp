#include "AtspiWorkspace.h"

#include "AtspiCalls.h"
#include "AtspiReply.h"
#include "AtspiRoles.h"
#include "DesktopSession.h"
#include "EwmhConnection.h"
#include "ProcessInfo.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <systemd/sd-bus.h>
#include <xcb/xcb.h>

namespace pellam::platform {

namespace {

constexpr const char* daemonService = "org.freedesktop.DBus";
constexpr const char* daemonPath = "/org/freedesktop/DBus";
constexpr const char* registryService = "org.a11y.atspi.Registry";
constexpr int reconnectMs = 1000;
// Finding the bus and talking to its daemons.
constexpr std::uint64_t lookupUsec = 2'000'000;
// An application that does not answer within this is left out, so a hung one costs little.
constexpr std::uint64_t askUsec = 300'000;
// Long enough for the listener to find the bus and look for the active frame once.
constexpr auto settleWait = std::chrono::seconds(3);
// How long nothing in front is taken at its word before the frames are asked.
constexpr auto lookAgainAfter = std::chrono::milliseconds(1000);
constexpr auto never = std::chrono::steady_clock::time_point::max();
constexpr std::size_t rememberedPids = 256; // bus names are never reused; applications come and go

constexpr std::uint32_t roleAlert = 2;
constexpr std::uint32_t roleDialog = 16;
constexpr std::uint32_t roleWindow = 69;

// XWayland's display, in a Wayland session that has one; an X11 desktop's window manager is not asked.
std::unique_ptr<EwmhConnection> openXWayland() {
    if (DesktopSession::kind() != DesktopSession::Kind::wayland || std::getenv("DISPLAY") == nullptr) {
        return nullptr;
    }
    return EwmhConnection::open({});
}

bool isWindowRole(std::uint32_t role) {
    return role == atspi::roleFrame || role == roleDialog || role == roleWindow || role == roleAlert;
}

// Our own toolkit bridge answers on the Qt main thread: a call to it from there would wait out its timeout.
bool mayAskOwnProcess() {
    const auto* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() != app->thread();
}

AtspiCalls::Arguments nameArgument(const std::string& name) {
    return [name](sd_bus_message* m) { return sd_bus_message_append(m, "s", name.c_str()); };
}

std::uint64_t monotonicUsec() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

} // namespace

// One observation's way back to the thread that registered it.
struct AtspiWorkspace::Subscriber {
    std::mutex mutex;
    QObject* context = nullptr; // lives on the registering thread; null once the observation ended
    std::int32_t lastPid = 0;   // the last pid announced (under the workspace's mutex)
    ActivationHandler handler;  // registering thread only
    bool delivering = false;    // registering thread only: inside the handler

    // Registering thread.
    void deliver(std::int32_t pid) {
        {
            std::lock_guard lock(mutex);
            if (context == nullptr) {
                return;
            }
        }
        delivering = true;
        handler(pid);
        delivering = false;
    }
};

// Keeps a subscriber's handler called until it is destroyed.
class AtspiWorkspace::SubscriberObservation : public Workspace::Observation {
public:
    explicit SubscriberObservation(std::shared_ptr<Subscriber> subscriber)
        : subscriber_(std::move(subscriber)) {}
    ~SubscriberObservation() override;
    SubscriberObservation(const SubscriberObservation&) = delete;
    SubscriberObservation& operator=(const SubscriberObservation&) = delete;

private:
    std::shared_ptr<Subscriber> subscriber_;
};

AtspiWorkspace::AtspiWorkspace(DesktopEntries entries)
    : entries_(std::move(entries)), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      thread_([this] { run(); }) {}

AtspiWorkspace::~AtspiWorkspace() {
    stop_ = true;
    const std::uint64_t one = 1;
    if (wake_ >= 0 && write(wake_, &one, sizeof one) < 0) {
        // A full counter still wakes the thread; nothing else can fail here.
    }
    thread_.join();
    if (wake_ >= 0) {
        close(wake_);
    }
}

std::optional<RunningApplication> AtspiWorkspace::frontmostApplication() {
    awaitSettled();
    std::int32_t pid = 0;
    {
        std::lock_guard lock(mutex_);
        if (front_) {
            pid = front_->pid;
        }
    }
    return pid > 0 ? application(pid) : std::nullopt;
}

std::vector<RunningApplication> AtspiWorkspace::runningApplications() {
    const auto processes = survey(std::nullopt);
    if (!processes) {
        return {};
    }
    std::vector<RunningApplication> out;
    for (const auto& [pid, registered] : *processes) {
        if (registered.hasWindow && ProcessInfo::exists(pid)) {
            out.push_back(describe(pid, registered));
        }
    }
    return out;
}

std::optional<RunningApplication> AtspiWorkspace::application(std::int32_t pid) {
    if (pid <= 0 || !ProcessInfo::exists(pid)) {
        return std::nullopt;
    }
    const auto processes = survey(pid);
    Registered registered;
    if (processes && !processes->empty()) {
        registered = processes->front().second;
    }
    return describe(pid, registered);
}

bool AtspiWorkspace::activate(std::int32_t) {
    // Wayland leaves raising a window to the compositor and the user; no client may do it for another.
    return false;
}

std::unique_ptr<Workspace::Observation> AtspiWorkspace::observeActivations(ActivationHandler handler) {
    awaitSettled();
    if (!listening_) {
        return nullptr;
    }
    auto subscriber = std::make_shared<Subscriber>();
    subscriber->context = new QObject();
    subscriber->handler = std::move(handler);
    {
        std::lock_guard lock(mutex_);
        subscriber->lastPid = front_ ? front_->pid : 0;
        subscribers_.push_back(subscriber);
    }
    return std::make_unique<SubscriberObservation>(std::move(subscriber));
}

AtspiWorkspace::SubscriberObservation::~SubscriberObservation() {
    QObject* context = nullptr;
    {
        std::lock_guard lock(subscriber_->mutex);
        std::swap(context, subscriber_->context);
    }
    // The handler may end the observation while it runs inside the context's event; then the context
    // goes later. Calls already queued for it find the subscriber ended.
    if (subscriber_->delivering) {
        context->deleteLater();
    } else {
        delete context;
    }
}

void AtspiWorkspace::awaitSettled() {
    std::unique_lock lock(mutex_);
    settledChanged_.wait_for(lock, settleWait, [this] { return settled_; });
}

std::optional<std::vector<std::pair<std::int32_t, AtspiWorkspace::Registered>>>
AtspiWorkspace::survey(std::optional<std::int32_t> only) {
    auto lease = pool_.acquire(lookupUsec);
    if (!lease) {
        return std::nullopt;
    }
    AtspiCalls calls(lease->get(), askUsec);
    std::optional<std::vector<atspi::Reference>> apps;
    calls.add(registryService, atspi::rootPath, atspi::accessibleInterface, "GetChildren", nullptr,
              [&](sd_bus_message* reply, int) { apps = atspi::readReferences(reply); });
    calls.run();
    if (!apps) {
        return std::nullopt;
    }

    struct App {
        std::int32_t pid = 0;
        std::string name;
        bool hasWindow = false;
        bool regular = false;
    };
    // One per registered application; the reply handlers hold on to their entries.
    std::vector<App> found(apps->size());
    const bool askOwn = mayAskOwnProcess();
    const auto own = static_cast<std::int32_t>(getpid());
    for (std::size_t i = 0; i < apps->size(); ++i) {
        const auto& ref = (*apps)[i];
        App& app = found[i];
        calls.add(
            daemonService, daemonPath, daemonService, "GetConnectionUnixProcessID", nameArgument(ref.busName),
            [&calls, &app, &ref, only, askOwn, own](sd_bus_message* reply, int) {
                const auto pid = atspi::readUint(reply);
                if (!pid || *pid == 0 || (only && static_cast<std::int32_t>(*pid) != *only)) {
                    return;
                }
                app.pid = static_cast<std::int32_t>(*pid);
                if (app.pid == own && !askOwn) {
                    return;
                }
                calls.add(ref.busName, ref.path, atspi::propertiesInterface, "Get",
                          AtspiCalls::property(atspi::accessibleInterface, "Name"),
                          [&app](sd_bus_message* reply, int) {
                              app.name = atspi::readVariantString(reply).value_or("");
                          });
                calls.add(ref.busName, ref.path, atspi::accessibleInterface, "GetChildren", nullptr,
                          [&calls, &app, &ref](sd_bus_message* reply, int) {
                              const auto windows = atspi::readReferences(reply);
                              if (!windows) {
                                  return;
                              }
                              for (const auto& window : *windows) {
                                  // A window counts once both its role and its states are in.
                                  struct Seen {
                                      std::optional<std::uint32_t> role;
                                      std::optional<std::uint64_t> states;
                                  };
                                  auto seen = std::make_shared<Seen>();
                                  const auto judge = [&app, seen] {
                                      if (!seen->role || !seen->states || !isWindowRole(*seen->role)) {
                                          return;
                                      }
                                      app.hasWindow = true;
                                      // A frame on screen: a normal window, mapped.
                                      app.regular = app.regular ||
                                                    (*seen->role == atspi::roleFrame &&
                                                     atspi::hasState(*seen->states, atspi::stateShowing) &&
                                                     atspi::hasState(*seen->states, atspi::stateVisible));
                                  };
                                  calls.add(ref.busName, window.path, atspi::accessibleInterface, "GetRole",
                                            nullptr, [seen, judge](sd_bus_message* reply, int) {
                                                seen->role = atspi::readUint(reply);
                                                judge();
                                            });
                                  calls.add(ref.busName, window.path, atspi::accessibleInterface, "GetState",
                                            nullptr, [seen, judge](sd_bus_message* reply, int) {
                                                seen->states = atspi::readStates(reply);
                                                judge();
                                            });
                              }
                          });
            });
    }
    calls.run();

    // A process may hold more than one connection to the bus.
    std::vector<std::pair<std::int32_t, Registered>> out;
    for (const App& app : found) {
        if (app.pid <= 0) {
            continue;
        }
        auto it =
            std::find_if(out.begin(), out.end(), [&](const auto& entry) { return entry.first == app.pid; });
        if (it == out.end()) {
            out.emplace_back(app.pid, Registered{});
            it = std::prev(out.end());
        }
        Registered& registered = it->second;
        if (!app.name.empty() &&
            std::find(registered.names.begin(), registered.names.end(), app.name) == registered.names.end()) {
            registered.names.push_back(app.name);
        }
        registered.hasWindow = registered.hasWindow || app.hasWindow;
        registered.regular = registered.regular || app.regular;
    }
    return out;
}

RunningApplication AtspiWorkspace::describe(std::int32_t pid, const Registered& registered) {
    // The accessible name is the program name the toolkit was given: GTK's prgname, which it also puts
    // in WM_CLASS, or Qt's application name. It stands for the desktop id and the window's instance.
    DesktopEntries::Identity identity;
    identity.desktopIDs = registered.names;
    if (!registered.names.empty()) {
        identity.windowInstance = registered.names.front();
    }
    std::string fallbackID = identity.windowInstance;
    bool regular = registered.regular;
    std::lock_guard lock(entriesMutex_);
    // A program off the bus may have an X11 window, which says what it is as under an X11 desktop.
    if (registered.names.empty() && (xwaylandWindows_ || (xwaylandWindows_ = openXWayland()))) {
        for (const auto& window : xwaylandWindows_->clientWindows()) {
            if (window.pid != pid) {
                continue;
            }
            for (const auto& id : {window.applicationID, window.desktopFile}) {
                if (!id.empty()) {
                    identity.desktopIDs.push_back(id);
                }
            }
            identity.windowClass = window.windowClass;
            identity.windowInstance = window.instance;
            fallbackID = window.windowClass;
            regular = regular || (window.normal && window.mapped);
            break;
        }
        if (xwaylandWindows_->broken()) {
            xwaylandWindows_.reset();
        }
    }
    return entries_.describe(pid, std::move(identity), fallbackID, regular);
}

// The listener thread.

bool AtspiWorkspace::sleep(int maxMs) {
    pollfd fds[3] = {{wake_, POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
    nfds_t count = 1;
    int timeoutMs = maxMs;
    if (bus_ != nullptr) {
        // Read only while listening to the bus, so that events waiting meanwhile do not spin the wait.
        if (xwayland_) {
            fds[count++] = {xwayland_->fileDescriptor(), POLLIN, 0};
        }
        fds[count++] = {sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0};
        std::uint64_t until = 0;
        if (sd_bus_get_timeout(bus_, &until) >= 0 && until != UINT64_MAX) {
            // sd-bus deadlines are on the monotonic clock, which steady_clock reads on Linux.
            const std::uint64_t now = monotonicUsec();
            const std::uint64_t leftMs = until > now ? (until - now + 999) / 1000 : 0;
            const int left = static_cast<int>(std::min<std::uint64_t>(leftMs, INT_MAX));
            timeoutMs = timeoutMs < 0 ? left : std::min(timeoutMs, left);
        }
    }
    const int r = poll(fds, count, timeoutMs);
    return r >= 0 || errno == EINTR;
}

std::optional<std::int32_t> AtspiWorkspace::pidOf(const std::string& busName) {
    if (const auto it = pids_.find(busName); it != pids_.end()) {
        return it->second;
    }
    // The bus daemon answers at once; a call from inside a signal handler is fine with sd-bus.
    sd_bus_message* reply = nullptr;
    std::optional<std::int32_t> pid;
    if (sd_bus_call_method(bus_, daemonService, daemonPath, daemonService, "GetConnectionUnixProcessID",
                           nullptr, &reply, "s", busName.c_str()) >= 0) {
        if (const auto value = atspi::readUint(reply); value && *value > 0) {
            pid = static_cast<std::int32_t>(*value);
        }
    }
    sd_bus_message_unref(reply);
    if (pid) {
        if (pids_.size() >= rememberedPids) {
            pids_.clear();
        }
        pids_[busName] = *pid;
    }
    return pid;
}

void AtspiWorkspace::lookForActiveFrame() {
    // What is found counts as of now: an activation signalled meanwhile is newer.
    const auto asOf = activations_;
    AtspiCalls calls(bus_, askUsec);
    std::optional<std::vector<atspi::Reference>> apps;
    calls.add(registryService, atspi::rootPath, atspi::accessibleInterface, "GetChildren", nullptr,
              [&](sd_bus_message* reply, int) { apps = atspi::readReferences(reply); });
    calls.run();
    if (!apps) {
        return;
    }
    const auto own = static_cast<std::int32_t>(getpid());
    for (const auto& app : *apps) {
        // Our own bridge may be stuck waiting for this very answer on the Qt main thread: not asked.
        const auto pid = pidOf(app.busName);
        if (!pid || *pid == own) {
            continue;
        }
        calls.add(app.busName, app.path, atspi::accessibleInterface, "GetChildren", nullptr,
                  [this, &calls, asOf, busName = app.busName, pid = *pid](sd_bus_message* reply, int) {
                      const auto windows = atspi::readReferences(reply);
                      for (const auto& window : windows.value_or(std::vector<atspi::Reference>{})) {
                          calls.add(busName, window.path, atspi::accessibleInterface, "GetState", nullptr,
                                    [this, asOf,
                                     front = Front{busName, window.path, pid}](sd_bus_message* reply, int) {
                                        // Taken at once, so that a Deactivate right after it applies.
                                        const auto states = atspi::readStates(reply);
                                        if (states && atspi::hasState(*states, atspi::stateActive)) {
                                            confirm(front, asOf);
                                        }
                                    });
                      }
                  });
    }
    calls.run();
}

struct AtspiWorkspace::Confirmation {
    AtspiWorkspace* self = nullptr;
    Front front;
    std::uint64_t activation = 0;
};

void AtspiWorkspace::activated(const std::string& busName, const std::string& path) {
    const auto pid = pidOf(busName);
    if (!pid) {
        return; // gone already
    }
    // Asked without waiting, so a hung application holds up nothing. Its answer comes after any signal it
    // sent before answering, so a Deactivate that followed this Activate has made the frame inactive.
    auto confirmation =
        std::make_unique<Confirmation>(Confirmation{this, Front{busName, path, *pid}, ++activations_});
    sd_bus_slot* slot = nullptr;
    if (sd_bus_call_method_async(bus_, &slot, busName.c_str(), path.c_str(), atspi::accessibleInterface,
                                 "GetState",
                                 reinterpret_cast<sd_bus_message_handler_t>(&AtspiWorkspace::onConfirmation),
                                 confirmation.get(), "") < 0) {
        return;
    }
    // The slot owns the confirmation from here on and frees it with itself, answered or not.
    sd_bus_slot_set_destroy_callback(slot, [](void* data) { delete static_cast<Confirmation*>(data); });
    sd_bus_slot_set_floating(slot, 1);
    sd_bus_slot_unref(slot);
    confirmation.release();
}

int AtspiWorkspace::onConfirmation(sd_bus_message* reply, void* userdata, void*) {
    const auto& confirmation = *static_cast<Confirmation*>(userdata);
    auto& self = *confirmation.self;
    if (sd_bus_message_is_method_error(reply, nullptr)) {
        return 0;
    }
    const auto states = atspi::readStates(reply);
    if (states && atspi::hasState(*states, atspi::stateActive)) {
        self.confirm(confirmation.front, confirmation.activation);
    }
    return 0;
}

void AtspiWorkspace::confirm(const Front& front, std::uint64_t activation) {
    // Answers from different applications come in any order: one older than the last confirmed is stale.
    if (activation < confirmed_) {
        return;
    }
    confirmed_ = activation;
    setFront(front);
}

void AtspiWorkspace::deactivated(const std::string& busName, const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        // Another frame activated first (the two come from different applications, in no set order).
        if (!front_ || front_->busName != busName || front_->path != path) {
            return;
        }
        front_.reset();
        lookAgainAt_ = std::chrono::steady_clock::now() + lookAgainAfter;
    }
    fallBack();
}

void AtspiWorkspace::left(const std::string& busName) {
    pids_.erase(busName);
    {
        std::lock_guard lock(mutex_);
        if (!front_ || front_->busName != busName) {
            return;
        }
        front_.reset();
        lookAgainAt_ = std::chrono::steady_clock::now() + lookAgainAfter;
    }
    fallBack();
}

void AtspiWorkspace::fallBack() {
    // The focus went to a window that sent nothing, or to none: a program off the bus is not taken for
    // the one that had it.
    const auto pid = xwaylandFront();
    std::lock_guard lock(mutex_);
    if (front_) {
        return;
    }
    if (pid > 0) {
        front_ = Front{{}, {}, pid};
    }
    announce(pid);
}

std::int32_t AtspiWorkspace::xwaylandFront() {
    if (!xwayland_) {
        return 0;
    }
    const auto window = xwayland_->activeWindow();
    return window ? xwayland_->pid(*window).value_or(0) : 0;
}

void AtspiWorkspace::readXWayland() {
    // Reading the property may queue further events without waking the poll: drained until quiet.
    while (xwayland_) {
        bool changed = false;
        while (auto* event = xcb_poll_for_event(xwayland_->raw())) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->atom ==
                    xwayland_->activeWindowAtom()) {
                changed = true;
            }
            std::free(event);
        }
        if (xwayland_->broken()) {
            xwayland_.reset();
            return;
        }
        if (!changed) {
            return;
        }
        // What the property says now counts, not what it said when the event was sent.
        const auto pid = xwaylandFront();
        std::lock_guard lock(mutex_);
        if (pid > 0) {
            // The bus may have named it first.
            if (!front_ || front_->pid != pid) {
                front_ = Front{{}, {}, pid};
                announce(pid);
            }
        } else if (front_ && front_->busName.empty()) {
            // An X11 window gave the focus to a Wayland one, which says so itself if it is on the bus.
            front_.reset();
            lookAgainAt_ = std::chrono::steady_clock::now() + lookAgainAfter;
            announce(0);
        }
    }
}

void AtspiWorkspace::setFront(std::optional<Front> front) {
    std::lock_guard lock(mutex_);
    front_ = std::move(front);
    if (front_) {
        announce(front_->pid);
    }
}

void AtspiWorkspace::announce(std::int32_t pid) {
    std::erase_if(subscribers_, [](const auto& subscriber) {
        std::lock_guard inner(subscriber->mutex);
        return subscriber->context == nullptr;
    });
    for (const auto& subscriber : subscribers_) {
        if (subscriber->lastPid == pid) {
            continue;
        }
        subscriber->lastPid = pid;
        std::lock_guard inner(subscriber->mutex);
        if (subscriber->context != nullptr) {
            QMetaObject::invokeMethod(
                subscriber->context, [subscriber, pid] { subscriber->deliver(pid); }, Qt::QueuedConnection);
        }
    }
}

int AtspiWorkspace::onWindowSignal(sd_bus_message* m, void* userdata, void*) {
    auto& self = *static_cast<AtspiWorkspace*>(userdata);
    const char* sender = sd_bus_message_get_sender(m);
    const char* path = sd_bus_message_get_path(m);
    const char* member = sd_bus_message_get_member(m);
    if (sender == nullptr || path == nullptr || member == nullptr) {
        return 0;
    }
    if (std::strcmp(member, "Activate") == 0) {
        self.activated(sender, path);
    } else if (std::strcmp(member, "Deactivate") == 0) {
        self.deactivated(sender, path);
    }
    return 0;
}

int AtspiWorkspace::onNameOwnerChanged(sd_bus_message* m, void* userdata, void*) {
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) >= 0 && name != nullptr &&
        newOwner != nullptr && *newOwner == '\0') {
        static_cast<AtspiWorkspace*>(userdata)->left(name);
    }
    return 0;
}

void AtspiWorkspace::run() {
    if ((xwayland_ = openXWayland())) {
        xwayland_->watchRoot();
    }
    const auto known = [this] {
        std::lock_guard lock(mutex_);
        return front_.has_value();
    };
    const auto settle = [this] {
        std::lock_guard lock(mutex_);
        settled_ = true;
        settledChanged_.notify_all();
    };
    while (!stop_) {
        const auto address = AtspiConnectionPool::busAddress(lookupUsec);
        AtspiConnectionPool::Bus bus = address ? AtspiConnectionPool::connect(*address) : nullptr;
        if (!bus) {
            settle();
            sleep(reconnectMs);
            continue;
        }
        bus_ = bus.get();
        sd_bus_set_method_call_timeout(bus_, lookupUsec);
        sd_bus_slot* windows = nullptr;
        sd_bus_slot* owners = nullptr;
        int r = sd_bus_add_match(bus_, &windows, "type='signal',interface='org.a11y.atspi.Event.Window'",
                                 reinterpret_cast<sd_bus_message_handler_t>(&AtspiWorkspace::onWindowSignal),
                                 this);
        if (r >= 0) {
            r = sd_bus_add_match(
                bus_, &owners,
                "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                "member='NameOwnerChanged'",
                reinterpret_cast<sd_bus_message_handler_t>(&AtspiWorkspace::onNameOwnerChanged), this);
        }
        // Toolkits send only the events some listener registered with the registry.
        for (const char* event : {"window:activate", "window:deactivate"}) {
            if (r >= 0) {
                r = sd_bus_call_method(bus_, registryService, "/org/a11y/atspi/registry",
                                       "org.a11y.atspi.Registry", "RegisterEvent", nullptr, nullptr, "sass",
                                       event, 0, "");
            }
        }
        if (r >= 0) {
            // Subscribed first, so that nothing is missed. After a reconnection this may announce another
            // application.
            lookForActiveFrame();
            if (!known()) {
                fallBack();
            }
            listening_ = true;
        }
        settle();
        // Toolkits hear of the registration a little later: a frame activated before then sent nothing
        // and may not have said it was active yet.
        lookAgainAt_ = std::chrono::steady_clock::now() + lookAgainAfter;
        while (r >= 0 && !stop_) {
            r = sd_bus_process(bus_, nullptr);
            if (r != 0) {
                continue;
            }
            readXWayland();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                lookAgainAt_ - std::chrono::steady_clock::now());
            if (lookAgainAt_ != never && left.count() <= 0) {
                lookAgainAt_ = never;
                if (!known()) {
                    lookForActiveFrame();
                }
                continue;
            }
            const int wait = lookAgainAt_ == never ? -1 : static_cast<int>(left.count());
            if (!sleep(wait)) {
                r = -errno;
            }
        }
        listening_ = false;
        sd_bus_slot_unref(windows);
        sd_bus_slot_unref(owners);
        bus.reset();
        bus_ = nullptr;
        pids_.clear();
        confirmed_ = activations_;
        std::lock_guard lock(mutex_);
        front_.reset();
    }
}

} // namespace pellam::platform

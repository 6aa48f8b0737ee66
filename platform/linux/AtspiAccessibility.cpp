#include "AtspiAccessibility.h"

#include "AtspiCalls.h"
#include "AtspiKeyBinding.h"
#include "AtspiReply.h"
#include "AtspiRoles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <systemd/sd-bus.h>

namespace pellam::platform {

namespace {

constexpr const char* busDaemon = "org.freedesktop.DBus";
constexpr const char* busDaemonPath = "/org/freedesktop/DBus";
constexpr const char* registry = "org.a11y.atspi.Registry";
constexpr const char* component = "org.a11y.atspi.Component";
constexpr std::uint64_t trustCheckUsec = 1'000'000;
constexpr int maxHitDepth = 32;
constexpr std::size_t rememberedSpaces = 256; // bus names are never reused; applications come and go

AXError errorFor(int error) {
    switch (-error) {
    case 0:
        return AXError::success;
    case ETIMEDOUT:
        return AXError::cannotComplete;
    case ENXIO:
        return AXError::invalidUIElement;
    default:
        return AXError::failure;
    }
}

// One call through `calls`, awaited; `read` runs on the reply and says whether it had the right shape.
template <class Read>
AXError once(AtspiCalls& calls, const std::string& destination, const std::string& path,
             const char* interface, const char* member, AtspiCalls::Arguments arguments, Read read) {
    AXError result = AXError::failure;
    calls.add(destination, path, interface, member, std::move(arguments),
              [&](sd_bus_message* reply, int error) {
                  if (error != 0)
                      result = errorFor(error);
                  else
                      result = read(reply) ? AXError::success : AXError::failure;
              });
    calls.run();
    return result;
}

// The role as the menu-bar shape names it: GTK's top-level menus (role menu) and Qt's (a menu item) are
// menu-bar items; Qt's popup menu is the menu level, which GTK leaves out.
std::string axRole(std::uint32_t role, std::optional<std::uint32_t> parentRole) {
    using namespace atspi;
    switch (role) {
    case roleMenuBar:
        return "AXMenuBar";
    case rolePopupMenu:
        return "AXMenu";
    case roleMenu:
    case roleMenuItem:
    case roleCheckMenuItem:
    case roleRadioMenuItem:
    case roleTearoffMenuItem:
        return parentRole == roleMenuBar ? "AXMenuBarItem" : "AXMenuItem";
    case roleSeparator:
        return "AXMenuItem";
    case roleFrame:
    case 16: // dialog
    case 69: // window
        return "AXWindow";
    case 43: // push button
    case 62: // toggle button
        return "AXButton";
    case 7:
        return "AXCheckBox";
    case 44:
        return "AXRadioButton";
    case 29:
        return "AXStaticText";
    case 61:
        return "AXTextField";
    case 63:
        return "AXToolbar";
    case 11:
        return "AXPopUpButton";
    case 75:
        return "AXApplication";
    default:
        return "AXGroup";
    }
}

std::optional<AXValue> shortcutAttribute(const std::optional<std::string>& binding,
                                         AtspiKeyBinding::Form form, std::string_view title,
                                         std::string_view name) {
    const auto parsed = binding ? AtspiKeyBinding::parse(*binding, form, title) : std::nullopt;
    if (!parsed)
        return std::nullopt;
    if (name == "AXMenuItemCmdChar" && parsed->character)
        return AXValue(*parsed->character);
    if (name == "AXMenuItemCmdVirtualKey" && parsed->virtualKey)
        return AXValue(*parsed->virtualKey);
    if (name == "AXMenuItemCmdModifiers")
        return AXValue(parsed->modifiers);
    return std::nullopt;
}

// An application's windows and where each is, in the application's own coordinates.
struct Frames {
    std::vector<std::string> paths;
    std::vector<std::optional<atspi::Extents>> extents;
};

Frames framesOf(AtspiCalls& calls, const std::string& busName) {
    Frames frames;
    once(calls, busName, atspi::rootPath, atspi::accessibleInterface, "GetChildren", nullptr,
         [&](sd_bus_message* reply) {
             auto refs = atspi::readReferences(reply);
             if (refs)
                 for (auto& ref : *refs)
                     frames.paths.push_back(std::move(ref.path));
             return refs.has_value();
         });
    frames.extents.resize(frames.paths.size());
    for (std::size_t i = 0; i < frames.paths.size(); ++i)
        calls.add(
            busName, frames.paths[i], component, "GetExtents",
            [](sd_bus_message* m) { return sd_bus_message_append(m, "u", 0u); },
            [&frames, i](sd_bus_message* reply, int) { frames.extents[i] = atspi::readExtents(reply); });
    calls.run();
    return frames;
}

ScreenScale::Rect rectOf(const atspi::Extents& extents) {
    return {double(extents.x), double(extents.y), double(extents.width), double(extents.height)};
}

bool isShortcutAttribute(std::string_view name) {
    return name == "AXMenuItemCmdChar" || name == "AXMenuItemCmdVirtualKey" || name == "AXMenuItemCmdGlyph" ||
           name == "AXMenuItemCmdModifiers";
}

} // namespace

AtspiAccessibility::AtspiAccessibility() = default;
AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::isProcessTrusted() {
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0)
        return false;
    AtspiConnectionPool::Bus session(raw);
    sd_bus_set_method_call_timeout(raw, trustCheckUsec);
    int enabled = 0;
    if (sd_bus_get_property_trivial(raw, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", "IsEnabled",
                                    nullptr, 'b', &enabled) < 0 ||
        !enabled)
        return false;
    auto lease = pool_.acquire(trustCheckUsec);
    if (!lease)
        return false;
    // The bus answers: a round trip to its daemon.
    AtspiCalls calls(lease->get(), trustCheckUsec);
    const AXError answered = once(calls, busDaemon, busDaemonPath, busDaemon, "GetId", nullptr,
                                  [](sd_bus_message* reply) { return atspi::readString(reply).has_value(); });
    return answered == AXError::success && windows_.hasXInput2();
}

void AtspiAccessibility::requestTrust() {
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0)
        return;
    AtspiConnectionPool::Bus session(raw);
    sd_bus_set_method_call_timeout(raw, trustCheckUsec);
    sd_bus_set_property(raw, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", "IsEnabled", nullptr, "b",
                        1);
}

void AtspiAccessibility::setScreenScale(ScreenScale scale) {
    std::lock_guard lock(scaleMutex_);
    if (scale == scale_)
        return;
    scale_ = std::move(scale);
    spaces_.clear();
}

ScreenScale AtspiAccessibility::screenScale() {
    std::lock_guard lock(scaleMutex_);
    return scale_;
}

ScreenScale::Space AtspiAccessibility::spaceOf(const std::string& busName, std::int32_t pid,
                                               const ScreenScale& scale, AtspiCalls& calls,
                                               const std::vector<std::optional<atspi::Extents>>* frames) {
    if (scale.isIdentity())
        return ScreenScale::Space::device;
    {
        std::lock_guard lock(scaleMutex_);
        if (auto it = spaces_.find(busName); it != spaces_.end() && scale_ == scale)
            return it->second;
    }
    std::vector<std::optional<atspi::Extents>> read;
    if (!frames) {
        read = framesOf(calls, busName).extents;
        frames = &read;
    }
    std::vector<ScreenScale::Rect> reported;
    for (const auto& extents : *frames)
        if (extents)
            reported.push_back(rectOf(*extents));
    const auto space = scale.spaceOf(reported, windows_.windowsOf(pid));
    if (!space)
        return ScreenScale::Space::device; // asked again next time
    std::lock_guard lock(scaleMutex_);
    if (scale_ == scale) {
        if (spaces_.size() >= rememberedSpaces)
            spaces_.clear();
        spaces_[busName] = *space;
    }
    return *space;
}

AXElementHandle AtspiAccessibility::createApplication(std::int32_t pid) {
    return std::make_shared<AtspiElement>(AtspiElement::Kind::application,
                                          std::make_shared<AtspiApplicationState>(pid));
}

AXElementHandle AtspiAccessibility::createSystemWide() {
    return std::make_shared<AtspiElement>(AtspiElement::Kind::systemWide, nullptr);
}

AXError AtspiAccessibility::setMessagingTimeout(const AXElementHandle& element, float seconds) {
    auto* el = dynamic_cast<AtspiElement*>(element.get());
    if (!el || !(seconds >= 0))
        return AXError::illegalArgument;
    el->timeout = seconds > 0 ? seconds : defaultTimeout;
    return AXError::success;
}

AXError AtspiAccessibility::setDeadline(const AXElementHandle& element, double seconds) {
    auto* el = dynamic_cast<AtspiElement*>(element.get());
    if (!el || !(seconds >= 0))
        return AXError::illegalArgument;
    if (!el->app)
        return AXError::notImplemented;
    const double usec = std::min(seconds * 1e6, 1e15); // far past any read, and no overflow
    el->app->deadlineUsec = AtspiCalls::nowUsec() + static_cast<std::uint64_t>(usec);
    return AXError::success;
}

std::optional<std::string> AtspiAccessibility::busNameOf(AtspiApplicationState& app, AtspiCalls& calls) {
    // Caller holds app.mutex.
    if (app.busName)
        return app.busName;
    auto pidOf = [&](const std::string& name) {
        std::optional<std::uint32_t> pid;
        once(
            calls, busDaemon, busDaemonPath, busDaemon, "GetConnectionUnixProcessID",
            [name](sd_bus_message* m) { return sd_bus_message_append(m, "s", name.c_str()); },
            [&](sd_bus_message* reply) { return (pid = atspi::readUint(reply)).has_value(); });
        return pid;
    };
    std::optional<std::string> known;
    {
        std::lock_guard lock(busNamesMutex_);
        if (auto it = busNames_.find(app.pid); it != busNames_.end())
            known = it->second;
    }
    // A remembered name still counts only while the same process owns it.
    if (known && pidOf(*known) == static_cast<std::uint32_t>(app.pid)) {
        app.busName = known;
        return known;
    }
    std::vector<std::string> names;
    once(calls, registry, atspi::rootPath, atspi::accessibleInterface, "GetChildren", nullptr,
         [&](sd_bus_message* reply) {
             auto refs = atspi::readReferences(reply);
             if (refs)
                 for (auto& ref : *refs)
                     names.push_back(std::move(ref.busName));
             return refs.has_value();
         });
    std::map<std::int32_t, std::string> found;
    for (const auto& name : names) {
        calls.add(
            busDaemon, busDaemonPath, busDaemon, "GetConnectionUnixProcessID",
            [&name](sd_bus_message* m) { return sd_bus_message_append(m, "s", name.c_str()); },
            [&found, &name](sd_bus_message* reply, int) {
                if (auto pid = atspi::readUint(reply))
                    found[static_cast<std::int32_t>(*pid)] = name;
            });
    }
    calls.run();
    std::lock_guard lock(busNamesMutex_);
    busNames_ = found;
    if (auto it = found.find(app.pid); it != found.end())
        app.busName = it->second;
    return app.busName;
}

AXResult<std::shared_ptr<const AtspiMenuSnapshot>>
AtspiAccessibility::snapshotOf(AtspiApplicationState& app, AtspiCalls& calls, std::uint64_t timeoutUsec,
                               std::uint64_t deadlineUsec) {
    std::lock_guard lock(app.mutex);
    if (app.snapshot)
        return {AXError::success, app.snapshot};
    const auto busName = busNameOf(app, calls);
    if (!busName)
        return {AXError::invalidUIElement, nullptr};
    if (!app.read)
        app.read = std::make_unique<AtspiMenuRead>(pool_, *busName, app.pid);
    switch (app.read->advance(timeoutUsec, deadlineUsec)) {
    case AtspiMenuRead::Outcome::read:
        app.snapshot = app.read->snapshot();
        app.keyForm = app.read->keyForm();
        app.read.reset();
        return {AXError::success, app.snapshot};
    case AtspiMenuRead::Outcome::noMenuBar:
        app.read.reset();
        return {AXError::noValue, nullptr};
    case AtspiMenuRead::Outcome::stalled:
        // Kept: asked again, perhaps with a longer timeout, the read goes on where it stopped.
        return {AXError::cannotComplete, nullptr};
    case AtspiMenuRead::Outcome::noAnswer:
        break;
    }
    app.read.reset();
    return {AXError::cannotComplete, nullptr};
}

AXResult<AXValue> AtspiAccessibility::copyAttributeValue(const AXElementHandle& element,
                                                         std::string_view name) {
    const auto* el = dynamic_cast<const AtspiElement*>(element.get());
    if (!el)
        return {AXError::illegalArgument, {}};
    if (el->kind == AtspiElement::Kind::systemWide)
        return name == "AXRole" ? AXResult<AXValue>{AXError::success, std::string("AXSystemWide")}
                                : AXResult<AXValue>{AXError::attributeUnsupported, {}};
    if (el->kind == AtspiElement::Kind::systemMenu) {
        if (name == "AXRole")
            return {AXError::success, std::string("AXMenuBarItem")};
        if (name == "AXChildren")
            return {AXError::success, std::vector<AXElementHandle>{}};
        return {AXError::noValue, {}};
    }
    if (el->kind == AtspiElement::Kind::menu && name == "AXRole")
        return {AXError::success, std::string("AXMenu")};
    if (el->kind == AtspiElement::Kind::application && name == "AXRole")
        return {AXError::success, std::string("AXApplication")};

    // A request waits no longer than its timeout, nor past its read's deadline.
    const std::uint64_t deadline = el->app->deadlineUsec;
    const std::uint64_t now = AtspiCalls::nowUsec();
    if (now >= deadline)
        return {AXError::cannotComplete, {}};
    const auto usec =
        std::min(static_cast<std::uint64_t>(std::llround(el->timeout.load() * 1e6)), deadline - now);
    auto lease = pool_.acquire(usec);
    if (!lease)
        return {AXError::apiDisabled, {}};
    AtspiCalls calls(lease->get(), usec);

    if (name == "AXChildren") {
        auto kids = children(*el, calls);
        return {kids.error, std::move(kids.value)};
    }
    if (el->kind == AtspiElement::Kind::menu)
        return {name == "AXTitle" ? AXError::noValue : AXError::attributeUnsupported, {}};
    if (el->kind == AtspiElement::Kind::application) {
        if (name == "AXMenuBar") {
            auto snapshot = snapshotOf(*el->app, calls, usec, deadline);
            if (!snapshot.ok())
                return {snapshot.error, {}};
            return {AXError::success, AXElementHandle(std::make_shared<AtspiElement>(
                                          AtspiElement::Kind::node, el->app, snapshot.value->menuBar()))};
        }
        if (name == "AXFocusedWindow") {
            auto frames = children(*el, calls);
            if (!frames.ok())
                return {frames.error, {}};
            std::lock_guard lock(el->app->mutex);
            for (const auto& frame : frames.value) {
                const auto& path = static_cast<const AtspiElement&>(*frame).path;
                std::optional<std::uint64_t> states;
                once(calls, *el->app->busName, path, atspi::accessibleInterface, "GetState", nullptr,
                     [&](sd_bus_message* reply) { return (states = atspi::readStates(reply)).has_value(); });
                if (states && ((*states >> atspi::stateActive) & 1))
                    return {AXError::success, frame};
            }
            return {AXError::noValue, {}};
        }
        return {AXError::attributeUnsupported, {}};
    }
    return nodeAttribute(*el, name, calls);
}

AXResult<AXValue> AtspiAccessibility::nodeAttribute(const AtspiElement& el, std::string_view name,
                                                    AtspiCalls& calls) {
    std::shared_ptr<const AtspiMenuSnapshot> snapshot;
    std::optional<std::string> busName;
    std::optional<AtspiKeyBinding::Form> keyForm;
    {
        std::lock_guard lock(el.app->mutex);
        snapshot = el.app->snapshot;
        busName = el.app->busName;
        keyForm = el.app->keyForm;
    }
    if (!busName)
        return {AXError::invalidUIElement, {}};
    const AtspiMenuSnapshot::Node* node = snapshot ? snapshot->find(el.path) : nullptr;
    if (node && !node->readable)
        return {AXError::cannotComplete, {}};

    if (node && (name == "AXRole" || name == "AXTitle" || isShortcutAttribute(name))) {
        if (name == "AXRole") {
            const auto* parent = snapshot->find(node->parent);
            return {AXError::success,
                    axRole(node->role, parent ? std::optional(parent->role) : std::nullopt)};
        }
        if (name == "AXTitle")
            return {AXError::success, node->role == atspi::roleSeparator ? std::string() : node->name};
        auto value = shortcutAttribute(node->keyBinding, keyForm.value_or(AtspiKeyBinding::Form::gtk),
                                       node->name, name);
        return value ? AXResult<AXValue>{AXError::success, std::move(*value)}
                     : AXResult<AXValue>{AXError::noValue, {}};
    }

    // Everything else, and every element reached outside a menu-bar read, is asked for directly.
    AXResult<AXValue> result{AXError::attributeUnsupported, {}};
    const std::string& bus = *busName;
    auto role = [&](const std::string& path) {
        std::optional<std::uint32_t> value;
        once(calls, bus, path, atspi::accessibleInterface, "GetRole", nullptr,
             [&](sd_bus_message* reply) { return (value = atspi::readUint(reply)).has_value(); });
        return value;
    };
    if (name == "AXRole") {
        const auto own = role(el.path);
        if (!own)
            return {calls.stalled() ? AXError::cannotComplete : AXError::failure, {}};
        std::optional<std::uint32_t> parentRole;
        if (atspi::isMenuRole(*own)) { // a top-level menu's title, or an item
            std::optional<atspi::Reference> parent;
            once(calls, bus, el.path, atspi::propertiesInterface, "Get",
                 AtspiCalls::property(atspi::accessibleInterface, "Parent"), [&](sd_bus_message* reply) {
                     return sd_bus_message_enter_container(reply, 'v', "(so)") >= 0 &&
                            (parent = atspi::readReference(reply)).has_value();
                 });
            if (parent)
                parentRole = role(parent->path);
        }
        return {AXError::success, axRole(*own, parentRole)};
    }
    if (name == "AXTitle" || name == "AXDescription") {
        std::string text;
        result.error =
            once(calls, bus, el.path, atspi::propertiesInterface, "Get",
                 AtspiCalls::property(atspi::accessibleInterface, name == "AXTitle" ? "Name" : "Description"),
                 [&](sd_bus_message* reply) {
                     auto value = atspi::readVariantString(reply);
                     text = value.value_or("");
                     return value.has_value();
                 });
        if (result.ok())
            result.value = std::move(text);
        return result;
    }
    if (name == "AXEnabled") {
        std::optional<std::uint64_t> states;
        result.error =
            once(calls, bus, el.path, atspi::accessibleInterface, "GetState", nullptr,
                 [&](sd_bus_message* reply) { return (states = atspi::readStates(reply)).has_value(); });
        if (result.ok())
            result.value = bool((*states >> atspi::stateSensitive) & 1);
        return result;
    }
    if (isShortcutAttribute(name)) {
        // The binding, the title its mnemonic refers to, and, once per application, how its toolkit
        // writes bindings.
        std::optional<std::string> binding;
        std::string title;
        calls.add(
            bus, el.path, "org.a11y.atspi.Action", "GetKeyBinding",
            [](sd_bus_message* m) { return sd_bus_message_append(m, "i", 0); },
            [&](sd_bus_message* reply, int error) {
                binding = atspi::readString(reply);
                result.error = binding ? AXError::success : errorFor(error ? error : -EIO);
            });
        calls.add(bus, el.path, atspi::propertiesInterface, "Get",
                  AtspiCalls::property(atspi::accessibleInterface, "Name"),
                  [&](sd_bus_message* reply, int) { title = atspi::readVariantString(reply).value_or(""); });
        if (!keyForm)
            calls.add(bus, atspi::rootPath, atspi::propertiesInterface, "Get",
                      AtspiCalls::property(atspi::applicationInterface, "ToolkitName"),
                      [&](sd_bus_message* reply, int) {
                          keyForm = AtspiKeyBinding::formOf(atspi::readVariantString(reply).value_or(""));
                      });
        calls.run();
        if (!result.ok())
            return result;
        if (keyForm) {
            std::lock_guard lock(el.app->mutex);
            el.app->keyForm = keyForm;
        }
        auto value = shortcutAttribute(binding, keyForm.value_or(AtspiKeyBinding::Form::gtk), title, name);
        return value ? AXResult<AXValue>{AXError::success, std::move(*value)}
                     : AXResult<AXValue>{AXError::noValue, {}};
    }
    if (name == "AXPosition" || name == "AXSize") {
        std::optional<atspi::Extents> extents;
        result.error = once(
            calls, bus, el.path, component, "GetExtents",
            [](sd_bus_message* m) { return sd_bus_message_append(m, "u", 0u); },
            [&](sd_bus_message* reply) { return (extents = atspi::readExtents(reply)).has_value(); });
        if (!result.ok())
            return result;
        // Position and size convert together, with the screen that holds the element's centre.
        const ScreenScale scale = screenScale();
        auto rect = rectOf(*extents);
        if (spaceOf(bus, el.app->pid, scale, calls) == ScreenScale::Space::device)
            rect = scale.toLogical(rect);
        if (name == "AXPosition")
            result.value = AXPoint{rect.x, rect.y};
        else
            result.value = AXSize{rect.width, rect.height};
        return result;
    }
    return result;
}

AXResult<std::vector<AXElementHandle>> AtspiAccessibility::children(const AtspiElement& el,
                                                                    AtspiCalls& calls) {
    using Kind = AtspiElement::Kind;
    std::shared_ptr<const AtspiMenuSnapshot> snapshot;
    std::optional<std::string> busName;
    {
        std::lock_guard lock(el.app->mutex);
        busNameOf(*el.app, calls);
        snapshot = el.app->snapshot;
        busName = el.app->busName;
    }
    if (!busName)
        return {AXError::invalidUIElement, {}};
    const std::string path = el.kind == Kind::application ? std::string(atspi::rootPath) : el.path;

    std::optional<std::uint32_t> role;
    std::vector<std::string> paths;
    if (const auto* node = snapshot ? snapshot->find(path) : nullptr) {
        if (!node->readable)
            return {AXError::cannotComplete, {}};
        role = node->role;
        paths = node->children;
    } else {
        bool listed = false;
        calls.add(*busName, path, atspi::accessibleInterface, "GetChildren", nullptr,
                  [&](sd_bus_message* reply, int) {
                      if (auto refs = atspi::readReferences(reply)) {
                          listed = true;
                          for (auto& ref : *refs)
                              paths.push_back(std::move(ref.path));
                      }
                  });
        if (el.kind == Kind::node)
            calls.add(*busName, path, atspi::accessibleInterface, "GetRole", nullptr,
                      [&](sd_bus_message* reply, int) { role = atspi::readUint(reply); });
        AXError error = AXError::success;
        calls.run();
        if (!listed || (el.kind == Kind::node && !role))
            error = calls.stalled() ? AXError::cannotComplete : AXError::failure;
        if (error != AXError::success)
            return {error, {}};
    }

    std::vector<AXElementHandle> out;
    if (el.kind == Kind::node && role == atspi::roleMenu) {
        // The toolkit lists a menu's items straight under it; the menu level comes in between.
        out.push_back(std::make_shared<AtspiElement>(Kind::menu, el.app, path));
        return {AXError::success, std::move(out)};
    }
    if (el.kind == Kind::node && role == atspi::roleMenuBar)
        out.push_back(std::make_shared<AtspiElement>(Kind::systemMenu, el.app));
    for (auto& child : paths)
        out.push_back(std::make_shared<AtspiElement>(Kind::node, el.app, std::move(child)));
    return {AXError::success, std::move(out)};
}

AXResult<std::int64_t> AtspiAccessibility::attributeValueCount(const AXElementHandle& element,
                                                               std::string_view name) {
    if (name != "AXChildren")
        return {AXError::attributeUnsupported, 0};
    auto value = copyAttributeValue(element, name);
    auto* list = value.ok() ? std::get_if<std::vector<AXElementHandle>>(&value.value) : nullptr;
    if (!list)
        return {value.ok() ? AXError::failure : value.error, 0};
    return {AXError::success, static_cast<std::int64_t>(list->size())};
}

AXResult<AXElementHandle> AtspiAccessibility::copyElementAtPosition(const AXElementHandle& systemWide,
                                                                    float x, float y,
                                                                    std::optional<Date> releasedAt) {
    const auto* wide = dynamic_cast<const AtspiElement*>(systemWide.get());
    if (!wide || wide->kind != AtspiElement::Kind::systemWide)
        return {AXError::illegalArgument, nullptr};
    const auto usec = static_cast<std::uint64_t>(std::llround(wide->timeout.load() * 1e6));
    auto lease = pool_.acquire(usec);
    if (!lease)
        return {AXError::apiDisabled, nullptr};
    AtspiCalls calls(lease->get(), usec);

    // The point as each application reads it: the X server and most toolkits in device pixels, a toolkit
    // that scales itself as we do in the logical pixels given.
    const ScreenScale scale = screenScale();
    const auto device = scale.toDevice({x, y});
    auto pointFor = [&](const std::string& busName, std::int32_t pid,
                        const std::vector<std::optional<atspi::Extents>>* frames) {
        return spaceOf(busName, pid, scale, calls, frames) == ScreenScale::Space::logical
                   ? ScreenScale::Point{x, y}
                   : device;
    };

    // An open popup menu: the most recently selected item under the point, or the one still hovered when
    // the point is unknown.
    const bool unplaced = std::isnan(x) || std::isnan(y);
    const auto now = AtspiSelectionTracker::Clock::now();
    std::vector<AtspiSelectionTracker::Item> items;
    AtspiSelectionTracker::Clock::time_point released = now;
    if (releasedAt) {
        // The release's age carries it onto the listener's clock; the two clocks are read together here, so
        // a change of the wall clock shifts only a release that is still being resolved across it.
        double age = Date::now() - *releasedAt;
        if (!(age >= 0)) // a release stamped in the future, or no number: taken as now
            age = 0;
        released = now - std::chrono::duration_cast<AtspiSelectionTracker::Clock::duration>(
                             std::chrono::duration<double>(std::min(age, 3600.0)));
        items = tracker_.itemsAtRelease(released,
                                        unplaced ? AtspiSelectionTracker::Clock::duration(unplacedClickGrace)
                                                 : AtspiSelectionHistory::lateRelease);
    } else {
        items = tracker_.recentItems();
        if (unplaced)
            std::erase_if(items, [&](const auto& item) {
                return item.deselectedAt && now - *item.deselectedAt > unplacedClickGrace;
            });
    }
    auto match = [&]() -> std::shared_ptr<AtspiElement> {
        for (const auto& item : items) {
            if (!unplaced && !item.extents.contains(device.x, device.y) && !item.extents.contains(x, y))
                continue;
            std::optional<std::uint32_t> pid;
            once(
                calls, busDaemon, busDaemonPath, busDaemon, "GetConnectionUnixProcessID",
                [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", item.busName.c_str()); },
                [&](sd_bus_message* reply) { return (pid = atspi::readUint(reply)).has_value(); });
            if (!pid)
                continue;
            const auto at = pointFor(item.busName, static_cast<std::int32_t>(*pid), nullptr);
            if (!unplaced && !item.extents.contains(at.x, at.y))
                continue;
            // One selection answers one release: a double click on the item, or a click where it was after it
            // closed, is no second pick.
            if (releasedAt && !tracker_.claim(item, released))
                continue;
            auto app = std::make_shared<AtspiApplicationState>(static_cast<std::int32_t>(*pid));
            app->busName = item.busName;
            return std::make_shared<AtspiElement>(AtspiElement::Kind::node, app, item.path);
        }
        return nullptr;
    };
    auto found = match();
    // Behind a slow application the item a release ended may still be being asked what it is and where:
    // its place comes in a few of the application's answers, so the release waits for them.
    if (!found && releasedAt && !unplaced && tracker_.awaitAnswers(4 * std::chrono::microseconds(usec))) {
        items = tracker_.itemsAtRelease(released, AtspiSelectionHistory::lateRelease);
        found = match();
    }
    if (found)
        return {AXError::success, std::move(found)};

    if (unplaced)
        return {AXError::noValue, nullptr};
    const auto pid = windows_.pidAt(device.x, device.y);
    if (!pid)
        return {AXError::noValue, nullptr};
    auto app = std::make_shared<AtspiApplicationState>(*pid);
    std::optional<std::string> busName;
    {
        std::lock_guard lock(app->mutex);
        busName = busNameOf(*app, calls);
    }
    if (!busName)
        return {AXError::invalidUIElement, nullptr};

    const Frames frames = framesOf(calls, *busName);
    const auto at = pointFor(*busName, *pid, &frames.extents);
    std::optional<std::string> current;
    for (std::size_t i = 0; i < frames.paths.size() && !current; ++i)
        if (frames.extents[i] && frames.extents[i]->contains(at.x, at.y))
            current = frames.paths[i];
    if (!current)
        return {calls.stalled() ? AXError::cannotComplete : AXError::noValue, nullptr};

    for (int depth = 0; depth < maxHitDepth; ++depth) {
        std::optional<atspi::Reference> hit;
        once(
            calls, *busName, *current, component, "GetAccessibleAtPoint",
            [&](sd_bus_message* m) {
                return sd_bus_message_append(m, "iiu", std::int32_t(std::floor(at.x)),
                                             std::int32_t(std::floor(at.y)), 0u);
            },
            [&](sd_bus_message* reply) { return (hit = atspi::readReference(reply)).has_value(); });
        if (!hit || hit->path == atspi::nullPath || hit->path == *current)
            break;
        current = hit->path;
    }
    if (calls.stalled())
        return {AXError::cannotComplete, nullptr};
    return {AXError::success, std::make_shared<AtspiElement>(AtspiElement::Kind::node, app, *current)};
}

AXResult<std::int32_t> AtspiAccessibility::pid(const AXElementHandle& element) {
    const auto* el = dynamic_cast<const AtspiElement*>(element.get());
    if (!el || !el->app)
        return {AXError::illegalArgument, 0};
    return {AXError::success, el->app->pid};
}

} // namespace pellam::platform

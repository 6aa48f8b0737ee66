#include "AtspiMenuRead.h"

#include "AtspiRoles.h"

#include <algorithm>
#include <string_view>

#include <systemd/sd-bus.h>

namespace pellam::platform {

namespace {

using namespace atspi;

constexpr int menuBarSearchDepth = 6; // levels below the application's windows
constexpr int maxTreeDepth = 16;      // below the menu bar; a menu nests one or two levels per submenu

// Roles whose elements never hold a menu bar: the search does not look inside them.
bool mayHoldMenuBar(std::uint32_t role) {
    switch (role) {
    case 7:  // check box
    case 11: // combo box
    case 18: // drawing area
    case 29: // label
    case 31: // list
    case 32: // list item
    case 42: // progress bar
    case 43: // push button
    case 44: // radio button
    case 48: // scroll bar
    case 51: // slider
    case 52: // spin button
    case 54: // status bar
    case 55: // table
    case 56: // table cell
    case 60: // terminal
    case 61: // text
    case 62: // toggle button
    case 63: // tool bar
    case 65: // tree
    case 66: // tree table
    case 73: // paragraph
    case 79: // entry
    case 82: // document frame
    case 88: // link
    case 90: // table row
    case 91: // tree item
    case 92: // spreadsheet
    case 93: // presentation
    case 94: // document text
    case 95: // web document
    case 96: // email document
        return false;
    default:
        return !isMenuRole(role) && role != rolePopupMenu && role != roleMenuBar;
    }
}

int firstAction(sd_bus_message* m) {
    return sd_bus_message_append(m, "i", 0);
}

int screenCoordinates(sd_bus_message* m) {
    return sd_bus_message_append(m, "u", 0u);
}

// GTK 2 ("GAIL") and GTK 3 ("gtk", LibreOffice's GTK interface too) take the VISIBLE state away only
// from the menu entries an application hides, so their entries' states are read. GTK 4 ("GTK") leaves
// hidden widgets out of the tree and calls all others visible; Qt calls every entry of a closed menu not
// visible, hidden or not.
bool marksHiddenEntries(std::string_view toolkitName) {
    return toolkitName == "gtk" || toolkitName == "GAIL";
}

// Only a local socket is an address to connect to; anything else (a program to run, a network address)
// is not followed.
bool isLocalSocket(std::string_view address) {
    return (address.starts_with("unix:path=") || address.starts_with("unix:abstract=")) &&
           address.find(';') == std::string_view::npos;
}

} // namespace

AtspiMenuRead::AtspiMenuRead(AtspiConnectionPool& pool, std::string busName, std::int32_t pid)
    : pool_(pool), busName_(std::move(busName)), pid_(pid) {}

AtspiMenuRead::Outcome AtspiMenuRead::advance(std::uint64_t timeoutUsec, std::uint64_t deadlineUsec) {
    while (true) {
        const std::uint64_t now = AtspiCalls::nowUsec();
        if (now >= deadlineUsec)
            return Outcome::stalled;
        if (step_ == Step::start) {
            auto lease = pool_.acquire(std::min(timeoutUsec, deadlineUsec - now));
            if (!lease)
                return Outcome::noAnswer;
            lease_.emplace(std::move(*lease));
            calls_ = std::make_unique<AtspiCalls>(lease_->get(), timeoutUsec);
        } else {
            if (!calls_->wait(timeoutUsec, deadlineUsec))
                return Outcome::stalled;
            if (calls_->stalled())
                return Outcome::noAnswer; // the connection broke
        }
        if (auto outcome = step())
            return *outcome;
    }
}

std::optional<AtspiMenuRead::Outcome> AtspiMenuRead::step() {
    switch (step_) {
    case Step::start:
        queueIdentity();
        step_ = Step::connected;
        return std::nullopt;
    case Step::connected:
        if (failed_)
            return Outcome::noAnswer;
        useDirectConnection();
        queueSurvey();
        step_ = Step::surveyed;
        return std::nullopt;
    case Step::surveyed:
        locateFromCache();
        if (queuePlaces(0)) {
            step_ = Step::placing;
            return std::nullopt;
        }
        return search();
    case Step::placing:
        // A cache need not list every element: without a menu bar on screen among what it lists, the
        // windows are searched too.
        if (std::any_of(candidates_.begin(), candidates_.end(), [this](auto& c) { return onScreen(c); }))
            return choose();
        return search();
    case Step::searching:
        return searchLevel();
    case Step::reading: {
        const auto* bar = nodes_.find(menuBar_) == nodes_.end() ? nullptr : &nodes_.at(menuBar_);
        if (!bar || !bar->readable)
            return Outcome::noAnswer;
        if (marksHidden_)
            AtspiMenuSnapshot::leaveOutHidden(menuBar_, nodes_);
        snapshot_ = std::make_shared<AtspiMenuSnapshot>(menuBar_, std::move(nodes_));
        step_ = Step::done;
        return Outcome::read;
    }
    case Step::done:
        break;
    }
    return snapshot_ ? Outcome::read : Outcome::noAnswer;
}

void AtspiMenuRead::add(const std::string& path, const char* interface, const char* member,
                        AtspiCalls::Arguments arguments, AtspiCalls::Reply reply) {
    // A direct connection leads to the application only: its calls name no destination.
    calls_->add(direct_ ? std::string() : busName_, path, interface, member, std::move(arguments),
                std::move(reply));
}

void AtspiMenuRead::queueIdentity() {
    // Qt writes key bindings in its own form; the ATK bridge (GTK, LibreOffice, ...) in GTK's.
    add(rootPath, propertiesInterface, "Get", AtspiCalls::property(applicationInterface, "ToolkitName"),
        [this](sd_bus_message* reply, int) {
            const auto name = readVariantString(reply).value_or("");
            keyForm_ = AtspiKeyBinding::formOf(name);
            marksHidden_ = marksHiddenEntries(name);
        });
    // Toolkits that offer a connection of their own answer many requests faster on it.
    add(rootPath, applicationInterface, "GetApplicationBusAddress", nullptr,
        [this](sd_bus_message* reply, int) {
            if (auto address = readString(reply); address && isLocalSocket(*address))
                directAddress_ = std::move(address);
        });
    // The application's windows.
    add(rootPath, accessibleInterface, "GetChildren", nullptr, [this](sd_bus_message* reply, int) {
        auto refs = readReferences(reply);
        failed_ = !refs;
        if (refs)
            for (auto& ref : *refs)
                frames_.push_back(std::move(ref.path));
    });
}

void AtspiMenuRead::useDirectConnection() {
    if (!directAddress_)
        return;
    auto lease = pool_.acquireDirect(*directAddress_, pid_);
    if (!lease)
        return;
    direct_.emplace(std::move(*lease));
    calls_ = std::make_unique<AtspiCalls>(direct_->get(), 0);
    lease_.reset();
}

void AtspiMenuRead::queueSurvey() {
    // Toolkits without such a cache answer with an empty list or an error; either way the windows are
    // searched instead.
    add(cachePath, "org.a11y.atspi.Cache", "GetItems", nullptr, [this](sd_bus_message* reply, int) {
        auto items = readCacheItems(reply);
        if (!items)
            return;
        for (auto& item : *items) {
            std::string path = item.path;
            cache_.insert_or_assign(std::move(path), std::move(item));
        }
        for (const auto& [path, item] : cache_)
            cachedChildren_[item.parent].push_back(&item);
    });
    // Which window is in front.
    frameStates_.assign(frames_.size(), 0);
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        add(frames_[i], accessibleInterface, "GetState", nullptr,
            [this, i](sd_bus_message* reply, int) { frameStates_[i] = readStates(reply).value_or(0); });
    }
}

void AtspiMenuRead::locateFromCache() {
    for (const auto& [path, item] : cache_) {
        if (item.role != roleMenuBar)
            continue;
        // The window it lies in: the ancestor right below the application.
        std::string top = path;
        for (int hops = 0; hops < 64; ++hops) {
            auto it = cache_.find(top);
            if (it == cache_.end() || it->second.parent == rootPath)
                break;
            top = it->second.parent;
        }
        const auto frame = std::find(frames_.begin(), frames_.end(), top) - frames_.begin();
        candidates_.push_back({path, static_cast<std::size_t>(frame), item.states, std::nullopt});
    }
    // Windows in order, so that the choice does not depend on how the cache lists its items.
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& a, const Candidate& b) { return a.frame < b.frame; });
}

std::optional<AtspiMenuRead::Outcome> AtspiMenuRead::search() {
    level_.clear();
    for (std::size_t i = 0; i < frames_.size(); ++i)
        level_.push_back({frames_[i], i, 0, 0, {}, false});
    searchDepth_ = 0;
    queueSearchLevel();
    step_ = Step::searching;
    return std::nullopt;
}

void AtspiMenuRead::queueSearchLevel() {
    for (std::size_t i = 0; i < level_.size(); ++i) {
        const std::string& path = level_[i].path;
        add(path, accessibleInterface, "GetRole", nullptr, [this, i](sd_bus_message* reply, int) {
            auto role = readUint(reply);
            level_[i].role = role.value_or(0);
            level_[i].answered = role.has_value();
        });
        add(path, accessibleInterface, "GetChildren", nullptr, [this, i](sd_bus_message* reply, int) {
            if (auto refs = readReferences(reply))
                for (auto& ref : *refs)
                    level_[i].children.push_back(std::move(ref.path));
        });
        add(path, accessibleInterface, "GetState", nullptr,
            [this, i](sd_bus_message* reply, int) { level_[i].states = readStates(reply).value_or(0); });
    }
}

std::optional<AtspiMenuRead::Outcome> AtspiMenuRead::searchLevel() {
    if (placed_) {
        // The menu bars of the level above have their places: one on screen in the window in front ends
        // the search.
        placed_ = false;
        const bool anyActive =
            std::any_of(frameStates_.begin(), frameStates_.end(),
                        [](std::uint64_t states) { return hasState(states, stateActive); });
        for (const auto& candidate : candidates_) {
            const bool active =
                candidate.frame < frameStates_.size() && hasState(frameStates_[candidate.frame], stateActive);
            if (onScreen(candidate) && (active || !anyActive))
                return choose();
        }
    } else {
        std::vector<SearchNode> next;
        const std::size_t before = candidates_.size();
        for (auto& node : level_) {
            if (node.role == roleMenuBar) {
                if (std::none_of(candidates_.begin(), candidates_.end(),
                                 [&](const Candidate& c) { return c.path == node.path; }))
                    candidates_.push_back({node.path, node.frame, node.states, std::nullopt});
                continue;
            }
            if (!node.answered || !mayHoldMenuBar(node.role))
                continue;
            for (auto& child : node.children)
                next.push_back({std::move(child), node.frame, 0, 0, {}, false});
        }
        level_ = std::move(next);
        ++searchDepth_;
        if (queuePlaces(before)) {
            placed_ = true;
            return std::nullopt;
        }
    }
    if (level_.empty() || searchDepth_ > menuBarSearchDepth)
        return choose();
    queueSearchLevel();
    return std::nullopt;
}

bool AtspiMenuRead::queuePlaces(std::size_t from) {
    bool queued = false;
    for (std::size_t i = from; i < candidates_.size(); ++i) {
        if (!hasState(candidates_[i].states, stateShowing) || !hasState(candidates_[i].states, stateVisible))
            continue;
        add(candidates_[i].path, "org.a11y.atspi.Component", "GetExtents", screenCoordinates,
            [this, i](sd_bus_message* reply, int) { candidates_[i].extents = readExtents(reply); });
        queued = true;
    }
    return queued;
}

bool AtspiMenuRead::onScreen(const Candidate& candidate) const {
    // Showing and visible, and with room on screen: LibreOffice keeps a menu bar of its own beside the
    // one it shows, showing and visible too, but with no height.
    return hasState(candidate.states, stateShowing) && hasState(candidate.states, stateVisible) &&
           (!candidate.extents || (candidate.extents->width > 0 && candidate.extents->height > 0));
}

std::optional<AtspiMenuRead::Outcome> AtspiMenuRead::choose() {
    // On screen first, then in the window in front, then the first found. A lone hidden menu bar is
    // read too: its shortcuts work while it is hidden.
    const Candidate* best = nullptr;
    auto rank = [&](const Candidate& c) {
        const bool active = c.frame < frameStates_.size() && hasState(frameStates_[c.frame], stateActive);
        return std::pair(onScreen(c), active);
    };
    for (const auto& candidate : candidates_)
        if (!best || rank(candidate) > rank(*best))
            best = &candidate;
    if (!best)
        return Outcome::noMenuBar;
    menuBar_ = best->path;
    queueTree();
    step_ = Step::reading;
    return std::nullopt;
}

void AtspiMenuRead::queueTree() {
    nodes_.try_emplace(menuBar_);
    pending_[menuBar_].needed = 1;
    roleKnown(menuBar_, roleMenuBar, 0);
    settle(menuBar_, true);
}

void AtspiMenuRead::visit(const std::string& path, const std::string& parent, int depth) {
    if (depth > maxTreeDepth || nodes_.size() >= maxNodes)
        return;
    auto [it, inserted] = nodes_.try_emplace(path);
    if (!inserted)
        return; // a cycle or a shared child: read once
    it->second.parent = parent;
    pending_[path].needed = 1; // the role
    if (auto cached = cache_.find(path); cached != cache_.end()) {
        it->second.states = cached->second.states;
        roleKnown(path, cached->second.role, depth);
        settle(path, true);
        return;
    }
    // Without the cache, the name and the children (and the states, where they tell hidden entries) are
    // asked for together with the role, so that a menu's elements need one round trip rather than two;
    // what the role does not call for is dropped.
    auto& unread = unread_[path];
    unread.depth = depth;
    if (marksHidden_) {
        ++unread.outstanding;
        add(path, accessibleInterface, "GetState", nullptr, [this, path](sd_bus_message* reply, int) {
            unread_.at(path).states = readStates(reply);
            arrived(path);
        });
    }
    add(path, accessibleInterface, "GetRole", nullptr, [this, path](sd_bus_message* reply, int) {
        unread_.at(path).role = readUint(reply);
        arrived(path);
    });
    add(path, propertiesInterface, "Get", AtspiCalls::property(accessibleInterface, "Name"),
        [this, path](sd_bus_message* reply, int) {
            unread_.at(path).name = readVariantString(reply);
            arrived(path);
        });
    add(path, accessibleInterface, "GetChildren", nullptr, [this, path](sd_bus_message* reply, int) {
        unread_.at(path).children = readReferences(reply);
        arrived(path);
    });
}

void AtspiMenuRead::arrived(const std::string& path) {
    auto it = unread_.find(path);
    if (--it->second.outstanding > 0)
        return;
    Unread unread = std::move(it->second);
    unread_.erase(it);
    if (!unread.role) {
        settle(path, false);
        return;
    }
    auto& node = nodes_.at(path);
    node.role = *unread.role;
    node.states = unread.states;
    const bool entry = isMenuRole(node.role) && node.role != roleSeparator;
    bool ok = true;
    if (entry) {
        ok = unread.name.has_value();
        node.name = std::move(unread.name).value_or("");
    }
    bool leaf = true;
    if (entry || isMenuContainerRole(node.role)) {
        ok = ok && unread.children.has_value();
        if (unread.children) {
            for (const auto& ref : *unread.children)
                node.children.push_back(ref.path);
            leaf = node.children.empty();
            for (const auto& ref : *unread.children)
                visit(ref.path, path, unread.depth + 1);
        }
    }
    if (entry && leaf)
        queueKeyBinding(path, unread.depth);
    settle(path, ok);
}

void AtspiMenuRead::queueKeyBinding(const std::string& path, int depth) {
    // The commands' shortcuts; a top-level menu's title (depth 1) has only its mnemonic, and an item
    // that opens a submenu is no command.
    if (depth < 2)
        return;
    add(path, "org.a11y.atspi.Action", "GetKeyBinding", firstAction,
        [this, path](sd_bus_message* reply, int) {
            if (auto binding = readString(reply))
                nodes_.at(path).keyBinding = std::move(*binding);
        });
}

void AtspiMenuRead::roleKnown(const std::string& path, std::uint32_t role, int depth) {
    nodes_.at(path).role = role;
    const auto cachedIt = cache_.find(path);
    const atspi::CacheItem* cached = cachedIt == cache_.end() ? nullptr : &cachedIt->second;
    const bool entry = isMenuRole(role) && role != roleSeparator;

    if (entry) {
        if (cached) {
            nodes_.at(path).name = cached->name;
        } else {
            ++pending_[path].needed;
            add(path, propertiesInterface, "Get", AtspiCalls::property(accessibleInterface, "Name"),
                [this, path](sd_bus_message* reply, int) {
                    auto name = readVariantString(reply);
                    if (name)
                        nodes_.at(path).name = std::move(*name);
                    settle(path, name.has_value());
                });
        }
    }

    // Qt hangs a submenu below an item of any item role, GTK gives such an item the menu role; the
    // cache says how many children there are, and a cache that lists them all in order saves asking.
    if (entry || isMenuContainerRole(role)) {
        std::vector<const atspi::CacheItem*> listed;
        if (cached) {
            if (auto found = cachedChildren_.find(path); found != cachedChildren_.end())
                listed = found->second;
            std::sort(listed.begin(), listed.end(),
                      [](auto* a, auto* b) { return a->indexInParent < b->indexInParent; });
        }
        bool inOrder = cached && listed.size() == static_cast<std::size_t>(std::max(0, cached->childCount));
        for (std::size_t i = 0; inOrder && i < listed.size(); ++i)
            inOrder = listed[i]->indexInParent == static_cast<std::int32_t>(i);
        if (inOrder) {
            auto& children = nodes_.at(path).children;
            for (const auto* child : listed)
                children.push_back(child->path);
            for (const auto* child : listed)
                visit(child->path, path, depth + 1);
        } else {
            ++pending_[path].needed;
            add(path, accessibleInterface, "GetChildren", nullptr,
                [this, path, depth](sd_bus_message* reply, int) {
                    auto refs = readReferences(reply);
                    if (refs) {
                        auto& children = nodes_.at(path).children;
                        for (const auto& ref : *refs)
                            children.push_back(ref.path);
                        for (const auto& ref : *refs)
                            visit(ref.path, path, depth + 1);
                    }
                    settle(path, refs.has_value());
                });
        }
    }

    // GTK gives an item that opens a submenu the role menu.
    if (entry && role != roleMenu)
        queueKeyBinding(path, depth);
}

void AtspiMenuRead::settle(const std::string& path, bool ok) {
    auto& pending = pending_[path];
    pending.failed = pending.failed || !ok;
    if (--pending.needed == 0 && !pending.failed)
        nodes_.at(path).readable = true;
}

} // namespace pellam::platform

#include "AtspiMenuSnapshot.h"

#include "AtspiCalls.h"
#include "AtspiReply.h"
#include "AtspiRoles.h"

#include <cerrno>
#include <functional>
#include <memory>

namespace pellam::platform {

namespace {

constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
constexpr int menuBarSearchDepth = 6;

int askName(sd_bus_message* m) {
    return sd_bus_message_append(m, "ss", atspi::accessibleInterface, "Name");
}
int askAll(sd_bus_message* m) {
    return sd_bus_message_append(m, "s", atspi::accessibleInterface);
}
int firstAction(sd_bus_message* m) {
    return sd_bus_message_append(m, "i", 0);
}

} // namespace

const AtspiMenuSnapshot::Node* AtspiMenuSnapshot::find(const std::string& path) const {
    auto it = nodes_.find(path);
    return it == nodes_.end() ? nullptr : &it->second;
}

AtspiMenuSnapshot::Outcome AtspiMenuSnapshot::fetch(AtspiCalls& calls, const std::string& busName,
                                                    AtspiMenuSnapshot& out) {
    std::string path;
    const Outcome outcome = findMenuBar(calls, busName, path);
    if (outcome != Outcome::read)
        return outcome;
    out.menuBar_ = path;
    out.nodes_.clear();
    out.readTree(calls, busName);
    // A read cut short by a timeout is not kept: served as is, it would hide whole menus behind
    // unreadable titles, and the caller's retry with a longer timeout would get it back unchanged.
    if (calls.stalled())
        return Outcome::noAnswer;
    return out.find(path) && out.find(path)->readable ? Outcome::read : Outcome::noAnswer;
}

AtspiMenuSnapshot::Outcome AtspiMenuSnapshot::findMenuBar(AtspiCalls& calls, const std::string& busName,
                                                          std::string& path) {
    struct Candidate {
        std::string path;
        std::size_t frame; // index of the frame it lies under
        std::uint32_t role = 0;
        std::vector<std::string> children;
    };
    std::vector<Candidate> level;
    std::vector<bool> activeFrame;
    bool answered = false;

    calls.add(busName, atspi::rootPath, atspi::accessibleInterface, "GetChildren", nullptr,
              [&](sd_bus_message* reply, int) {
                  if (auto refs = atspi::readReferences(reply)) {
                      answered = true;
                      for (auto& ref : *refs)
                          level.push_back({std::move(ref.path), level.size(), 0, {}});
                  }
              });
    calls.run();
    if (!answered)
        return Outcome::noAnswer;
    activeFrame.assign(level.size(), false);
    for (std::size_t i = 0; i < level.size(); ++i) {
        calls.add(busName, level[i].path, atspi::accessibleInterface, "GetState", nullptr,
                  [&, i](sd_bus_message* reply, int) {
                      activeFrame[i] = (atspi::readStates(reply).value_or(0) >> atspi::stateActive) & 1;
                  });
    }

    for (int depth = 0; depth < menuBarSearchDepth && !level.empty(); ++depth) {
        for (auto& node : level) {
            calls.add(
                busName, node.path, atspi::accessibleInterface, "GetRole", nullptr,
                [&node](sd_bus_message* reply, int) { node.role = atspi::readUint(reply).value_or(0); });
            calls.add(busName, node.path, atspi::accessibleInterface, "GetChildren", nullptr,
                      [&node](sd_bus_message* reply, int) {
                          if (auto refs = atspi::readReferences(reply))
                              for (auto& ref : *refs)
                                  node.children.push_back(std::move(ref.path));
                      });
        }
        calls.run();
        if (calls.stalled())
            return Outcome::noAnswer;
        const Candidate* found = nullptr;
        for (const auto& node : level) {
            if (node.role == atspi::roleMenuBar &&
                (!found || (activeFrame[node.frame] && !activeFrame[found->frame])))
                found = &node;
        }
        if (found) {
            path = found->path;
            return Outcome::read;
        }
        std::vector<Candidate> next;
        for (const auto& node : level) {
            // Menus hang off menu bars; nothing else of a window holds the one we look for.
            if (node.role == atspi::roleMenu || node.role == atspi::roleMenuItem)
                continue;
            for (const auto& child : node.children)
                next.push_back({child, node.frame, 0, {}});
        }
        level = std::move(next);
    }
    return Outcome::noMenuBar;
}

void AtspiMenuSnapshot::readTree(AtspiCalls& calls, const std::string& busName) {
    // A node's requests go out together and its children are queued as soon as its child list
    // arrives, so the whole tree is in flight without waiting level by level. Below the top-level
    // menus (the items) one property list gives the name and whether there is a submenu, so leaves
    // cost two requests, not four: the toolkit spends most of a read on message handling.
    struct Progress {
        int needed = 0;
        int arrived = 0;
        bool failed = false;
    };
    std::function<void(const std::string&, const std::string&, int)> visit;
    visit = [&](const std::string& path, const std::string& parent, int depth) {
        auto [it, inserted] = nodes_.try_emplace(path);
        if (!inserted)
            return; // a cycle or a shared child: read once
        it->second.parent = parent;
        auto progress = std::make_shared<Progress>();
        auto node = [this, path]() -> Node& { return nodes_.at(path); };
        auto complete = [node, progress](bool ok) {
            progress->failed = progress->failed || !ok;
            if (++progress->arrived == progress->needed && !progress->failed)
                node().readable = true;
        };
        auto listChildren = [&, node, complete, path, depth] {
            calls.add(busName, path, atspi::accessibleInterface, "GetChildren", nullptr,
                      [&, node, complete, path, depth](sd_bus_message* reply, int) {
                          auto refs = atspi::readReferences(reply);
                          if (refs) {
                              for (auto& ref : *refs)
                                  node().children.push_back(ref.path);
                              for (auto& ref : *refs)
                                  visit(ref.path, path, depth + 1);
                          }
                          complete(refs.has_value());
                      });
        };
        if (depth < 2) {
            progress->needed = 3;
            calls.add(busName, path, propertiesInterface, "Get", askName,
                      [node, complete](sd_bus_message* reply, int) {
                          auto name = atspi::readVariantString(reply);
                          if (name)
                              node().name = std::move(*name);
                          complete(name.has_value());
                      });
            calls.add(busName, path, atspi::accessibleInterface, "GetRole", nullptr,
                      [node, complete](sd_bus_message* reply, int) {
                          auto role = atspi::readUint(reply);
                          if (role)
                              node().role = *role;
                          complete(role.has_value());
                      });
            listChildren();
            return;
        }
        progress->needed = 1;
        calls.add(busName, path, propertiesInterface, "GetAll", askAll,
                  [node, complete, progress, listChildren](sd_bus_message* reply, int) {
                      auto read = atspi::readNameAndCount(reply);
                      if (read) {
                          node().name = std::move(read->name);
                          node().role = read->childCount > 0 ? atspi::roleMenu : atspi::roleMenuItem;
                          if (read->childCount > 0) {
                              ++progress->needed;
                              listChildren();
                          }
                      }
                      complete(read.has_value());
                  });
        calls.add(busName, path, "org.a11y.atspi.Action", "GetKeyBinding", firstAction,
                  [node](sd_bus_message* reply, int) {
                      if (auto binding = atspi::readString(reply))
                          node().keyBinding = std::move(*binding);
                  });
    };
    visit(menuBar_, {}, 0);
    calls.run();
}

} // namespace pellam::platform

#include "FakeAccessibility.h"

#include <algorithm>
#include <limits>
#include <set>

namespace pellam::platform {

class FakeAccessibility::Handle final : public AXElementRef {
public:
    // Seconds since the reference date, by the fake clock; infinite until set.
    using Deadline = std::shared_ptr<std::atomic<double>>;

    Handle(FakeNode node, std::int32_t pid, Deadline deadline)
        : node(std::move(node)), pid(pid), deadline(std::move(deadline)) {}
    FakeNode node;
    std::int32_t pid; // of the application the element was reached from; 0 for the system-wide element
    std::atomic<float> timeout = 0.0f;
    const Deadline deadline;
};

namespace {

// A missing application still yields an element, as on the desktop; requests to it fail.
FakeNode deadElement() {
    auto node = FakeElement::make("AXApplication");
    node->valid = false;
    return node;
}

// Visits every element reachable from root through element-valued attributes, each once.
template <class Visit> void forEachNode(const FakeNode& root, Visit visit) {
    std::vector<FakeNode> pending{root};
    std::set<const FakeElement*> seen;
    while (!pending.empty()) {
        FakeNode node = std::move(pending.back());
        pending.pop_back();
        if (!node || !seen.insert(node.get()).second) {
            continue;
        }
        visit(*node);
        for (const auto& [name, value] : node->attributes) {
            if (auto* child = std::get_if<FakeNode>(&value)) {
                pending.push_back(*child);
            } else if (auto* list = std::get_if<std::vector<FakeNode>>(&value)) {
                pending.insert(pending.end(), list->begin(), list->end());
            }
        }
    }
}

AXElementHandle wrap(FakeNode node, std::int32_t pid, FakeAccessibility::Handle::Deadline deadline) {
    return std::make_shared<FakeAccessibility::Handle>(std::move(node), pid, std::move(deadline));
}

FakeAccessibility::Handle::Deadline noDeadline() {
    return std::make_shared<std::atomic<double>>(std::numeric_limits<double>::infinity());
}

// Deepest element of the tree whose frame holds the point.
FakeNode hitTest(const FakeNode& node, float x, float y, int depth = 0) {
    if (!node || depth > 64) {
        return nullptr;
    }
    for (const auto& child : node->children()) {
        if (auto hit = hitTest(child, x, y, depth + 1)) {
            return hit;
        }
    }
    auto position = node->attributes.find("AXPosition");
    auto size = node->attributes.find("AXSize");
    if (position == node->attributes.end() || size == node->attributes.end()) {
        return nullptr;
    }
    auto* p = std::get_if<AXPoint>(&position->second);
    auto* s = std::get_if<AXSize>(&size->second);
    if (p && s && x >= p->x && y >= p->y && x < p->x + s->width && y < p->y + s->height) {
        return node;
    }
    return nullptr;
}

} // namespace

FakeNode FakeAccessibility::addApplication(std::int32_t pid, FakeNode menuBar) {
    auto app = FakeElement::make("AXApplication");
    if (menuBar) {
        app->set("AXMenuBar", std::move(menuBar));
    }
    std::lock_guard lock(mutex_);
    applications_[pid] = app;
    return app;
}

void FakeAccessibility::terminate(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    auto it = applications_.find(pid);
    if (it == applications_.end()) {
        return;
    }
    forEachNode(it->second, [](FakeElement& node) { node.valid = false; });
    applications_.erase(it);
}

AXElementHandle FakeAccessibility::createApplication(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    auto it = applications_.find(pid);
    return wrap(it != applications_.end() ? it->second : deadElement(), pid, noDeadline());
}

AXElementHandle FakeAccessibility::createSystemWide() {
    return wrap(systemWide_, 0, noDeadline());
}

AXError FakeAccessibility::setMessagingTimeout(const AXElementHandle& element, float seconds) {
    auto* handle = dynamic_cast<Handle*>(element.get());
    if (!handle || seconds < 0) {
        return AXError::illegalArgument;
    }
    handle->timeout = seconds;
    return AXError::success;
}

AXError FakeAccessibility::setDeadline(const AXElementHandle& element, double seconds) {
    auto* handle = dynamic_cast<Handle*>(element.get());
    if (!handle || !(seconds >= 0)) {
        return AXError::illegalArgument;
    }
    *handle->deadline = (clock_.now() + seconds).sinceReference();
    return AXError::success;
}

AXError FakeAccessibility::answer(const Handle& handle) {
    ++requests_;
    const float set = handle.timeout;
    const double left = *handle.deadline - clock_.now().sinceReference();
    const double timeout = std::min<double>(set > 0 ? set : defaultTimeout, std::max(0.0, left));
    const FakeElement& node = *handle.node;
    if (node.delay > timeout || left <= 0) {
        clock_.advance(timeout);
        return AXError::cannotComplete;
    }
    clock_.advance(node.delay);
    if (!node.valid) {
        return AXError::invalidUIElement;
    }
    return node.failure;
}

AXResult<AXValue> FakeAccessibility::copyAttributeValue(const AXElementHandle& element,
                                                        std::string_view name) {
    auto* handle = dynamic_cast<Handle*>(element.get());
    if (!handle) {
        return {AXError::illegalArgument, {}};
    }
    if (AXError error = answer(*handle); error != AXError::success) {
        return {error, {}};
    }
    // Copied under the lock, made into handles outside it: one application's long lists hold up no
    // other application's requests.
    FakeValue found;
    {
        std::lock_guard lock(mutex_);
        const auto& attributes = handle->node->attributes;
        auto it = attributes.find(name);
        if (it == attributes.end()) {
            return {AXError::noValue, {}};
        }
        found = it->second;
    }
    const std::int32_t pid = handle->pid;
    const Handle::Deadline& deadline = handle->deadline;
    AXValue value = std::visit(
        [pid, &deadline](const auto& v) -> AXValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, FakeNode>) {
                return wrap(v, pid, deadline);
            } else if constexpr (std::is_same_v<V, std::vector<FakeNode>>) {
                std::vector<AXElementHandle> handles;
                handles.reserve(v.size());
                for (const auto& node : v) {
                    handles.push_back(wrap(node, pid, deadline));
                }
                return handles;
            } else {
                return v;
            }
        },
        found);
    return {AXError::success, std::move(value)};
}

AXResult<std::int64_t> FakeAccessibility::attributeValueCount(const AXElementHandle& element,
                                                              std::string_view name) {
    auto* handle = dynamic_cast<Handle*>(element.get());
    if (!handle) {
        return {AXError::illegalArgument, 0};
    }
    if (AXError error = answer(*handle); error != AXError::success) {
        return {error, 0};
    }
    std::lock_guard lock(mutex_);
    const auto& attributes = handle->node->attributes;
    auto it = attributes.find(name);
    if (it == attributes.end()) {
        return {AXError::noValue, 0};
    }
    auto* list = std::get_if<std::vector<FakeNode>>(&it->second);
    if (!list) {
        return {AXError::illegalArgument, 0};
    }
    return {AXError::success, static_cast<std::int64_t>(list->size())};
}

// The scripted elements stay where they are: the release time changes nothing.
AXResult<AXElementHandle> FakeAccessibility::copyElementAtPosition(const AXElementHandle& systemWide, float x,
                                                                   float y, std::optional<Date>) {
    auto* handle = dynamic_cast<Handle*>(systemWide.get());
    if (!handle) {
        return {AXError::illegalArgument, nullptr};
    }
    if (AXError error = answer(*handle); error != AXError::success) {
        return {error, nullptr};
    }
    std::lock_guard lock(mutex_);
    for (const auto& [pid, app] : applications_) {
        if (auto hit = hitTest(app, x, y)) {
            return {AXError::success, wrap(hit, pid, handle->deadline)};
        }
    }
    return {AXError::noValue, nullptr};
}

AXResult<std::int32_t> FakeAccessibility::pid(const AXElementHandle& element) {
    auto* handle = dynamic_cast<Handle*>(element.get());
    if (!handle || !handle->node->valid || handle->pid == 0) {
        return {AXError::invalidUIElement, 0};
    }
    return {AXError::success, handle->pid};
}

} // namespace pellam::platform

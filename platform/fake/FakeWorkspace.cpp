#include "FakeWorkspace.h"

#include <algorithm>

namespace pellam::platform {

// Shared with the observations, so that one outliving the workspace unregisters from nothing harmful.
struct FakeWorkspace::Observers {
    std::map<int, ActivationHandler> handlers;
    int next = 0;
};

namespace {

class FakeObservation : public Workspace::Observation {
public:
    using Handlers = std::map<int, Workspace::ActivationHandler>;
    FakeObservation(std::weak_ptr<void> owner, Handlers* handlers, int id)
        : owner_(std::move(owner)), handlers_(handlers), id_(id) {}
    ~FakeObservation() override {
        if (auto alive = owner_.lock()) {
            handlers_->erase(id_);
        }
    }

private:
    std::weak_ptr<void> owner_;
    Handlers* handlers_;
    int id_;
};

} // namespace

FakeWorkspace::FakeWorkspace() : observers_(std::make_shared<Observers>()) {}

FakeWorkspace::~FakeWorkspace() = default;

std::optional<RunningApplication> FakeWorkspace::frontmostApplication() {
    return application(frontmost_);
}

std::optional<RunningApplication> FakeWorkspace::application(std::int32_t pid) {
    const auto found =
        std::find_if(apps_.begin(), apps_.end(), [&](const auto& app) { return app.pid == pid; });
    return found == apps_.end() ? std::nullopt : std::optional(*found);
}

std::unique_ptr<Workspace::Observation> FakeWorkspace::observeActivations(ActivationHandler handler) {
    const int id = observers_->next++;
    observers_->handlers.emplace(id, std::move(handler));
    return std::make_unique<FakeObservation>(observers_, &observers_->handlers, id);
}

void FakeWorkspace::launch(const RunningApplication& app) {
    if (auto found =
            std::find_if(apps_.begin(), apps_.end(), [&](const auto& a) { return a.pid == app.pid; });
        found != apps_.end()) {
        *found = app;
    } else {
        apps_.push_back(app);
    }
}

void FakeWorkspace::terminate(std::int32_t pid) {
    std::erase_if(apps_, [&](const auto& app) { return app.pid == pid; });
    if (frontmost_ == pid) {
        frontmost_ = 0;
    }
}

bool FakeWorkspace::activate(std::int32_t pid) {
    const bool running = application(pid).has_value();
    if (pid == frontmost_) {
        return running;
    }
    frontmost_ = pid;
    if (pid != 0) {
        announce(pid);
    }
    return running;
}

void FakeWorkspace::loseFront() {
    frontmost_ = 0;
    announce(0);
}

void FakeWorkspace::showDesktop() {
    frontmost_ = 0;
    announce(desktopInFront);
}

void FakeWorkspace::announce(std::int32_t pid) {
    // Copies: a handler may end its own observation.
    const auto handlers = observers_->handlers;
    for (const auto& [id, handler] : handlers) {
        if (observers_->handlers.contains(id)) {
            handler(pid);
        }
    }
}

std::size_t FakeWorkspace::observerCount() const {
    return observers_->handlers.size();
}

} // namespace pellam::platform

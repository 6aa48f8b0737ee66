#include "FakeGlobalInput.h"

namespace pellam::platform {

bool FakeGlobalInput::start(Handler handler) {
    if (running_) {
        return true;
    }
    if (!available_ || !access_) {
        return false;
    }
    handler_ = std::move(handler);
    running_ = true;
    ++starts_;
    return true;
}

void FakeGlobalInput::stop() {
    running_ = false;
    handler_ = nullptr;
}

bool FakeGlobalInput::push(const InputEvent& event) {
    if (!running_ || !handler_) {
        return false;
    }
    // A copy: the handler may stop the source.
    const auto handler = handler_;
    handler(event);
    return true;
}

} // namespace pellam::platform

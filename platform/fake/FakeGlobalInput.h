#pragma once

#include "platform/GlobalInput.h"

namespace pellam::platform {

// Global input that tests feed by hand. Delivery is immediate, on the caller's thread.
class FakeGlobalInput : public GlobalInput {
public:
    bool start(Handler handler) override;
    void stop() override;
    bool isRunning() const override { return running_; }

    // When false, start fails as it does without permission.
    void setAvailable(bool available) { available_ = available; }
    // Hands the event to the handler if running; false when it was dropped.
    bool push(const InputEvent& event);
    int startCount() const { return starts_; }

private:
    Handler handler_;
    bool running_ = false;
    bool available_ = true;
    int starts_ = 0;
};

} // namespace pellam::platform

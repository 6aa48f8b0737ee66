#pragma once

#include "platform/GlobalInput.h"

namespace pellam::platform {

// Global input that tests feed by hand. Delivery is immediate, on the caller's thread.
class FakeGlobalInput : public GlobalInput {
public:
    bool start(Handler handler) override;
    void stop() override;
    bool isRunning() const override { return running_; }
    bool hasAccess() const override { return access_; }

    // When false, start fails as it does without permission.
    void setAvailable(bool available) { available_ = available; }
    // When false, the devices are withheld: start fails until access is given back.
    void setAccess(bool access) { access_ = access; }
    // Hands the event to the handler if running; false when it was dropped.
    bool push(const InputEvent& event);
    int startCount() const { return starts_; }

private:
    Handler handler_;
    bool running_ = false;
    bool available_ = true;
    bool access_ = true;
    int starts_ = 0;
};

} // namespace pellam::platform

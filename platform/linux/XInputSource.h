#pragma once

#include "platform/GlobalInput.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class QSocketNotifier;
class QTimer;
typedef struct _XDisplay Display;

namespace pellam::platform {

// Global input from the X server's XInput2 raw events on the root window: left-button presses and
// releases, key presses and modifier changes of every client, observed without grabbing anything.
// When the connection breaks it reports `disabled` and connects again, waiting longer after each failure.
class XInputSource : public GlobalInput {
public:
    // displayName empty: the DISPLAY of the environment.
    explicit XInputSource(std::string displayName = {});
    ~XInputSource() override;
    XInputSource(const XInputSource&) = delete;
    XInputSource& operator=(const XInputSource&) = delete;

    bool start(Handler handler) override;
    void stop() override;
    bool isRunning() const override;

private:
    struct DisplayCloser {
        void operator()(Display* display) const;
    };

    bool subscribe();
    void unsubscribe();
    void readEvents();
    void connectionLost();
    void resubscribe();
    void deliver(const InputEvent& event);

    std::string displayName_;
    Handler handler_;
    std::unique_ptr<Display, DisplayCloser> display_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> retryTimer_;
    int xiOpcode_ = 0;
    bool running_ = false;
    bool ioFailed_ = false;
    bool reading_ = false; // inside the notifier's signal
    int retryDelayMs_ = 0;
    std::set<std::uint32_t> heldModifiers_; // X key codes of the modifier keys held down
};

} // namespace pellam::platform

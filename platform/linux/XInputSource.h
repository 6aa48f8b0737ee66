#pragma once

#include "ScreenScale.h"
#include "platform/GlobalInput.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;
typedef struct _XDisplay Display;

namespace pellam::platform {

// Global input from the X server's XInput2 raw events on the root window: left-button presses and
// releases and key presses of every client, observed without grabbing anything; modifier flags from the
// keyboard's XKB state, so that they follow the keymap (Caps Lock made a Control key is Control). Presses
// of the other buttons (the wheel's clicks among them) and smooth scrolling (motion along a device's
// scroll axes) are reported as `otherPointer`. Motion is watched only while a modifier is held: it comes
// with every move of the pointer and matters only to a held trigger.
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

    // Click positions are reported in the logical pixels of this scale (the X server's are device pixels).
    void setScreenScale(ScreenScale scale) { scale_ = std::move(scale); }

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
    void keymapChanged(std::vector<InputEvent>& events);
    // Which keys are modifiers, and which modifier bits are Alt and Super, under the current keymap.
    void readKeymap();
    // Which axes of each device scroll, after a device comes, goes or changes.
    void readDevices();
    // Whether motion of the device along the axes of `mask` (XInput2's valuator mask) is a scroll.
    bool scrolls(int sourceDevice, int device, const unsigned char* mask, int maskLength) const;
    // Asks for the events wanted now, when that changed (or anew): motion only while a modifier is held.
    void selectEvents(bool anew = false);
    std::uint64_t flagsOf(unsigned modifiers) const;
    std::uint64_t currentFlags() const;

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
    int xkbEventBase_ = 0;
    std::bitset<256> modifierKeys_; // X key codes bound to a modifier
    unsigned altMask_ = 0;
    unsigned superMask_ = 0;
    std::uint64_t flags_ = 0;                 // the flags of the modifiers held, as last reported
    std::map<int, std::uint64_t> scrollAxes_; // per device, a bit for each scroll axis (the first 64)
    bool motionSelected_ = false;
    ScreenScale scale_;
};

} // namespace pellam::platform

#pragma once

#include <linux/input.h>

#include <cstdint>
#include <map>
#include <optional>

namespace pellam::platform {

// Tells taps on touchpads and touch screens from the touches that move the pointer. A tap is a touch lifted
// within tapTime of its start that moved less than tapTravel: a finger resting to move the pointer stays
// longer or travels farther, so moving the pointer is never one. Positions are in the device's units,
// converted by the resolution it states.
class TouchTaps {
public:
    struct Tap {
        std::int64_t began = 0; // microseconds on the device's clock
        std::int64_t ended = 0;
    };

    // One event of `device`; the tap it ends, if it ends one.
    std::optional<Tap> handle(int device, const input_event& event);
    // Units per millimetre of the device's touch position, as the device states it; 0 when it does not.
    void setResolution(int device, int unitsPerMillimetre);
    void removeDevice(int device);

    static constexpr std::int64_t tapTime = 180'000; // microseconds
    static constexpr double tapTravel = 2;           // millimetres
    // Assumed for devices that state no resolution.
    static constexpr int fallbackResolution = 10;

private:
    // One finger's contact, in the device's units and clock.
    struct Touch {
        bool touching = false;
        bool starting = false;  // the position reported in the touch's first frame is its start
        std::int64_t since = 0; // microseconds
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t startX = 0;
        std::int32_t startY = 0;
        double farthest = 0; // squared device units from the start
        int resolution = 0;
    };

    std::map<int, Touch> touches_;
};

} // namespace pellam::platform

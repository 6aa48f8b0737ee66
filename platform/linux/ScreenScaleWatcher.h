#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ScreenScale.h"

class QObject;
class QScreen;

namespace pellam::platform {

// Keeps the backends' screen scale current on the GUI thread: it hands each consumer the scale of Qt's
// screens at once and again whenever a screen comes or goes or changes its geometry or DPI (and with it
// its device-pixel ratio). Several changes in one turn of the event loop are handed over once.
class ScreenScaleWatcher {
public:
    using Consumer = std::function<void(const ScreenScale&)>;

    // Needs the application object.
    explicit ScreenScaleWatcher(std::vector<Consumer> consumers);
    ~ScreenScaleWatcher();
    ScreenScaleWatcher(const ScreenScaleWatcher&) = delete;
    ScreenScaleWatcher& operator=(const ScreenScaleWatcher&) = delete;

private:
    void watch(QScreen* screen);
    void schedule();
    void refresh();

    std::vector<Consumer> consumers_;
    ScreenScale current_;
    bool scheduled_ = false;
    std::unique_ptr<QObject> context_; // every connection ends with it
};

} // namespace pellam::platform

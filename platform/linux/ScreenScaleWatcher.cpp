#include "ScreenScaleWatcher.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTimer>

namespace pellam::platform {

ScreenScaleWatcher::ScreenScaleWatcher(std::vector<Consumer> consumers)
    : consumers_(std::move(consumers)), current_(ScreenScale::ofScreens()),
      context_(std::make_unique<QObject>()) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application) {
        QObject::connect(application, &QGuiApplication::screenAdded, context_.get(), [this](QScreen* screen) {
            watch(screen);
            schedule();
        });
        QObject::connect(application, &QGuiApplication::screenRemoved, context_.get(),
                         [this] { schedule(); });
        QObject::connect(application, &QGuiApplication::primaryScreenChanged, context_.get(),
                         [this] { schedule(); });
        for (QScreen* screen : QGuiApplication::screens()) {
            watch(screen);
        }
    }
    for (const auto& consumer : consumers_) {
        consumer(current_);
    }
}

ScreenScaleWatcher::~ScreenScaleWatcher() = default;

void ScreenScaleWatcher::watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, context_.get(), [this] { schedule(); });
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, context_.get(), [this] { schedule(); });
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, context_.get(), [this] { schedule(); });
}

// Built once the event loop comes round again: by then a screen on its way out is off the list, and a change
// that moves several screens at once is seen whole.
void ScreenScaleWatcher::schedule() {
    if (scheduled_) {
        return;
    }
    scheduled_ = true;
    QTimer::singleShot(0, context_.get(), [this] { refresh(); });
}

void ScreenScaleWatcher::refresh() {
    scheduled_ = false;
    auto scale = ScreenScale::ofScreens();
    if (scale == current_) {
        return;
    }
    current_ = std::move(scale);
    for (const auto& consumer : consumers_) {
        consumer(current_);
    }
}

} // namespace pellam::platform

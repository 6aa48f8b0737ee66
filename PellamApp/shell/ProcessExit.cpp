#include "ProcessExit.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace pellam {

namespace {

// exit() knows no context: the live instance is the one thing it can reach.
std::atomic<ProcessExit*> live{nullptr};

} // namespace

ProcessExit::ProcessExit(std::function<void()> work)
    : work_(std::move(work)), owner_(std::this_thread::get_id()) {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(&ProcessExit::atExit); });
    live = this;
}

ProcessExit::~ProcessExit() {
    ProcessExit* self = this;
    live.compare_exchange_strong(self, nullptr);
}

void ProcessExit::atExit() {
    ProcessExit* instance = live.exchange(nullptr);
    if (instance && instance->owner_ == std::this_thread::get_id() && instance->work_) {
        instance->work_();
    }
}

} // namespace pellam

#include "UdevInputDevices.h"

#include "EvdevInputSource.h"
#include "Log.h"

#include <fcntl.h>
#include <libudev.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace pellam::platform {

namespace {

// The kinds of device whose keys or left button Pellam listens to.
bool isInput(udev_device* device) {
    const char* name = udev_device_get_sysname(device);
    if (name == nullptr || !std::string_view(name).starts_with("event")) {
        return false;
    }
    for (const char* property : {"ID_INPUT_KEYBOARD", "ID_INPUT_MOUSE", "ID_INPUT_TOUCHPAD"}) {
        const char* value = udev_device_get_property_value(device, property);
        if (value != nullptr && std::string_view(value) == "1") {
            return true;
        }
    }
    return false;
}

} // namespace

void UdevInputDevices::Free::operator()(udev* context) const {
    udev_unref(context);
}

void UdevInputDevices::Free::operator()(udev_monitor* monitor) const {
    udev_monitor_unref(monitor);
}

UdevInputDevices::UdevInputDevices(EvdevInputSource& source) : source_(&source) {}

UdevInputDevices::~UdevInputDevices() {
    notifier_.reset();
    for (const auto& [node, id] : ids_) {
        source_->removeDevice(id);
    }
}

UdevInputDevices::Scan UdevInputDevices::start() {
    if (!udev_) {
        udev_.reset(udev_new());
        if (!udev_) {
            Log::error("input devices: udev is not available");
            return scan_;
        }
    }
    // The monitor first, so that nothing plugged in during the scan is missed.
    if (!monitor_) {
        monitor_.reset(udev_monitor_new_from_netlink(udev_.get(), "udev"));
        if (monitor_ &&
            udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "input", nullptr) >= 0 &&
            udev_monitor_enable_receiving(monitor_.get()) >= 0) {
            notifier_ =
                std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_.get()), QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                             [this] { changed(); });
        } else {
            // Devices plugged in later go unseen; those there now still work.
            monitor_.reset();
            Log::error("input devices: cannot follow devices being plugged in");
        }
    }
    scan_ = {};
    udev_enumerate* enumerate = udev_enumerate_new(udev_.get());
    if (enumerate == nullptr) {
        return scan_;
    }
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate); entry != nullptr;
         entry = udev_list_entry_get_next(entry)) {
        if (udev_device* device =
                udev_device_new_from_syspath(udev_.get(), udev_list_entry_get_name(entry))) {
            consider(device);
            udev_device_unref(device);
        }
    }
    udev_enumerate_unref(enumerate);
    return scan_;
}

void UdevInputDevices::consider(udev_device* device) {
    const char* node = udev_device_get_devnode(device);
    if (node == nullptr || !isInput(device)) {
        return;
    }
    if (ids_.contains(node)) { // open since an earlier scan
        ++scan_.opened;
        return;
    }
    const int fd = ::open(node, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) {
            ++scan_.denied;
        } else {
            Log::error(std::string("input devices: cannot open ") + node + ": " + std::strerror(errno));
        }
        return;
    }
    const int id = nextId_++;
    ids_.emplace(node, id);
    source_->addDevice(id, EvdevStream(fd));
    ++scan_.opened;
}

void UdevInputDevices::changed() {
    while (udev_device* device = udev_monitor_receive_device(monitor_.get())) {
        const std::string_view action = udev_device_get_action(device) ? udev_device_get_action(device) : "";
        const char* node = udev_device_get_devnode(device);
        if (action == "add") {
            consider(device);
        } else if (action == "remove" && node != nullptr) {
            if (const auto found = ids_.find(node); found != ids_.end()) {
                source_->removeDevice(found->second);
                ids_.erase(found);
                --scan_.opened;
            }
        }
        udev_device_unref(device);
    }
}

} // namespace pellam::platform

#pragma once

#include "platform/SettingsStore.h"

#include <memory>
#include <mutex>

class QSettings;

namespace pellam::platform {

// The user's settings in QSettings' native store (~/.config/Pellam/Pellam.conf, under
// $XDG_CONFIG_HOME when set), with registered fallbacks kept in memory and never written. The file holds
// text, so a stored value reads back as text or a list of texts; a number or a flag is read from text that
// parses as one, and a list of one text reads back as that text.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    ~QtSettingsStore() override;
    QtSettingsStore(const QtSettingsStore&) = delete;
    QtSettingsStore& operator=(const QtSettingsStore&) = delete;

    void registerDefaults(const std::map<std::string, Value>& defaults) override;
    std::optional<std::string> string(const std::string& key) const override;
    std::optional<double> number(const std::string& key) const override;
    std::optional<bool> boolean(const std::string& key) const override;
    std::optional<StringList> stringList(const std::string& key) const override;
    void set(const std::string& key, const Value& value) override;
    void remove(const std::string& key) override;

private:
    // The stored text or list of a key, else absent.
    std::optional<Value> stored(const std::string& key) const;
    std::optional<Value> fallback(const std::string& key) const;

    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
    std::map<std::string, Value> defaults_;
};

} // namespace pellam::platform

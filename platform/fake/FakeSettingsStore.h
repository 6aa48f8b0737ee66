#pragma once

#include "platform/SettingsStore.h"

#include <mutex>

namespace pellam::platform {

// Settings in memory with the fallback rules of the real store: a stored value hides the registered one;
// a number reads from text that parses as one; a text and a list of that one text are alike.
class FakeSettingsStore : public SettingsStore {
public:
    void registerDefaults(const std::map<std::string, Value>& defaults) override;
    std::optional<std::string> string(const std::string& key) const override;
    std::optional<double> number(const std::string& key) const override;
    std::optional<bool> boolean(const std::string& key) const override;
    std::optional<StringList> stringList(const std::string& key) const override;
    void set(const std::string& key, const Value& value) override;
    void remove(const std::string& key) override;

private:
    std::optional<Value> lookup(const std::string& key) const;

    mutable std::mutex mutex_;
    std::map<std::string, Value> stored_;
    std::map<std::string, Value> defaults_;
};

} // namespace pellam::platform

#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pellam::platform {

// The user's stored settings, with fallbacks registered at start that are never written. A text and
// a list holding just that text are the same value: the real store's file cannot tell them apart.
class SettingsStore {
public:
    using StringList = std::vector<std::string>;
    using Value = std::variant<bool, double, std::string, StringList>;

    virtual ~SettingsStore() = default;

    virtual void registerDefaults(const std::map<std::string, Value>& defaults) = 0;
    // The stored value, else the registered fallback; absent when neither exists or the type differs.
    virtual std::optional<std::string> string(const std::string& key) const = 0;
    virtual std::optional<double> number(const std::string& key) const = 0;
    virtual std::optional<bool> boolean(const std::string& key) const = 0;
    virtual std::optional<StringList> stringList(const std::string& key) const = 0;
    virtual void set(const std::string& key, const Value& value) = 0;
    virtual void remove(const std::string& key) = 0;
};

} // namespace pellam::platform

#include "FakeSettingsStore.h"

#include <charconv>
#include <cmath>

namespace pellam::platform {
namespace {

// A text, or the one text of a list holding one: the real store reads both back alike.
const std::string* textOf(const SettingsStore::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return text;
    }
    const auto* list = std::get_if<SettingsStore::StringList>(&value);
    return list && list->size() == 1 ? &list->front() : nullptr;
}

} // namespace

void FakeSettingsStore::registerDefaults(const std::map<std::string, Value>& defaults) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : defaults) {
        defaults_.insert_or_assign(key, value);
    }
}

std::optional<std::string> FakeSettingsStore::string(const std::string& key) const {
    const auto value = lookup(key);
    const auto* text = value ? textOf(*value) : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

std::optional<double> FakeSettingsStore::number(const std::string& key) const {
    const auto value = lookup(key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* number = std::get_if<double>(&*value)) {
        return *number;
    }
    const auto* text = textOf(*value);
    if (text == nullptr || text->empty()) {
        return std::nullopt;
    }
    double parsed = 0;
    const auto* end = text->data() + text->size();
    const auto [next, error] = std::from_chars(text->data(), end, parsed);
    if (error != std::errc() || next != end || !std::isfinite(parsed)) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<bool> FakeSettingsStore::boolean(const std::string& key) const {
    const auto value = lookup(key);
    const auto* flag = value ? std::get_if<bool>(&*value) : nullptr;
    return flag ? std::optional(*flag) : std::nullopt;
}

std::optional<SettingsStore::StringList> FakeSettingsStore::stringList(const std::string& key) const {
    const auto value = lookup(key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* list = std::get_if<StringList>(&*value)) {
        return *list;
    }
    if (const auto* text = std::get_if<std::string>(&*value)) {
        return StringList{*text};
    }
    return std::nullopt;
}

void FakeSettingsStore::set(const std::string& key, const Value& value) {
    std::lock_guard lock(mutex_);
    stored_.insert_or_assign(key, value);
}

void FakeSettingsStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    stored_.erase(key);
}

std::optional<SettingsStore::Value> FakeSettingsStore::lookup(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (const auto found = stored_.find(key); found != stored_.end()) {
        return found->second;
    }
    if (const auto found = defaults_.find(key); found != defaults_.end()) {
        return found->second;
    }
    return std::nullopt;
}

} // namespace pellam::platform

#include "QtSettingsStore.h"

#include <QLocale>
#include <QSettings>

#include <charconv>
#include <cmath>

namespace pellam::platform {
namespace {

// The whole text as a number, as user defaults read a number from text; absent otherwise.
std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || next != end || text.empty() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString keyOf(const std::string& key) {
    return QString::fromStdString(key);
}

} // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(
          std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Pellam", "Pellam")) {}

QtSettingsStore::~QtSettingsStore() = default;

void QtSettingsStore::registerDefaults(const std::map<std::string, Value>& defaults) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : defaults) {
        defaults_.insert_or_assign(key, value);
    }
}

std::optional<std::string> QtSettingsStore::string(const std::string& key) const {
    if (auto text = stored(key)) {
        return text;
    }
    const auto value = fallback(key);
    const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

std::optional<double> QtSettingsStore::number(const std::string& key) const {
    if (const auto text = stored(key)) {
        return parseNumber(*text);
    }
    const auto value = fallback(key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* number = std::get_if<double>(&*value)) {
        return *number;
    }
    if (const auto* text = std::get_if<std::string>(&*value)) {
        return parseNumber(*text);
    }
    return std::nullopt;
}

std::optional<bool> QtSettingsStore::boolean(const std::string& key) const {
    if (const auto text = stored(key)) {
        if (*text == "true" || *text == "false") {
            return *text == "true";
        }
        return std::nullopt;
    }
    const auto value = fallback(key);
    const auto* flag = value ? std::get_if<bool>(&*value) : nullptr;
    return flag ? std::optional(*flag) : std::nullopt;
}

void QtSettingsStore::set(const std::string& key, const Value& value) {
    std::lock_guard lock(mutex_);
    const QVariant variant = std::visit(
        [](const auto& v) -> QVariant {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return QString::fromStdString(v);
            } else if constexpr (std::is_same_v<T, double>) {
                // Shortest text that reads back as the same number.
                return QString::number(v, 'g', QLocale::FloatingPointShortest);
            } else {
                return QString(v ? "true" : "false");
            }
        },
        value);
    settings_->setValue(keyOf(key), variant);
    settings_->sync();
}

void QtSettingsStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    settings_->remove(keyOf(key));
    settings_->sync();
}

std::optional<std::string> QtSettingsStore::stored(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto value = settings_->value(keyOf(key));
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

std::optional<SettingsStore::Value> QtSettingsStore::fallback(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = defaults_.find(key);
    return found == defaults_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace pellam::platform

#include "QtSettingsStore.h"

#include <QLocale>
#include <QSettings>
#include <QStringList>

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

// A text, or the one text of a list holding one: the file writes both the same way.
const std::string* textOf(const SettingsStore::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return text;
    }
    const auto* list = std::get_if<SettingsStore::StringList>(&value);
    return list && list->size() == 1 ? &list->front() : nullptr;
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
    if (const auto value = stored(key)) {
        const auto* text = textOf(*value);
        return text ? std::optional(*text) : std::nullopt;
    }
    const auto value = fallback(key);
    const auto* text = value ? textOf(*value) : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

std::optional<double> QtSettingsStore::number(const std::string& key) const {
    if (const auto value = stored(key)) {
        const auto* text = textOf(*value);
        return text ? parseNumber(*text) : std::nullopt;
    }
    const auto value = fallback(key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* number = std::get_if<double>(&*value)) {
        return *number;
    }
    if (const auto* text = textOf(*value)) {
        return parseNumber(*text);
    }
    return std::nullopt;
}

std::optional<bool> QtSettingsStore::boolean(const std::string& key) const {
    if (const auto value = stored(key)) {
        const auto* text = textOf(*value);
        if (text && (*text == "true" || *text == "false")) {
            return *text == "true";
        }
        return std::nullopt;
    }
    const auto value = fallback(key);
    const auto* flag = value ? std::get_if<bool>(&*value) : nullptr;
    return flag ? std::optional(*flag) : std::nullopt;
}

std::optional<SettingsStore::StringList> QtSettingsStore::stringList(const std::string& key) const {
    auto value = stored(key);
    if (!value) {
        value = fallback(key);
    }
    if (!value) {
        return std::nullopt;
    }
    if (auto* list = std::get_if<StringList>(&*value)) {
        return std::move(*list);
    }
    if (auto* text = std::get_if<std::string>(&*value)) {
        return StringList{std::move(*text)};
    }
    return std::nullopt;
}

void QtSettingsStore::set(const std::string& key, const Value& value) {
    std::lock_guard lock(mutex_);
    const QVariant variant = std::visit(
        [](const auto& v) -> QVariant {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return QString::fromStdString(v);
            } else if constexpr (std::is_same_v<T, StringList>) {
                QStringList list;
                for (const auto& text : v) {
                    list.append(QString::fromStdString(text));
                }
                return list;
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

std::optional<SettingsStore::Value> QtSettingsStore::stored(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (!settings_->contains(keyOf(key))) {
        return std::nullopt;
    }
    const auto value = settings_->value(keyOf(key));
    // The file writes an empty list as an invalid value; nothing else is written that way.
    if (!value.isValid()) {
        return StringList{};
    }
    if (value.typeId() == QMetaType::QStringList) {
        StringList list;
        for (const auto& text : value.toStringList()) {
            list.push_back(text.toStdString());
        }
        return list;
    }
    return value.toString().toStdString();
}

std::optional<SettingsStore::Value> QtSettingsStore::fallback(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = defaults_.find(key);
    return found == defaults_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace pellam::platform

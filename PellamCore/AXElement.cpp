#include "AXElement.h"

#include <algorithm>
#include <type_traits>

namespace pellam {

using platform::AXElementHandle;
using platform::AXValue;

AXElement::AXElement(platform::Accessibility& ax, AXElementHandle raw, float timeout)
    : ax_(&ax), raw_(std::move(raw)), timeout_(timeout) {
    if (timeout_ > 0 && raw_) {
        ax_->setMessagingTimeout(raw_, timeout_);
    }
}

AXElement AXElement::application(platform::Accessibility& ax, std::int32_t pid, float timeout) {
    return AXElement(ax, ax.createApplication(pid), timeout);
}

AXElement AXElement::systemWide(platform::Accessibility& ax, float timeout) {
    return AXElement(ax, ax.createSystemWide(), timeout);
}

std::optional<AXElement> AXElement::elementAt(platform::Accessibility& ax, double x, double y, float timeout,
                                              std::optional<Date> releasedAt) {
    const AXElement wide = systemWide(ax, timeout);
    auto hit = ax.copyElementAtPosition(wide.raw_, static_cast<float>(x), static_cast<float>(y), releasedAt);
    if (!hit.ok() || !hit.value) {
        return std::nullopt;
    }
    return AXElement(ax, std::move(hit.value), timeout);
}

bool AXElement::isTrusted(platform::Accessibility& ax) {
    return ax.isProcessTrusted();
}

void AXElement::requestTrust(platform::Accessibility& ax) {
    ax.requestTrust();
}

AXElement AXElement::withTimeout(float timeout) const {
    return AXElement(*ax_, raw_, timeout);
}

bool AXElement::setDeadline(double seconds) const {
    return raw_ && ax_->setDeadline(raw_, seconds) == platform::AXError::success;
}

std::optional<AXValue> AXElement::value(std::string_view name) const {
    if (!raw_) {
        return std::nullopt;
    }
    auto result = ax_->copyAttributeValue(raw_, name);
    if (!result.ok()) {
        return std::nullopt;
    }
    return std::move(result.value);
}

std::optional<std::string> AXElement::string(std::string_view name) const {
    auto v = value(name);
    if (auto* text = v ? std::get_if<std::string>(&*v) : nullptr; text && text->size() <= maxTextBytes) {
        return std::move(*text);
    }
    return std::nullopt;
}

namespace {
// Numbers arrive as integers, floats or booleans, as a number object may hold any of them.
template <class T> std::optional<T> number(const std::optional<AXValue>& v) {
    if (!v) {
        return std::nullopt;
    }
    return std::visit(
        [](const auto& x) -> std::optional<T> {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::int64_t> || std::is_same_v<X, bool>) {
                return static_cast<T>(x);
            } else if constexpr (std::is_same_v<X, double>) {
                if constexpr (std::is_same_v<T, bool>) {
                    return x != 0.0;
                } else if (x >= -9.2e18 && x <= 9.2e18) { // NaN and out-of-range fail both tests
                    return static_cast<T>(x);
                } else {
                    return std::nullopt;
                }
            } else {
                return std::nullopt;
            }
        },
        *v);
}
} // namespace

std::optional<std::int64_t> AXElement::integer(std::string_view name) const {
    return number<std::int64_t>(value(name));
}

std::optional<bool> AXElement::boolean(std::string_view name) const {
    return number<bool>(value(name));
}

std::optional<AXElement> AXElement::element(std::string_view name) const {
    auto v = value(name);
    auto* handle = v ? std::get_if<AXElementHandle>(&*v) : nullptr;
    if (!handle || !*handle) {
        return std::nullopt;
    }
    return AXElement(*ax_, std::move(*handle), timeout_);
}

std::optional<platform::AXPoint> AXElement::point(std::string_view name) const {
    auto v = value(name);
    if (auto* p = v ? std::get_if<platform::AXPoint>(&*v) : nullptr) {
        return *p;
    }
    return std::nullopt;
}

std::optional<platform::AXSize> AXElement::size(std::string_view name) const {
    auto v = value(name);
    if (auto* s = v ? std::get_if<platform::AXSize>(&*v) : nullptr) {
        return *s;
    }
    return std::nullopt;
}

std::vector<AXElement> AXElement::children() const {
    std::vector<AXElement> out;
    auto v = value("AXChildren");
    auto* list = v ? std::get_if<std::vector<AXElementHandle>>(&*v) : nullptr;
    if (!list) {
        return out;
    }
    const std::size_t taken = std::min(list->size(), maxChildren);
    out.reserve(taken);
    for (std::size_t i = 0; i < taken; ++i) {
        if (!(*list)[i]) {
            return {}; // a list that is not all elements is no list of children
        }
        out.emplace_back(*ax_, std::move((*list)[i]), timeout_);
    }
    return out;
}

std::int64_t AXElement::childCount() const {
    if (!raw_) {
        return 0;
    }
    auto result = ax_->attributeValueCount(raw_, "AXChildren");
    return result.ok() ? result.value : 0;
}

std::optional<std::int32_t> AXElement::pid() const {
    if (!raw_) {
        return std::nullopt;
    }
    auto result = ax_->pid(raw_);
    if (!result.ok()) {
        return std::nullopt;
    }
    return result.value;
}

} // namespace pellam

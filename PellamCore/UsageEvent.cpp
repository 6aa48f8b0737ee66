#include "UsageEvent.h"

#include "Hashing.h"

std::size_t std::hash<pellam::UsageEvent>::operator()(const pellam::UsageEvent& event) const noexcept {
    std::size_t seed = 0;
    pellam::detail::hashCombineValue(seed, event.bundleID);
    pellam::detail::hashCombineValue(seed, event.command);
    pellam::detail::hashCombineValue(seed, event.title);
    pellam::detail::hashCombineValue(seed, event.shortcut);
    pellam::detail::hashCombineValue(seed, event.elapsed);
    pellam::detail::hashCombineValue(seed, event.at.sinceReference());
    return seed;
}

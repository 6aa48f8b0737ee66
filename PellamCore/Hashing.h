#pragma once

#include <cstddef>
#include <functional>

namespace pellam::detail {

// Mixes one more value into a running hash (the boost recipe, widened to 64 bits).
inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T> inline void hashCombineValue(std::size_t& seed, const T& value) {
    hashCombine(seed, std::hash<T>{}(value));
}

} // namespace pellam::detail

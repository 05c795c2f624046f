#pragma once

#include <cstdint>
#include <string_view>

namespace parlex::skin_bytes {

// Little-endian reads at any byte offset: skin files make no promise of
// alignment, so values are assembled from bytes (compilers turn this into
// one load).
inline std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t i32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }

// Compares `wanted` with the NUL-terminated string stored at `stored` in
// the skin's name order: code units as unsigned 16-bit values over the
// shorter length, then the shorter name first. Negative when wanted sorts
// first. The stored string must be known to end inside its buffer.
inline int compare_with_stored(std::u16string_view wanted, const std::uint8_t* stored) {
    for (std::size_t i = 0;; ++i, stored += 2) {
        std::uint16_t unit = u16(stored);
        if (i == wanted.size())
            return unit == 0 ? 0 : -1;
        if (unit == 0)
            return 1;
        auto want = static_cast<std::uint16_t>(wanted[i]);
        if (want != unit)
            return want < unit ? -1 : 1;
    }
}

}  // namespace parlex::skin_bytes

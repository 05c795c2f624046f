#include "graphics/ColourFillMode.h"

#include <cstdint>
#include <cstring>

namespace parlex {

void ColourFillMode::fill(Pixel* begin, Pixel* end) const {
    if (begin >= end)
        return;
    if (reinterpret_cast<std::uintptr_t>(begin) & 2)
        *begin++ = m_colour;
    std::uint32_t pair = static_cast<std::uint32_t>(m_colour) | (static_cast<std::uint32_t>(m_colour) << 16);
    std::ptrdiff_t pairs = (end - begin) / 2;
    // The stores go through memcpy so that writing 32 bits over 16-bit pixels
    // stays within the language rules; the compiler emits plain wide stores.
    auto* bytes = reinterpret_cast<unsigned char*>(begin);
    for (std::ptrdiff_t i = 0; i < pairs; ++i)
        std::memcpy(bytes + i * 4, &pair, 4);
    if ((end - begin) & 1)
        end[-1] = m_colour;
}

void ColourFillMode::row(Pixel* begin, Pixel* end, const Pixel*) const { fill(begin, end); }

void ColourFillMode::stretched_row(Pixel* begin, Pixel* end, const Pixel*, int, int) const { fill(begin, end); }

void ColourFillMode::shifted_row(Pixel* destination, const Pixel*, int, int count, int) const {
    fill(destination, destination + count);
}

void ColourFillMode::wrapped_row(Pixel* destination, const Pixel*, int, int count, int, int, int) const {
    fill(destination, destination + count);
}

}  // namespace parlex

#include "graphics/ColourFillMode.h"

#include <cstdint>
#include <cwchar>

namespace parlex {

void ColourFillMode::span(Pixel* begin, Pixel* end) const {
    if (begin >= end)
        return;
    if (reinterpret_cast<std::uintptr_t>(begin) & 2)
        *begin++ = m_colour;
    std::uint32_t pair = static_cast<std::uint32_t>(m_colour) | (static_cast<std::uint32_t>(m_colour) << 16);
    std::ptrdiff_t pairs = (end - begin) / 2;
    // The C library's 32-bit fill (wchar_t is 32 bits here) stores the pairs
    // with the widest stores the processor has, chosen when the program loads.
    static_assert(sizeof(wchar_t) == 4);
    if (pairs > 0)
        std::wmemset(reinterpret_cast<wchar_t*>(begin), static_cast<wchar_t>(pair), static_cast<std::size_t>(pairs));
    if ((end - begin) & 1)
        end[-1] = m_colour;
}

}  // namespace parlex

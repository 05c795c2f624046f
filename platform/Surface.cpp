/*
 * Holds 16-bit pixel buffers, either wrapping pixels owned elsewhere or owning a zeroed buffer
 * from create_memory, and clips fills to them. A move hands over size, pitch, pixel pointer and
 * ownership and leaves the source empty. fill walks rows through row(), so it follows the pitch
 * rather than width times two.
 */
#include "platform/Surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace parlex::platform {

Surface::Surface(int width, int height, int pitch, std::uint16_t* pixels)
    : m_width(width), m_height(height), m_pitch(pitch), m_pixels(pixels) {}

Surface::~Surface() = default;

// Members start at their defaults and move assignment then does the transfer, so both paths leave
// the source empty.
Surface::Surface(Surface&& other) noexcept { *this = std::move(other); }

Surface& Surface::operator=(Surface&& other) noexcept {
    if (this != &other) {
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_pitch = std::exchange(other.m_pitch, 0);
        m_pixels = std::exchange(other.m_pixels, nullptr);
        m_owned = std::move(other.m_owned);
    }
    return *this;
}

Surface Surface::create_memory(int width, int height) {
    Surface surface;
    if (width <= 0 || height <= 0)
        return surface;
    // Rows are rounded up to 4 bytes: width 3 needs 6 bytes, which gives pitch 8.
    int pitch = memory_pitch(width);
    std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    // Over-allocate to a 32-byte boundary so that row loops may use wide stores.
    surface.m_owned.reset(new std::uint8_t[bytes + 32]);
    std::memset(surface.m_owned.get(), 0, bytes + 32);
    surface.m_width = width;
    surface.m_height = height;
    surface.m_pitch = pitch;
    surface.m_pixels = reinterpret_cast<std::uint16_t*>(surface.m_owned.get());
    return surface;
}

void Surface::fill(Rect area, std::uint16_t colour) {
    int left = std::max(0, area.x);
    int right = std::min(area.right(), m_width);
    // This also stops at once on an empty surface, whose width 0 leaves the right edge at 0 or
    // less; x -5 with width 10 clips to columns 0 up to 5.
    if (left >= right)
        return;
    for (int y = std::max(0, area.y); y < std::min(area.bottom(), m_height); ++y) {
        std::uint16_t* line = row(y);
        std::fill(line + left, line + right, colour);
    }
}

}  // namespace parlex::platform

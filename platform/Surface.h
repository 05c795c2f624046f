#pragma once

#include <cstdint>
#include <memory>

#include "platform/WindowTypes.h"

namespace parlex::platform {

// A 16-bit RGB565 pixel buffer: rows top to bottom, `pitch` bytes apart.
// This is the display kit's surface type; the graphics layer draws into it.
class Surface {
public:
    Surface() = default;
    // Wraps pixels owned by someone else (a display's back buffer).
    Surface(int width, int height, int pitch, std::uint16_t* pixels);
    ~Surface();
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // A surface with its own buffer, rows padded to 4 bytes. Returns an
    // empty surface when the size is not positive.
    static Surface create_memory(int width, int height);
    // The paint path's surface: the same layout as a memory surface, kept by
    // the window engine and copied to the window by the window system.
    static Surface create_gdi(int width, int height) { return create_memory(width, height); }

    static int memory_pitch(int width) { return (width * 2 + 3) & ~3; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int pitch() const { return m_pitch; }
    bool owns_pixels() const { return m_owned != nullptr; }
    bool empty() const { return m_pixels == nullptr; }
    std::uint16_t* pixels() { return m_pixels; }
    const std::uint16_t* pixels() const { return m_pixels; }

    std::uint16_t* row(int y) {
        return reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(m_pixels) + y * m_pitch);
    }
    const std::uint16_t* row(int y) const {
        return reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const std::uint8_t*>(m_pixels) + y * m_pitch);
    }
    std::uint16_t pixel(int x, int y) const { return row(y)[x]; }

    // Sets every pixel of the area that lies on the surface to the colour.
    void fill(Rect area, std::uint16_t colour);

private:
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    std::uint16_t* m_pixels = nullptr;
    std::unique_ptr<std::uint8_t[]> m_owned;
};

inline constexpr std::uint16_t rgb565(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

}  // namespace parlex::platform

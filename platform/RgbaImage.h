#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parlex::platform {

// A picture as a PNG file holds it: 8-bit red, green, blue and straight
// (not pre-multiplied) alpha per pixel, rows top first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
};

}  // namespace parlex::platform

#pragma once

#include <cstdint>

namespace parlex {

// A colour as the skin gives it: eight bits a channel, and its opacity.
struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

}  // namespace parlex

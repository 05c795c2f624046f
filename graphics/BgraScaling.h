#pragma once

#include <cstdint>
#include <vector>

namespace parlex {

// Scales premultiplied BGRA pixels (pitch bytes from a source row to the
// next) to the size asked for: each target pixel is the average, rounded to
// nearest, of the source pixels under it (the nearest one when scaling up).
std::vector<std::uint8_t> scale_bgra(const std::uint8_t* source, int pitch, int width, int height, int to_width,
                                     int to_height);

}  // namespace parlex

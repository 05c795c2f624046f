#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace parlex::skinc {

// A 16-bit bitmap file of RGB565 pixels (rows top first in `pixels`), as the
// skin loader reads it: the file and information headers, the three colour
// masks of a 5-6-5 bitfield bitmap, then the rows bottom first, each padded
// to four bytes. The resolution fields record the scale shift the art was
// made for, which tells the loader whether to double the pixels.
std::vector<std::uint8_t> encode_bitmap_565(int width, int height, std::span<const std::uint16_t> pixels,
                                            int scale_shift);

}  // namespace parlex::skinc

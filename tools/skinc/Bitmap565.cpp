/*
 * Writes a 16-bit bitfield BMP in memory from top-first RGB565 pixels: the 14-byte file header,
 * the 40-byte information header and three colour masks, then the rows bottom first, each padded
 * to four bytes. put16 and put32 append values least significant byte first, the byte order every
 * BMP field uses.
 */
#include "tools/skinc/Bitmap565.h"

#include "graphics/BitmapDensity.h"

namespace parlex::skinc {

namespace {

constexpr std::uint32_t file_header_size = 14;
constexpr std::uint32_t info_header_size = 40;
constexpr std::uint32_t masks_size = 12;
constexpr std::uint32_t bitfields_compression = 3;

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> encode_bitmap_565(int width, int height, std::span<const std::uint16_t> pixels,
                                            int scale_shift) {
    auto columns = static_cast<std::uint32_t>(width);
    auto rows = static_cast<std::uint32_t>(height);
    // Row length in bytes, 16 bits per pixel rounded up to whole 32-bit words: width 3 gives (48 +
    // 31) / 32 * 4 = 8, six bytes of pixels and two of padding.
    std::uint32_t stride = (16 * columns + 31) / 32 * 4;
    std::uint32_t data_offset = file_header_size + info_header_size + masks_size;
    std::uint32_t data_size = stride * rows;
    std::vector<std::uint8_t> out;
    out.reserve(data_offset + data_size);
    out.push_back('B');
    out.push_back('M');
    put32(out, data_offset + data_size);
    put32(out, 0);
    put32(out, data_offset);
    put32(out, info_header_size);
    put32(out, columns);
    put32(out, rows);  // positive: bottom row first
    put16(out, 1);     // planes
    put16(out, 16);    // bits per pixel
    put32(out, bitfields_compression);
    put32(out, data_size);
    put32(out, dots_per_metre_for(scale_shift));
    put32(out, dots_per_metre_for(scale_shift));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0xF800);
    put32(out, 0x07E0);
    put32(out, 0x001F);
    // Counts from rows - 1 down to 0 without the unsigned counter wrapping; with zero rows no row
    // is written.
    for (std::uint32_t row = rows; row-- > 0;) {
        for (std::uint32_t x = 0; x < columns; ++x)
            put16(out, pixels[row * columns + x]);
        for (std::uint32_t pad = columns * 2; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

}  // namespace parlex::skinc

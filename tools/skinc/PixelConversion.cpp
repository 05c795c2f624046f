/*
 * Turns straight-alpha RGBA art into the RGB565 values a picture's draw level expects, choosing
 * per pixel between the transparent key, a solid colour and a pre-multiplied translucent colour.
 * convert_image applies convert_pixel to every pixel in RgbaImage's order, rows top first.
 */
#include "tools/skinc/PixelConversion.h"

#include <algorithm>

#include "graphics/PixelRules.h"

namespace parlex::skinc {

namespace {

bool translucent(int level) { return level >= 1 && level <= 3; }

// Rounds to the nearest step: 200 in a 5-bit channel is (200 * 31 + 127) / 255 = 24.
int to_bits(int value8, int max) { return (value8 * max + 127) / 255; }

std::uint16_t pack(int red5, int green6, int blue5) {
    return static_cast<std::uint16_t>((red5 << 11) | (green6 << 5) | blue5);
}

// The most of the background a translucent pixel keeps, per level, read off
// the draw rule itself: a black translucent source over white.
Pixel kept_maximum(int level) {
    switch (level) {
    case 1: return TranslucentRule<1>{}(0, 0xFFFF);
    case 2: return TranslucentRule<2>{}(0, 0xFFFF);
    default: return TranslucentRule<3>{}(0, 0xFFFF);
    }
}

std::uint16_t solid(const std::uint8_t* rgba) {
    return static_cast<std::uint16_t>(pack(to_bits(rgba[0], 31), to_bits(rgba[1], 63), to_bits(rgba[2], 31)) |
                                      solid_bit);
}

std::uint16_t translucent_pixel(const std::uint8_t* rgba, int level) {
    int alpha = rgba[3];
    Pixel kept = kept_maximum(level);
    // The cap is the channel's full value less what the kept background can add, so the sum stays
    // within the channel.
    int red = std::min(to_bits(rgba[0] * alpha / 255, 31), 31 - ((kept >> 11) & 0x1F));
    // Clearing green's low bit keeps bit 0x20, the solid bit, clear.
    int green = std::min(to_bits(rgba[1] * alpha / 255, 63), 63 - ((kept >> 5) & 0x3F)) & ~1;
    int blue = std::min(to_bits(rgba[2] * alpha / 255, 31), 31 - (kept & 0x1F));
    return pack(red, green, blue);
}

}  // namespace

bool levels_need_different_pixels(int a, int b) { return a != b && (translucent(a) || translucent(b)); }

std::uint16_t convert_pixel(const std::uint8_t* rgba, int level) {
    int alpha = rgba[3];
    if (alpha == 0)
        return transparent_key;
    if (alpha == 255)
        return solid(rgba);
    if (!translucent(level))
        return alpha >= 128 ? solid(rgba) : transparent_key;
    // Shares of the background, in 255ths: the pixel's own, and the
    // level's, which keeps `level` quarters of it.
    int own = 255 - alpha;
    int kept = 255 * level / 4;
    // Key, translucent and solid leave 255, kept and 0 of the background, and the two tests pick
    // the nearest by the midpoints. At level 2 kept is 127: alpha 60 leaves 195, and 390 > 382
    // gives the key.
    if (own * 2 > 255 + kept)
        return transparent_key;
    if (own * 2 < kept)
        return solid(rgba);
    return translucent_pixel(rgba, level);
}

std::vector<std::uint16_t> convert_image(const RgbaImage& image, int level) {
    std::vector<std::uint16_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            pixels.push_back(convert_pixel(image.at(x, y), level));
    return pixels;
}

}  // namespace parlex::skinc

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/TextBlends.h"

namespace parlex {
namespace {

// The blends as written rules, one pixel at a time.
// Each channel moves toward the colour's by the coverage's share (0-255
// read as 0-256), rounded down.
std::uint16_t reference_coverage(std::uint16_t d, int coverage, std::uint16_t colour) {
    int a = coverage + (coverage >> 7);
    int r = d >> 11, g = (d >> 5) & 0x3F, b = d & 0x1F;
    r += ((colour >> 11) - r) * a >> 8;
    g += (((colour >> 5) & 0x3F) - g) * a >> 8;
    b += ((colour & 0x1F) - b) * a >> 8;
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

std::uint16_t marked(std::uint16_t before, std::uint16_t after) {
    return after == before ? before : static_cast<std::uint16_t>(after | 0x20);
}

std::uint16_t reference_colour(std::uint16_t d, std::uint16_t colour, int keep) {
    int r = std::min(31, (colour >> 11) + (d >> 11) * keep / 256);
    int g = std::min(63, ((colour >> 5) & 0x3F) + ((d >> 5) & 0x3F) * keep / 256);
    int b = std::min(31, (colour & 0x1F) + (d & 0x1F) * keep / 256);
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

// Ink as glyphs leave it: runs of nothing, of full coverage and of edges,
// long enough that whole sixteens of the row are bare.
std::vector<std::uint8_t> random_coverage(std::mt19937& random, int count) {
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(count));
    for (int i = 0; i < count;) {
        int run = 1 + static_cast<int>(random() % 24);
        int kind = static_cast<int>(random() % 3);
        for (; run > 0 && i < count; --run, ++i)
            coverage[static_cast<std::size_t>(i)] =
                kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(random());
    }
    return coverage;
}

struct BlendCase {
    std::string name;
    // Runs the kernel over the block and gives the reference's value of
    // pixel i of its inputs' rows.
    std::function<void(PixelBlock block, std::ptrdiff_t stride)> fast;
    std::function<std::uint16_t(std::uint16_t before, std::size_t i)> slow;
};

// Each kernel on blocks of every width around its sixteens, a few rows
// tall, with guard pixels before, between and after the rows, so that a
// write outside the block shows.
TEST(TextBlendsTest, EveryBlendMatchesItsRuleOnRandomBlocksOfAnyWidth) {
    std::mt19937 random(4242);
    constexpr int widest = 90, tallest = 3;
    constexpr std::size_t values = widest * tallest;
    std::vector<std::uint8_t> coverage;
    std::vector<std::uint16_t> colours(values), keeps(values);
    auto colour = static_cast<std::uint16_t>(random());
    const BlendCase cases[] = {
        {"coverage",
         [&](PixelBlock block, std::ptrdiff_t stride) { blend_coverage_rows(block, {coverage.data(), stride}, colour); },
         [&](std::uint16_t d, std::size_t i) { return reference_coverage(d, coverage[i], colour); }},
        {"marked",
         [&](PixelBlock block, std::ptrdiff_t stride) { blend_marked_rows(block, {coverage.data(), stride}, colour); },
         [&](std::uint16_t d, std::size_t i) { return marked(d, reference_coverage(d, coverage[i], colour)); }},
        {"three layers",
         [&](PixelBlock block, std::ptrdiff_t stride) {
             ValueRows<std::uint8_t> layers[3];
             for (std::size_t k = 0; k < 3; ++k)
                 layers[k] = {coverage.data() + k * values, stride};
             blend_layers_marked_rows(block, layers, 3, colour);
         },
         [&](std::uint16_t d, std::size_t i) {
             std::uint16_t blended = d;
             for (std::size_t k = 0; k < 3; ++k)
                 blended = reference_coverage(blended, coverage[k * values + i], colour);
             return marked(d, blended);
         }},
        {"colour",
         [&](PixelBlock block, std::ptrdiff_t stride) {
             blend_colour_rows(block, {colours.data(), stride}, {keeps.data(), stride}, Marking::no);
         },
         [&](std::uint16_t d, std::size_t i) { return reference_colour(d, colours[i], keeps[i]); }},
        {"colour marked",
         [&](PixelBlock block, std::ptrdiff_t stride) {
             blend_colour_rows(block, {colours.data(), stride}, {keeps.data(), stride}, Marking::yes);
         },
         [&](std::uint16_t d, std::size_t i) { return marked(d, reference_colour(d, colours[i], keeps[i])); }},
    };
    for (const BlendCase& c : cases)
        for (int width = 0; width <= widest; ++width)
            for (int trial = 0; trial < 4; ++trial) {
                int height = 1 + static_cast<int>(random() % tallest);
                coverage = random_coverage(random, static_cast<int>(3 * values));
                // A colour glyph's pixel: clear, opaque, or partly covering
                // with its colour premultiplied.
                for (std::size_t i = 0; i < values; ++i) {
                    int alpha = coverage[i];
                    auto opaque = static_cast<std::uint16_t>(random());
                    int r = (opaque >> 11) * alpha / 255, g = ((opaque >> 5) & 0x3F) * alpha / 255,
                        b = (opaque & 0x1F) * alpha / 255;
                    colours[i] = static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
                    keeps[i] = static_cast<std::uint16_t>(255 - alpha + ((255 - alpha) >> 7));
                }
                int pitch = width + 3;  // pixels from a row to the next, guards between
                std::vector<std::uint16_t> buffer(static_cast<std::size_t>(pitch * height + 2), 0xBEEF);
                auto at = [&](int x, int y) -> std::uint16_t& { return buffer[static_cast<std::size_t>(1 + y * pitch + x)]; };
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        at(x, y) = static_cast<std::uint16_t>(random());
                std::vector<std::uint16_t> expected = buffer;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        expected[static_cast<std::size_t>(1 + y * pitch + x)] =
                            c.slow(at(x, y), static_cast<std::size_t>(y * widest + x));
                c.fast(PixelBlock{&at(0, 0), pitch * 2, width, height}, widest);
                ASSERT_EQ(buffer, expected) << c.name << ", " << width << " by " << height;
            }
}

}  // namespace
}  // namespace parlex

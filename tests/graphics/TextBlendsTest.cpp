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
    // Runs the kernel over the row and gives the reference's value of pixel i.
    std::function<void(std::uint16_t* row, int count)> fast;
    std::function<std::uint16_t(std::uint16_t before, int i)> slow;
};

// Each kernel on rows of every length around its blocks of sixteen, placed
// in a larger buffer so that a write past either end shows in the guards.
TEST(TextBlendsTest, EveryBlendMatchesItsRuleOnRandomRowsOfAnyLength) {
    std::mt19937 random(4242);
    constexpr int longest = 90;
    std::vector<std::uint8_t> coverage;
    std::vector<std::uint16_t> colours(longest), keeps(longest);
    auto colour = static_cast<std::uint16_t>(random());
    const BlendCase cases[] = {
        {"coverage", [&](std::uint16_t* row, int count) { blend_coverage_row(row, coverage.data(), count, colour); },
         [&](std::uint16_t d, int i) { return reference_coverage(d, coverage[static_cast<std::size_t>(i)], colour); }},
        {"marked", [&](std::uint16_t* row, int count) { blend_marked_row(row, coverage.data(), count, colour); },
         [&](std::uint16_t d, int i) {
             return marked(d, reference_coverage(d, coverage[static_cast<std::size_t>(i)], colour));
         }},
        {"colour", [&](std::uint16_t* row, int count) { blend_colour_row(row, colours.data(), keeps.data(), count, false); },
         [&](std::uint16_t d, int i) {
             return reference_colour(d, colours[static_cast<std::size_t>(i)], keeps[static_cast<std::size_t>(i)]);
         }},
        {"colour marked",
         [&](std::uint16_t* row, int count) { blend_colour_row(row, colours.data(), keeps.data(), count, true); },
         [&](std::uint16_t d, int i) {
             return marked(d, reference_colour(d, colours[static_cast<std::size_t>(i)], keeps[static_cast<std::size_t>(i)]));
         }},
    };
    for (const BlendCase& c : cases)
        for (int count = 0; count <= longest; ++count)
            for (int trial = 0; trial < 4; ++trial) {
                coverage = random_coverage(random, longest);
                // A colour glyph's pixel: clear, opaque, or partly covering
                // with its colour premultiplied.
                for (std::size_t i = 0; i < static_cast<std::size_t>(longest); ++i) {
                    int alpha = coverage[i];
                    auto opaque = static_cast<std::uint16_t>(random());
                    int r = (opaque >> 11) * alpha / 255, g = ((opaque >> 5) & 0x3F) * alpha / 255,
                        b = (opaque & 0x1F) * alpha / 255;
                    colours[i] = static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
                    keeps[i] = static_cast<std::uint16_t>(255 - alpha + ((255 - alpha) >> 7));
                }
                std::vector<std::uint16_t> buffer(longest + 2, 0xBEEF);
                for (int i = 1; i <= count; ++i)
                    buffer[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(random());
                std::vector<std::uint16_t> expected = buffer;
                for (int i = 0; i < count; ++i)
                    expected[static_cast<std::size_t>(i + 1)] = c.slow(buffer[static_cast<std::size_t>(i + 1)], i);
                c.fast(buffer.data() + 1, count);
                ASSERT_EQ(buffer, expected) << c.name << ", count " << count;
            }
}

}  // namespace
}  // namespace parlex

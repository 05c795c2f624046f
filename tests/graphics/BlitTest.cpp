/*
 * Exercises the free blit functions and the canvas fills on 16-bit test surfaces. It covers plain
 * and scaled blits with clipping, source rectangles that leave the source, the key mode, and fills
 * held inside a canvas. Expected results are built as whole surfaces with make_surface and
 * compared pixel by pixel through pixels(). Whole-width blits are instead checked pixel by pixel
 * against the ReferenceRows rule for each mode level.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/Blit.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/PictureModes.h"
#include "tests/graphics/ReferenceRows.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

// Flattens the rows top to bottom, width pixels each, so two surfaces compare as one vector.
std::vector<std::uint16_t> pixels(const platform::Surface& surface) {
    std::vector<std::uint16_t> all;
    for (int y = 0; y < surface.height(); ++y)
        all.insert(all.end(), surface.row(y), surface.row(y) + surface.width());
    return all;
}

// Values 100 + x + 10 * y let an expected pixel name its source coordinates.
std::uint16_t numbered(int x, int y) { return static_cast<std::uint16_t>(100 + x + 10 * y); }

TEST(BlitTest, PartlyClippedBlitShiftsTheSource) {
    auto source = test::make_surface(4, 4, numbered);
    auto destination = test::make_surface(6, 6, [](int, int) { return 0; });
    // Drawn at x = -1 with a clip of the first 3 columns, destination column 0 takes source column
    // 1, and destination rows 1-4 take source rows 0-3.
    blit(destination, -1, 1, 4, 4, source, 0, 0, Rect{0, 0, 3, 6}, OpaqueCopyMode::shared());
    auto expected = test::make_surface(6, 6, [](int x, int y) {
        return (x < 3 && y >= 1 && y < 5) ? numbered(x + 1, y - 1) : 0;
    });
    EXPECT_EQ(pixels(destination), pixels(expected));
}

TEST(BlitTest, SourceRectangleOutsideTheSourceDrawsNothing) {
    auto source = test::make_surface(4, 4, numbered);
    struct Case {
        int source_x, source_y, width, height;
    };
    // Each case reaches one pixel past an edge or has zero width or height. None is cut down to
    // the part inside; all of them draw nothing, so the destination keeps 7 everywhere.
    const Case cases[] = {{1, 0, 4, 4}, {0, 1, 4, 4}, {-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, 0, 3}, {0, 0, 3, 0}};
    for (const Case& c : cases) {
        auto destination = test::make_surface(6, 6, [](int, int) { return 7; });
        blit(destination, 0, 0, c.width, c.height, source, c.source_x, c.source_y, Rect{0, 0, 6, 6},
             OpaqueCopyMode::shared());
        EXPECT_EQ(pixels(destination), std::vector<std::uint16_t>(36, 7)) << c.source_x << "," << c.source_y;
    }
}

TEST(BlitTest, BlitThroughKeyModeKeepsTheDestinationUnderTheKey) {
    auto source = test::make_surface(2, 1, [](int x, int) { return x == 0 ? 0xF81F : 0x1234; });
    auto destination = test::make_surface(2, 1, [](int, int) { return 0x0001; });
    // Source pixel 0 is 0xF81F, which the alpha-0 mode skips, so 0x0001 stays there; source pixel
    // 1 is copied.
    blit(destination, 0, 0, 2, 1, source, 0, 0, Rect{0, 0, 2, 1}, mode_for_alpha(0));
    EXPECT_EQ(pixels(destination), (std::vector<std::uint16_t>{0x0001, 0x1234}));
}

TEST(BlitTest, ScaledBlitStepsAndClipping) {
    auto source = test::make_surface(3, 2, numbered);
    // 3x2 onto 6x4 doubles each pixel; the clip cuts the first column and
    // the last row, and the source positions advance by the cut amounts.
    auto destination = test::make_surface(7, 5, [](int, int) { return 0; });
    scaled_blit(destination, Rect{0, 0, 6, 4}, source, Rect{0, 0, 3, 2}, Rect{1, 0, 10, 3}, OpaqueCopyMode::shared());
    auto expected = test::make_surface(7, 5, [](int x, int y) {
        // The clip runs over x 1-10, but the destination rectangle ends at 6, so only columns 1-5
        // and rows 0-2 change. numbered(x / 2, y / 2) is the doubled source.
        return (x >= 1 && x < 6 && y < 3) ? numbered(x / 2, y / 2) : 0;
    });
    EXPECT_EQ(pixels(destination), pixels(expected));

    // Shrinking 4 to 3 uses steps of 4 * 1024 / 3 = 1365: source columns 0, 1, 2.
    auto wide = test::make_surface(4, 1, numbered);
    auto narrow = test::make_surface(3, 1, [](int, int) { return 0; });
    scaled_blit(narrow, Rect{0, 0, 3, 1}, wide, Rect{0, 0, 4, 1}, Rect{0, 0, 3, 1}, OpaqueCopyMode::shared());
    // Positions 0, 1365 and 2730, divided by 1024, give columns 0, 1 and 2.
    EXPECT_EQ(pixels(narrow), (std::vector<std::uint16_t>{100, 101, 102}));

    auto untouched = test::make_surface(3, 1, [](int, int) { return 9; });
    // Source columns 2-5 pass the right edge of the 4-wide source, so nothing is drawn, not even a
    // clipped part.
    scaled_blit(untouched, Rect{0, 0, 3, 1}, wide, Rect{2, 0, 4, 1}, Rect{0, 0, 3, 1}, OpaqueCopyMode::shared());
    EXPECT_EQ(pixels(untouched), std::vector<std::uint16_t>(3, 9)) << "source rectangle outside the source";
}

TEST(BlitTest, CanvasFillsStayInsideTheCanvas) {
    auto surface = test::make_surface(5, 5, [](int, int) { return 0xFFFF; });
    // The canvas covers surface pixels 1-3 on each axis, and fill rectangles are given in canvas
    // coordinates.
    Canvas canvas{1, 1, 3, 3, false, &surface};
    // Canvas x -2 to 1 lands on surface x -1 to 2. After the canvas clip, only columns 1 and 2
    // turn red.
    fill_canvas_with_colour(canvas, Rect{-2, -2, 4, 10}, 255, 0, 0);
    // Level 8 scales every channel of every canvas pixel, filled or not.
    fill_canvas_with_fade(canvas, 8);
    auto expected = test::make_surface(5, 5, [](int x, int y) {
        bool inside = x >= 1 && x < 4 && y >= 1 && y < 4;
        if (!inside)
            return 0xFFFF;
        std::uint16_t base = x < 3 ? 0xF800 : 0xFFFF;  // red where filled, then halved
        // Each 5-6-5 channel is multiplied by 8 / 16 with truncation: red 31 becomes 15 and green
        // 63 becomes 31.
        std::uint16_t r = static_cast<std::uint16_t>(((base >> 11) * 8 / 16) << 11);
        std::uint16_t g = static_cast<std::uint16_t>((((base >> 5) & 63) * 8 / 16) << 5);
        std::uint16_t b = static_cast<std::uint16_t>((base & 31) * 8 / 16);
        return r | g | b;
    });
    EXPECT_EQ(pixels(surface), pixels(expected));
}

// Whole-width rectangles run as one span over all their rows; each pixel
// must still follow its mode's rule, with padded rows left alone.
TEST(BlitTest, WholeWidthBlitsAndFillsFollowTheRules) {
    std::mt19937 random(5);
    // Widths 16 and 17 cover an even and an odd row length.
    for (int width : {16, 17}) {
        auto source = test::make_surface(width, 12, [&](int, int) {
            unsigned kind = random() % 4;
            // A quarter of the source pixels are 0xF81F and a quarter have bit 0x20 set. The other
            // half have it cleared by the 0x39C7 mask.
            return kind == 0 ? 0xF81F : kind == 1 ? (random() | 0x20) : (random() & 0x39C7);
        });
        for (int level = 0; level <= 4; ++level) {
            auto destination = test::make_surface(width, 12, [&](int, int) { return random(); });
            // A snapshot taken before the blit changes the destination; the reference rules read
            // from it.
            auto before = test::make_surface(width, 12, [&](int x, int y) { return destination.pixel(x, y); });
            blit(destination, 0, 0, width, 12, source, 0, 0, Rect{0, 0, width, 12}, mode_for_level(level));
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < width; ++x) {
                    std::uint16_t s = source.pixel(x, y), d = before.pixel(x, y);
                    // Level 0 is checked against the key rule, level 4 against the solid-only
                    // rule, and levels 1-3 against the translucent rule of that level.
                    std::uint16_t expected = level == 0   ? test::reference_key(s, d)
                                             : level == 4 ? test::reference_solid_only(s, d)
                                                          : test::reference_translucent(level, s, d);
                    ASSERT_EQ(destination.pixel(x, y), expected) << x << "," << y << " level " << level;
                }
        }
        auto filled = test::make_surface(width, 12, [](int, int) { return 1; });
        Canvas canvas = Canvas::over(filled);
        // The whole-width fill of (255, 0, 255) must give 0xF81F in every pixel at both widths.
        fill_canvas_with_colour(canvas, Rect{0, 0, width, 12}, 255, 0, 255);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(filled.pixel(x, y), 0xF81F) << x << "," << y;
    }
}

}  // namespace
}  // namespace parlex

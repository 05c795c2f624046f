/*
 * Checks how a Bitmap, drawn directly or through a Picture, lays its guide-point bands onto a
 * 16-bit surface: start and end bands are drawn once and the middle band repeats to fill the rest,
 * on both axes and at a scale shift. Each test builds a source with test::make_surface, wraps a
 * target surface in a Canvas, draws with a DrawMode and compares pixels. The expected pixels are
 * either written by hand or come from a second drawing: clipped against unclipped, and opaque copy
 * against the plain copy rule. Guides that leave the bitmap or run out of order must leave the
 * target untouched.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/DrawMode.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/PictureModes.h"
#include "graphics/Picture.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

// Copies only the first width pixels from the row pointer, so anything past the visible width is
// never compared.
std::vector<std::uint16_t> row_of(const platform::Surface& surface, int y) {
    return std::vector<std::uint16_t>(surface.row(y), surface.row(y) + surface.width());
}

// A one-row picture of 16 columns numbered 1-16 with bands 4, 8, 4.
Picture banded_row() {
    // Pixel values x + 1 let each output pixel name the source column it came from.
    auto bitmap = std::make_shared<Bitmap>(u"row", test::make_surface(16, 1, [](int x, int) { return x + 1; }));
    // The x guides 0, 4, 12, 16 give a start band of columns 1-4, a middle band of 5-12 and an end
    // band of 13-16. The y guides 0, 0, 1, 1 put the single row in the middle band, with empty
    // start and end bands.
    return Picture{bitmap, GuidePoints{Point{0, 0}, Point{4, 0}, Point{12, 1}, Point{16, 1}}, 0, Size{16, 1}};
}

TEST(BitmapTest, BandsOfWidthTwentyAndSix) {
    struct Case {
        int width;
        std::vector<std::uint16_t> expected;
    };
    // At width 20 the middle band takes 12 pixels: its 8 columns 5-12, then 5-8 again. At width 6
    // the borders share the space: 3 start pixels (1-3), one middle pixel (5) and 2 end pixels
    // (15, 16).
    const Case cases[] = {
        {20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 5, 6, 7, 8, 13, 14, 15, 16}},
        {6, {1, 2, 3, 5, 15, 16}},
    };
    for (const Case& c : cases) {
        auto target = test::make_surface(c.width, 1, [](int, int) { return 0; });
        Canvas canvas = Canvas::over(target);
        banded_row().draw(canvas, Point{0, 0}, Size{c.width, 1}, OpaqueCopyMode::shared());
        EXPECT_EQ(row_of(target, 0), c.expected) << c.width;
    }
}

TEST(BitmapTest, BothAxesAndTheScaleShift) {
    // A 3x3 bitmap whose guides make every pixel a band of its own, at
    // scale shift 1: each bitmap pixel covers 2x2 screen pixels.
    auto bitmap = std::make_shared<Bitmap>(u"grid", test::make_surface(3, 3, [](int x, int y) { return 1 + x + 3 * y; }));
    // Size{6, 6} is the 3x3 bitmap at shift 1, and the guides are in those doubled units, so each
    // band is 2 screen pixels wide.
    Picture picture{bitmap, GuidePoints{Point{0, 0}, Point{2, 2}, Point{4, 4}, Point{6, 6}}, 1, Size{6, 6}};
    auto target = test::make_surface(8, 8, [](int, int) { return 0; });
    Canvas canvas = Canvas::over(target);
    picture.draw(canvas, Point{0, 0}, Size{8, 8}, OpaqueCopyMode::shared());
    // Columns: start band 2, middle 4 (the 2-wide middle twice), end 2.
    auto column = [](int x) { return x < 2 ? 0 : x < 6 ? 1 : 2; };
    // Each screen pixel must hold the bitmap pixel of its column band and row band, numbered 1 +
    // column + 3 * row as the source lambda builds them.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(target.pixel(x, y), 1 + column(x) + 3 * column(y)) << x << "," << y;
}

TEST(BitmapTest, ClippedDrawingEqualsTheUnclippedOneInsideTheClip) {
    auto bitmap = std::make_shared<Bitmap>(
        u"random", test::make_surface(12, 10, [](int x, int y) { return (x * 37 + y * 101) & 0xFFFF; }));
    std::mt19937 random(7);
    // Runs 200 random layouts. Each has shift 0 or 1, and x guides sorted from four draws below
    // the bitmap width in shifted units, so equal guides give empty bands. The y guides are fixed
    // and end at the scaled height. Sizes and positions may start above or left of the surface.
    for (int trial = 0; trial < 200; ++trial) {
        int shift = static_cast<int>(random() % 2);
        int g[4] = {0, 0, 0, 0};
        for (int& v : g)
            v = static_cast<int>(random() % (12u << shift));
        std::sort(std::begin(g), std::end(g));
        int h[4] = {0, 2, 5, 10 << shift};
        GuidePoints guides{Point{g[0], h[0]}, Point{g[1], h[1]}, Point{g[2], h[2]}, Point{g[3], h[3]}};
        Size size{1 + static_cast<int>(random() % 30), 1 + static_cast<int>(random() % 30)};
        Point at{static_cast<int>(random() % 10) - 5, static_cast<int>(random() % 10) - 5};
        // Both surfaces start as 0x5555, so any write outside the clip shows.
        auto full = test::make_surface(32, 32, [](int, int) { return 0x5555; });
        Canvas whole = Canvas::over(full);
        bitmap->draw(whole, at, size, guides, shift, OpaqueCopyMode::shared());
        auto clipped = test::make_surface(32, 32, [](int, int) { return 0x5555; });
        Rect clip{static_cast<int>(random() % 16), static_cast<int>(random() % 16), 1 + static_cast<int>(random() % 16),
                  1 + static_cast<int>(random() % 16)};
        // The canvas origin moves with the clip, so the position is given relative to it.
        Canvas part{clip.x, clip.y, clip.width, clip.height, true, &clipped};
        bitmap->draw(part, Point{at.x - clip.x, at.y - clip.y}, size, guides, shift, OpaqueCopyMode::shared());
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                bool inside = x >= clip.x && x < clip.right() && y >= clip.y && y < clip.bottom();
                // Inside the clip a pixel must match the unclipped drawing; outside it must keep
                // 0x5555. ASSERT stops the test at the first mismatch.
                ASSERT_EQ(clipped.pixel(x, y), inside ? full.pixel(x, y) : 0x5555)
                    << "trial " << trial << " at " << x << "," << y;
            }
    }
}

TEST(BitmapTest, GuidesOutsideTheBitmapDrawNothing) {
    auto bitmap = std::make_shared<Bitmap>(u"small", test::make_surface(4, 1, [](int x, int) { return x + 1; }));
    // Each set breaks the x guides in one way while its y guides stay valid.
    const GuidePoints bad[] = {
        GuidePoints{Point{0, 0}, Point{1, 0}, Point{2, 1}, Point{5, 1}},   // past the right edge
        GuidePoints{Point{0, 0}, Point{3, 0}, Point{2, 1}, Point{4, 1}},   // out of order
        GuidePoints{Point{-1, 0}, Point{1, 0}, Point{2, 1}, Point{4, 1}},  // before the left edge
    };
    for (const GuidePoints& guides : bad) {
        auto target = test::make_surface(6, 1, [](int, int) { return 0; });
        Canvas canvas = Canvas::over(target);
        bitmap->draw(canvas, Point{0, 0}, Size{6, 1}, guides, 0, OpaqueCopyMode::shared());
        // The target starts at zero and must stay zero in all 6 pixels.
        EXPECT_EQ(row_of(target, 0), std::vector<std::uint16_t>(6, 0));
    }
}

TEST(BitmapTest, PictureModesApplyAcrossBands) {
    // The middle column holds 0xF81F and the two outer columns hold 0x0020.
    auto bitmap = std::make_shared<Bitmap>(u"keyed", test::make_surface(3, 1, [](int x, int) {
        return x == 1 ? 0xF81F : 0x0020;
    }));
    Picture picture{bitmap, GuidePoints{Point{0, 0}, Point{1, 0}, Point{2, 1}, Point{3, 1}}, 0, Size{3, 1}};
    auto target = test::make_surface(5, 1, [](int, int) { return 0x1111; });
    Canvas canvas = Canvas::over(target);
    // Drawn 5 wide, the middle column repeats over 3 pixels. The alpha-0 mode leaves 0x1111 under
    // every 0xF81F pixel and draws the two border pixels.
    picture.draw(canvas, Point{0, 0}, Size{5, 1}, mode_for_alpha(0));
    EXPECT_EQ(row_of(target, 0), (std::vector<std::uint16_t>{0x0020, 0x1111, 0x1111, 0x1111, 0x0020}));
}

// The opaque copy draws repeated rows of the middle band by copying rows
// it already drew; the plain copy rule draws every row from the bitmap.
TEST(BitmapTest, OpaqueCopyOfRepeatedRowsMatchesDrawingEveryRow) {
    std::mt19937 random(3);
    // The same generator fills the bitmap, so each run draws the same random picture.
    auto bitmap = std::make_shared<Bitmap>(
        u"bands", test::make_surface(24, 20, [&](int, int) { return static_cast<std::uint16_t>(random()); }));
    const RuleDrawMode<CopyRule> plain_copy;
    struct Case {
        int surface_width;  // an odd width pads the rows
        Canvas canvas;
        Point position;
        Size size;
        int shift;
    };
    // The cases move the picture above and left of the canvas, give the canvas its own offset, and
    // use shift 1. Each canvas gets its surface per case below.
    const Case cases[] = {
        {40, Canvas{0, 0, 40, 90, false, nullptr}, Point{0, 0}, Size{40, 90}, 0},
        {40, Canvas{0, 0, 40, 90, false, nullptr}, Point{0, -7}, Size{40, 95}, 1},
        {41, Canvas{0, 0, 41, 90, false, nullptr}, Point{0, 3}, Size{41, 80}, 0},
        {40, Canvas{5, 4, 30, 70, false, nullptr}, Point{-3, -9}, Size{36, 85}, 0},
        {40, Canvas{0, 0, 40, 90, false, nullptr}, Point{2, 1}, Size{30, 88}, 1},
    };
    for (const Case& c : cases) {
        // Both surfaces start from the same pattern, so any difference comes from the two modes.
        auto fast = test::make_surface(c.surface_width, 90, [](int x, int y) { return x * 7 + y; });
        auto slow = test::make_surface(c.surface_width, 90, [](int x, int y) { return x * 7 + y; });
        Canvas fast_canvas = c.canvas;
        fast_canvas.surface = &fast;
        Canvas slow_canvas = c.canvas;
        slow_canvas.surface = &slow;
        // The guides sit at columns 5, 12, 24 and rows 4, 11, 20 of the 24x20 bitmap, scaled by
        // the shift. This gives a 7x7 middle band that repeats over most of the 90 rows.
        GuidePoints guides{Point{0, 0}, Point{5 << c.shift, 4 << c.shift}, Point{12 << c.shift, 11 << c.shift},
                           Point{24 << c.shift, 20 << c.shift}};
        bitmap->draw(fast_canvas, c.position, c.size, guides, c.shift, OpaqueCopyMode::shared());
        bitmap->draw(slow_canvas, c.position, c.size, guides, c.shift, plain_copy);
        // All 90 rows are compared, including rows outside the canvas.
        for (int y = 0; y < 90; ++y)
            ASSERT_EQ(row_of(fast, y), row_of(slow, y)) << "row " << y << " width " << c.surface_width;
    }
}

}  // namespace
}  // namespace parlex

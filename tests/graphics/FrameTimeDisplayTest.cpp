/*
 * Tests FrameTimeDisplay: the colour it picks for a frame time, the text it writes and the box it
 * draws over a frame. Drawing keeps a frame count that grows with each needed frame and returns to
 * 0 after an unneeded one; the text appears only once two frames give an average.
 */
#include <gtest/gtest.h>

#include "graphics/FontRep.h"
#include "graphics/FrameTimeDisplay.h"
#include "graphics/RenderSurface.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

struct ColourCase {
    double milliseconds;
    int red, green, blue;
};

TEST(FrameTimeDisplayTest, ColourRunsFromGreenThroughYellowToRed) {
    const ColourCase cases[] = {
        {10, 64, 255, 64}, {33, 130, 255, 64}, {50, 255, 159, 64}, {59, 255, 73, 64}, {61, 255, 64, 64}};
    for (const ColourCase& c : cases) {
        Colour colour = FrameTimeDisplay::colour(c.milliseconds);
        EXPECT_EQ(colour.red, c.red) << c.milliseconds;
        EXPECT_EQ(colour.green, c.green) << c.milliseconds;
        EXPECT_EQ(colour.blue, c.blue) << c.milliseconds;
    }
}

TEST(FrameTimeDisplayTest, TextShowsMillisecondsAndKilopixels) {
    // Both numbers are truncated: 33.36 shows as 33.3, and 12345 pixels shows as 12 Kp. An
    // unneeded frame puts brackets around its time.
    EXPECT_EQ(FrameTimeDisplay::text(33.36, FrameNeed::Needed, 12345), u"33.3 ms 12 Kp");
    EXPECT_EQ(FrameTimeDisplay::text(7.0, FrameNeed::NotNeeded, 999), u"[7.0 ms] 0 Kp");
}

TEST(FrameTimeDisplayTest, DrawsOverTheFrameAndRestartsAfterAnUnneededFrame) {
    test::device();
    FontRep font(FontDesc{10, 1, false, false, false, u"Tahoma"});
    auto surface = test::make_surface(200, 30, [](int, int) { return 0xFFFF; });
    Canvas canvas = Canvas::over(surface);
    FrameTimeDisplay display;
    display.draw(canvas, FrameNeed::Needed, font, 1000);
    // One frame gives no average yet: only the half-bright box is drawn.
    EXPECT_EQ(surface.pixel(0, 0), 0x7BEF);
    EXPECT_EQ(surface.pixel(149, 19), 0x7BEF);
    EXPECT_EQ(surface.pixel(150, 0), 0xFFFF);
    EXPECT_EQ(surface.pixel(0, 20), 0xFFFF);
    display.draw(canvas, FrameNeed::Needed, font, 1033);
    int text_pixels = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 150; ++x)
            text_pixels += surface.pixel(x, y) != 0x3DE7 && surface.pixel(x, y) != 0x7BEF;
    EXPECT_GT(text_pixels, 30);
    EXPECT_EQ(display.frame_count(), 2u);
    display.draw(canvas, FrameNeed::NotNeeded, font, 1066);
    EXPECT_EQ(display.frame_count(), 0u);
}

}  // namespace
}  // namespace parlex

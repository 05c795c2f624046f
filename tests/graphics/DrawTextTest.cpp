#include <gtest/gtest.h>

#include <vector>

#include "graphics/DrawText.h"
#include "graphics/FontRep.h"
#include "graphics/TextLayout.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

class DrawTextTest : public testing::Test {
protected:

    // The rectangle of pixels that differ from the background; empty when none do.
    static Rect changed(const platform::Surface& surface, std::uint16_t background) {
        int x0 = surface.width(), y0 = surface.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) != background) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }

    // The device comes first: making a font logs through it.
    platform::Platform& m_device = test::device();
    FontRep m_font{FontDesc{12, 1, false, false, false, u"Tahoma"}};
};

TEST_F(DrawTextTest, TextInTheBackgroundColourMarksNothing) {
    auto surface = test::make_surface(60, 20, [](int, int) { return 0; });
    Canvas canvas = Canvas::over(surface);
    draw_text(m_font, canvas, Colour{0, 0, 0}, u"Hello", Point{0, 0}, Size{60, 20}, 0, 0, 0);
    EXPECT_TRUE(changed(surface, 0).empty());
}

TEST_F(DrawTextTest, EveryChangedPixelGetsTheSolidBit) {
    // The text colour already has the solid bit; the marking sets it anyway.
    auto surface = test::make_surface(60, 20, [](int, int) { return 0x1082; });
    Canvas canvas = Canvas::over(surface);
    draw_text(m_font, canvas, Colour{255, 255, 255}, u"Hello", Point{0, 0}, Size{60, 20}, 0, 0, 0);
    int marked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            std::uint16_t pixel = surface.pixel(x, y);
            if (pixel != 0x1082) {
                EXPECT_TRUE(pixel & 0x20) << x << "," << y;
                ++marked;
            }
        }
    EXPECT_GT(marked, 20);
}

TEST_F(DrawTextTest, AlignmentsPlaceTheTextInTheBox) {
    int width = m_font.measure_line(u"Hi").width;
    struct Case {
        int horizontal, vertical;
        int left;
    };
    const Case cases[] = {{0, 0, 10}, {1, 1, 10 + (100 - width) / 2}, {2, 2, 110 - width}};
    for (const Case& c : cases) {
        auto surface = test::make_surface(120, 60, [](int, int) { return 0; });
        Canvas canvas = Canvas::over(surface);
        Rect bounds = draw_text(m_font, canvas, Colour{255, 255, 255}, u"Hi", Point{10, 5}, Size{100, 50}, c.horizontal,
                                c.vertical, 0);
        Rect ink = changed(surface, 0);
        ASSERT_FALSE(ink.empty());
        EXPECT_EQ(bounds.x + 10, c.left);
        EXPECT_NEAR(ink.x, c.left, 2) << c.horizontal;
        EXPECT_LE(ink.right(), c.left + width + 1) << c.horizontal;
        int top = 5 + (c.vertical == 0 ? 0 : c.vertical == 1 ? (50 - m_font.line_height()) / 2 : 50 - m_font.line_height());
        EXPECT_GE(ink.y, top) << c.vertical;
        EXPECT_LE(ink.bottom(), top + m_font.line_height()) << c.vertical;
    }
}

TEST_F(DrawTextTest, ALineTooWideEndsInAnEllipsisInsideTheBox) {
    std::u16string text = u"A rather long line of message text";
    TextBlock block = layout_text(m_font, text, Size{80, 20}, text_end_ellipsis | text_word_ellipsis);
    ASSERT_EQ(block.lines.size(), 1u);
    EXPECT_EQ(block.lines[0].text.substr(block.lines[0].text.size() - 3), u"...");
    EXPECT_LE(block.lines[0].width, 80);
    EXPECT_GT(block.lines[0].text.size(), 4u);

    auto surface = test::make_surface(120, 30, [](int, int) { return 0; });
    Canvas canvas = Canvas::over(surface);
    draw_text(m_font, canvas, Colour{255, 255, 255}, text, Point{10, 5}, Size{80, 20}, 0, 0, 0);
    Rect ink = changed(surface, 0);
    EXPECT_GE(ink.x, 10);
    EXPECT_LE(ink.right(), 90);
}

TEST_F(DrawTextTest, CalculateOnlyDrawsNothingAndReportsTheExtent) {
    auto surface = test::make_surface(100, 40, [](int, int) { return 0; });
    Canvas canvas = Canvas::over(surface);
    Rect bounds = draw_text(m_font, canvas, Colour{255, 255, 255}, u"Two\nlines", Point{0, 0}, Size{100, 40}, 1, 1,
                            text_calculate_rect);
    EXPECT_TRUE(changed(surface, 0).empty());
    EXPECT_EQ(bounds, (Rect{0, 0, m_font.measure_line(u"lines").width, 2 * m_font.line_height()}));
    EXPECT_TRUE(draw_text(m_font, canvas, Colour{255, 255, 255}, u"", Point{0, 0}, Size{100, 40}, 0, 0, 0).empty());
}

TEST_F(DrawTextTest, TextAlreadySeenRendersNoGlyph) {
    auto surface = test::make_surface(100, 20, [](int, int) { return 0; });
    Canvas canvas = Canvas::over(surface);
    draw_text(m_font, canvas, Colour{255, 0, 0}, u"hello", Point{0, 0}, Size{100, 20}, 0, 0, 0);
    EXPECT_EQ(m_font.glyphs_rendered(), 4);
    auto again = test::make_surface(100, 20, [](int, int) { return 0; });
    Canvas other = Canvas::over(again);
    draw_text(m_font, other, Colour{255, 0, 0}, u"hole", Point{0, 0}, Size{100, 20}, 0, 0, 0);
    draw_text(m_font, other, Colour{255, 0, 0}, u"hello", Point{0, 0}, Size{100, 20}, 0, 0, 0);
    EXPECT_EQ(m_font.glyphs_rendered(), 4);
    EXPECT_FALSE(changed(again, 0).empty());
}

TEST_F(DrawTextTest, TheClipLimitsWhatIsWritten) {
    auto surface = test::make_surface(100, 30, [](int, int) { return 0; });
    Canvas canvas{5, 5, 90, 20, false, &surface};
    draw_text(m_font, canvas, Colour{255, 255, 255}, u"Clipped text", Point{0, 0}, Size{90, 20}, 0, 0, 0, Point{10, 0},
              Size{20, 20});
    Rect ink = changed(surface, 0);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.x, 15);
    EXPECT_LE(ink.right(), 35);
}

}  // namespace
}  // namespace parlex

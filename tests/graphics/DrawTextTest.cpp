/*
 * Tests draw_text and layout_text on 16-bit surfaces built by test::make_surface, reading the
 * result back pixel by pixel. The changed helper finds the box of pixels that differ from a
 * uniform background, which the smaller tests use to check placement, clipping, ellipsis and the
 * calculate-only mode. The main checks compare draw_text with reference_draw_text: each shaped
 * glyph is blended into a scratch copy of the box, and only pixels that end up different are
 * written back, with bit 0x20 set. That comparison runs over several fonts, texts, alignments,
 * positions and random colours. Repeated rounds reuse one FontRep, so later rounds draw glyphs the
 * font already holds.
 */
#include <gtest/gtest.h>

#include <random>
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
        // The box starts inverted, with x0 and y0 at the far edges and x1 and y1 at -1, so the
        // first differing pixel sets all four; x1 still at -1 afterwards means no pixel differed.
        int x0 = surface.width(), y0 = surface.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) != background) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        // Width and height count both end pixels: ink in columns 3 to 7 gives x 3 and width 5.
        return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }

    // The device comes first: making a font logs through it.
    platform::Platform& m_device = test::device();
    // gtest builds a fresh fixture for each TEST_F, so this font's glyph and shaping counters
    // start from zero in every test.
    FontRep m_font{FontDesc{12, 1, false, false, false, u"Tahoma"}};
};

// Blending colour 0 over background 0 gives back the same value at every coverage, and only pixels
// that differ are written, so not even the solid bit appears.
TEST_F(DrawTextTest, TextInTheBackgroundColourMarksNothing) {
    auto surface = test::make_surface(60, 20, [](int, int) { return 0; });
    Canvas canvas = Canvas::over(surface);
    draw_text(m_font, canvas, Colour{0, 0, 0}, u"Hello", {Point{0, 0}, Size{60, 20}, 0, 0, 0});
    EXPECT_TRUE(changed(surface, 0).empty());
}

// Bit 0x20 is clear in 0x1082, so a changed pixel shows the bit only if the drawing set it.
TEST_F(DrawTextTest, EveryChangedPixelGetsTheSolidBit) {
    // The text colour already has the solid bit; the marking sets it anyway.
    auto surface = test::make_surface(60, 20, [](int, int) { return 0x1082; });
    Canvas canvas = Canvas::over(surface);
    draw_text(m_font, canvas, Colour{255, 255, 255}, u"Hello", {Point{0, 0}, Size{60, 20}, 0, 0, 0});
    int marked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            std::uint16_t pixel = surface.pixel(x, y);
            if (pixel != 0x1082) {
                EXPECT_TRUE(pixel & 0x20) << x << "," << y;
                ++marked;
            }
        }
    // Requiring more than 20 changed pixels keeps the per-pixel check from passing with no ink at
    // all.
    EXPECT_GT(marked, 20);
}

TEST_F(DrawTextTest, AlignmentsPlaceTheTextInTheBox) {
    int width = m_font.measure_line(u"Hi").width;
    struct Case {
        int horizontal, vertical;
        int left;
    };
    // Horizontal 0 starts at the box's left edge, 1 centres and 2 right-aligns inside the 100-wide
    // box at x 10; for a width of 14, the centred left edge is 10 + 43 = 53 and the right-aligned
    // one is 96.
    const Case cases[] = {{0, 0, 10}, {1, 1, 10 + (100 - width) / 2}, {2, 2, 110 - width}};
    for (const Case& c : cases) {
        auto surface = test::make_surface(120, 60, [](int, int) { return 0; });
        Canvas canvas = Canvas::over(surface);
        Rect bounds = draw_text(m_font, canvas, Colour{255, 255, 255}, u"Hi",
                                {Point{10, 5}, Size{100, 50}, c.horizontal, c.vertical, 0});
        Rect ink = changed(surface, 0);
        ASSERT_FALSE(ink.empty());
        // The returned bounds are relative to the box origin, so adding the box x of 10 gives the
        // surface column.
        EXPECT_EQ(bounds.x + 10, c.left);
        // A margin of 2 pixels either way allows for ink that does not start exactly at the pen
        // position.
        EXPECT_NEAR(ink.x, c.left, 2) << c.horizontal;
        EXPECT_LE(ink.right(), c.left + width + 1) << c.horizontal;
        // The expected line top uses the same rule vertically in the 50-high box at y 5; with a
        // line height of 15, centring gives 5 + 17 = 22 and bottom alignment gives 40.
        int top = 5 + (c.vertical == 0 ? 0 : c.vertical == 1 ? (50 - m_font.line_height()) / 2 : 50 - m_font.line_height());
        EXPECT_GE(ink.y, top) << c.vertical;
        EXPECT_LE(ink.bottom(), top + m_font.line_height()) << c.vertical;
    }
}

TEST_F(DrawTextTest, ALineTooWideEndsInAnEllipsisInsideTheBox) {
    std::u16string text = u"A rather long line of message text";
    // The line stays on one line ending in "...", no wider than the box, and keeps more than one
    // character before the ellipsis.
    TextBlock block = layout_text(m_font, text, Size{80, 20}, text_end_ellipsis | text_word_ellipsis);
    ASSERT_EQ(block.lines.size(), 1u);
    EXPECT_EQ(block.lines[0].text.substr(block.lines[0].text.size() - 3), u"...");
    EXPECT_LE(block.lines[0].width, 80);
    EXPECT_GT(block.lines[0].text.size(), 4u);

    auto surface = test::make_surface(120, 30, [](int, int) { return 0; });
    Canvas canvas = Canvas::over(surface);
    // Flags are 0 here, yet the ink still stays inside the 80-wide box from x 10, because
    // draw_text ellipsises long lines without being asked, as the reference also does.
    draw_text(m_font, canvas, Colour{255, 255, 255}, text, {Point{10, 5}, Size{80, 20}, 0, 0, 0});
    Rect ink = changed(surface, 0);
    EXPECT_GE(ink.x, 10);
    EXPECT_LE(ink.right(), 90);
}

TEST_F(DrawTextTest, CalculateOnlyDrawsNothingAndReportsTheExtent) {
    auto surface = test::make_surface(100, 40, [](int, int) { return 0; });
    Canvas canvas = Canvas::over(surface);
    Rect bounds = draw_text(m_font, canvas, Colour{255, 255, 255}, u"Two\nlines",
                            {Point{0, 0}, Size{100, 40}, 1, 1, text_calculate_rect});
    EXPECT_TRUE(changed(surface, 0).empty());
    EXPECT_EQ(bounds, (Rect{0, 0, m_font.measure_line(u"lines").width, 2 * m_font.line_height()}));
    // Empty text reports an empty rectangle.
    EXPECT_TRUE(draw_text(m_font, canvas, Colour{255, 255, 255}, u"", {Point{0, 0}, Size{100, 40}, 0, 0, 0}).empty());
}

TEST_F(DrawTextTest, TextAlreadySeenRendersNoGlyph) {
    auto surface = test::make_surface(100, 20, [](int, int) { return 0; });
    Canvas canvas = Canvas::over(surface);
    draw_text(m_font, canvas, Colour{255, 0, 0}, u"hello", {Point{0, 0}, Size{100, 20}, 0, 0, 0});
    // "hello" has four distinct letters (h, e, l, o), so four glyphs are rendered.
    EXPECT_EQ(m_font.glyphs_rendered(), 4);
    auto again = test::make_surface(100, 20, [](int, int) { return 0; });
    Canvas other = Canvas::over(again);
    // "hole" uses only letters already rendered, and drawing on a second canvas renders none
    // again, so the glyphs belong to the font rather than to the canvas.
    draw_text(m_font, other, Colour{255, 0, 0}, u"hole", {Point{0, 0}, Size{100, 20}, 0, 0, 0});
    draw_text(m_font, other, Colour{255, 0, 0}, u"hello", {Point{0, 0}, Size{100, 20}, 0, 0, 0});
    EXPECT_EQ(m_font.glyphs_rendered(), 4);
    EXPECT_FALSE(changed(again, 0).empty());
}

TEST_F(DrawTextTest, TheClipLimitsWhatIsWritten) {
    auto surface = test::make_surface(100, 30, [](int, int) { return 0; });
    // The canvas lies at 5,5 on the surface, so the clip columns 10 to 30 in canvas coordinates
    // land on surface columns 15 to 35.
    Canvas canvas{5, 5, 90, 20, false, &surface};
    draw_text(m_font, canvas, Colour{255, 255, 255}, u"Clipped text",
              {Point{0, 0}, Size{90, 20}, 0, 0, 0, Rect{10, 0, 20, 20}});
    Rect ink = changed(surface, 0);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.x, 15);
    EXPECT_LE(ink.right(), 35);
}

// Text drawn plainly: each shaped glyph blended on its own over a copy of the
// target, the underline painted after the glyphs of its line, and then every
// pixel of the box that changed written back with the solid bit.
void reference_draw_text(FontRep& font, platform::Surface& surface, Colour colour, std::u16string_view text,
                         Point position, Size box, int horizontal, int vertical, unsigned extra_flags) {
    // The reference always adds end and word ellipsis to the caller's flags, so draw_text must do
    // the same for the pixels to match.
    unsigned flags = horizontal_alignment_flag(horizontal) | vertical_alignment_flag(vertical) | extra_flags |
                     text_end_ellipsis | text_word_ellipsis;
    TextBlock block = layout_text(font, text, box, flags);
    // The scratch buffer is indexed in box coordinates. Box pixels outside the surface read as 0
    // and are skipped on write-back, which lets the box overhang the surface edges.
    std::vector<std::uint16_t> scratch(static_cast<std::size_t>(box.width) * box.height);
    auto inside_surface = [&](int x, int y) {
        int sx = position.x + x, sy = position.y + y;
        return sx >= 0 && sy >= 0 && sx < surface.width() && sy < surface.height();
    };
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            scratch[static_cast<std::size_t>(y * box.width + x)] =
                inside_surface(x, y) ? surface.pixel(position.x + x, position.y + y) : 0;
    // The colour is cut to the 5, 6 and 5 bit channels of the pixel format; for example, 200 red
    // becomes 25.
    int red = colour.red >> 3, green = colour.green >> 2, blue = colour.blue >> 3;
    auto blend = [&](int x, int y, int coverage) {
        if (x < 0 || y < 0 || x >= box.width || y >= box.height)
            return;
        std::uint16_t& pixel = scratch[static_cast<std::size_t>(y * box.width + x)];
        // Adding the top bit stretches coverage 0 to 255 onto 0 to 256, so full coverage sets each
        // channel to exactly the text colour: r + ((red - r) * 256 >> 8) = red.
        int a = coverage + (coverage >> 7);
        int r = pixel >> 11, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
        r += ((red - r) * a) >> 8;
        g += ((green - g) * a) >> 8;
        b += ((blue - b) * a) >> 8;
        pixel = static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
    };
    // active_face can be null, and then no underline is drawn.
    const FontFace* face = font.active_face();
    for (const TextLine& line : block.lines) {
        // A glyph's top is measured up from the baseline, so its first row sits at baseline - rise
        // - top.
        int baseline = line.y + font.ascent();
        for (const ShapedGlyph& placed : font.shape(line.text, line.direction).glyphs) {
            if (const Glyph* glyph = font.glyph(placed))
                for (int y = 0; y < glyph->height; ++y)
                    for (int x = 0; x < glyph->width; ++x)
                        blend(line.x + placed.x + glyph->left + x, baseline - placed.rise - glyph->top + y,
                              glyph->coverage[static_cast<std::size_t>(y * glyph->width + x)]);
        }
        // The underline is blended after all glyphs of its line, at full coverage, across the
        // whole line width, for thickness rows starting at the face's offset from the baseline.
        if (font.description().underline && face)
            for (int y = 0; y < face->underline_thickness(); ++y)
                for (int x = 0; x < line.width; ++x)
                    blend(line.x + x, baseline + face->underline_offset() + y, 255);
    }
    // A pixel is marked only if its final value differs from the surface, so ink that blends back
    // to the original value leaves the pixel untouched.
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            if (!inside_surface(x, y))
                continue;
            std::uint16_t& target = surface.row(position.y + y)[position.x + x];
            std::uint16_t drawn = scratch[static_cast<std::size_t>(y * box.width + x)];
            if (drawn != target)
                target = static_cast<std::uint16_t>(drawn | 0x20);
        }
}

TEST_F(DrawTextTest, DrawingMatchesGlyphByGlyphBlendingFirstAndAgain) {
    FontRep underlined(FontDesc{12, 1, false, false, true, u"Tahoma"});
    FontRep italic(FontDesc{14, 1, true, true, false, u"Tahoma"});
    FontRep* fonts[] = {&m_font, &underlined, &italic};
    // The last strikes a letter through ten times over, more masks than one
    // blending pass takes.
    const std::u16string texts[] = {u"Meet me at the station at 7, bring tea!!", u"fjord Wave AVA ffi ~|}{",
                                    u"Two lines\nof text that wrap around the box", u"x",
                                    u"e\u0301\u0302\u0336\u0336\u0336\u0336\u0336\u0336\u0336\u0336\u0336\u0336 ok"};
    // Fixed seeds make every colour and background reproducible between runs.
    std::mt19937 random(7);
    for (FontRep* font : fonts)
        for (const std::u16string& text : texts)
            for (int round = 0; round < 3; ++round) {  // the later rounds draw what is remembered
                Colour colour{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                              static_cast<std::uint8_t>(random())};
                auto fast = test::make_surface(130, 50, [&](int, int) { return static_cast<std::uint16_t>(random()); });
                // slow is built after fast is filled, so both start from the same random pixels.
                auto slow = test::make_surface(130, 50, [&](int x, int y) { return fast.pixel(x, y); });
                Canvas canvas = Canvas::over(fast);
                // Round 2 moves the 120x40 box to -6,30, so it overhangs the left edge and the
                // bottom of the 130x50 surface; rounds 0 and 1 keep it inside.
                Point position{round == 2 ? -6 : 4, round == 2 ? 30 : 3};
                // round % 3 equals round, so each round also uses a different alignment, from top
                // left to bottom right.
                draw_text(*font, canvas, colour, text, {position, Size{120, 40}, round % 3, round % 3, text_word_break});
                reference_draw_text(*font, slow, colour, text, position, Size{120, 40}, round % 3, round % 3,
                                    text_word_break);
                for (int y = 0; y < 50; ++y)
                    for (int x = 0; x < 130; ++x)
                        ASSERT_EQ(fast.pixel(x, y), slow.pixel(x, y)) << x << "," << y << " round " << round;
            }
}

// Glyphs that touch (joined letters, marks, an underline under the letters)
// are blended in turn only where they stack; a clip through them, or beside
// them, leaves every pixel inside it as the whole drawing has it and every
// pixel outside untouched.
TEST_F(DrawTextTest, AClipThroughTouchingLettersMatchesTheWholeDrawing) {
    // Joined Arabic letters, a Devanagari conjunct and an underline under
    // descenders all touch.
    FontRep underlined(FontDesc{12, 1, false, false, true, u"Tahoma"});
    const std::u16string text = u"مرحبا كيف bring नमस्ते tea";
    // The clips cover the whole surface, narrow columns and a band through the letters, a 4x4
    // patch, the right part of the surface and a single pixel.
    const Rect clips[] = {{0, 0, 130, 50}, {2, 0, 5, 50}, {0, 18, 130, 6}, {3, 17, 4, 4}, {60, 0, 70, 50},
                          {4, 19, 1, 1}};
    std::mt19937 random(11);
    for (int round = 0; round < 2; ++round)  // the second draws what is remembered
        for (Rect clip : clips) {
            auto original = test::make_surface(130, 50, [&](int, int) { return static_cast<std::uint16_t>(random()); });
            // All three surfaces start from the same random pixels: one for clipped drawing, one
            // for the whole reference drawing and one as the untouched original.
            auto clipped = test::make_surface(130, 50, [&](int x, int y) { return original.pixel(x, y); });
            auto whole = test::make_surface(130, 50, [&](int x, int y) { return original.pixel(x, y); });
            Canvas canvas = Canvas::over(clipped);
            draw_text(underlined, canvas, Colour{30, 60, 200}, text,
                      {Point{4, 3}, Size{120, 40}, 0, 0, text_word_break, clip});
            reference_draw_text(underlined, whole, Colour{30, 60, 200}, text, Point{4, 3}, Size{120, 40}, 0, 0,
                                text_word_break);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 130; ++x) {
                    // The clip's right and bottom are exclusive. The check reads the clip in
                    // surface coordinates, so it expects a canvas made by Canvas::over to share
                    // the surface origin.
                    bool inside = x >= clip.x && x < clip.right() && y >= clip.y && y < clip.bottom();
                    ASSERT_EQ(clipped.pixel(x, y), inside ? whole.pixel(x, y) : original.pixel(x, y))
                        << x << "," << y << " clip " << clip.x << "," << clip.y << " round " << round;
                }
        }
}

}  // namespace
}  // namespace parlex

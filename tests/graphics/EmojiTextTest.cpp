// Emoji in message text: drawn in colour from the colour emoji face that
// fontconfig finds for code points the text face lacks, measured as drawn,
// and never cut between the halves of a surrogate pair.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/DrawText.h"
#include "graphics/FontRep.h"
#include "graphics/TextLayout.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

// Grinning face, party popper, thumbs up: three surrogate pairs.
constexpr std::u16string_view three_emoji = u"\U0001F600\U0001F389\U0001F44D";

bool lone_surrogate_at_edge(std::u16string_view text) {
    if (text.empty())
        return false;
    bool starts_low = text.front() >= 0xDC00 && text.front() <= 0xDFFF;
    bool ends_high = text.back() >= 0xD800 && text.back() <= 0xDBFF;
    return starts_low || ends_high;
}

struct Rgb {
    int red, green, blue;
};

Rgb expand(std::uint16_t pixel) {
    int r = pixel >> 11, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

class EmojiTextTest : public testing::Test {
protected:
    platform::Platform& m_device = test::device();
    FontRep m_font{FontDesc{12, 1, false, false, false, u"Tahoma"}};
};

TEST_F(EmojiTextTest, EmojiAreDrawnInColourWithinTheirMeasuredCells) {
    std::vector<int> positions;
    int fit = 0, descent = 0;
    Size measured = m_font.measure_characters(three_emoji, 0, fit, descent, positions);
    ASSERT_EQ(positions.size(), 6u);
    const std::uint16_t white = 0xFFFF;
    auto surface = test::make_surface(measured.width + 20, 30, [&](int, int) { return white; });
    Canvas canvas = Canvas::over(surface);
    // Black ink: an emoji drawn in the text colour (a box, or an outline
    // glyph) would show only greys.
    draw_text(m_font, canvas, Colour{0, 0, 0}, three_emoji, {Point{10, 5}, Size{measured.width, 20}, 0, 0, 0});

    int cell_start = 0;
    for (std::size_t i = 0; i < positions.size(); i += 2) {
        int cell_end = positions[i];
        EXPECT_EQ(positions[i + 1], cell_end) << "the second half of a pair takes no room";
        EXPECT_GE(cell_end - cell_start, m_font.line_height() * 3 / 4) << "emoji " << i / 2 << " is about an em wide";
        int coloured = 0, changed = 0, outside = 0;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x) {
                std::uint16_t pixel = surface.pixel(x, y);
                if (pixel == white)
                    continue;
                bool in_cell = x >= 10 + cell_start && x < 10 + cell_end;
                if (!in_cell)
                    continue;
                ++changed;
                EXPECT_TRUE(pixel & 0x20) << "changed pixels are solid";
                Rgb rgb = expand(pixel);
                int spread = std::max({rgb.red, rgb.green, rgb.blue}) - std::min({rgb.red, rgb.green, rgb.blue});
                if (spread > 80)
                    ++coloured;
                if (y < 5 || y >= 25)
                    ++outside;
            }
        int area = (cell_end - cell_start) * m_font.line_height();
        EXPECT_GT(changed, area / 4) << "emoji " << i / 2 << " left its cell nearly empty";
        EXPECT_GT(coloured, changed / 3) << "emoji " << i / 2 << " is not in colour";
        EXPECT_EQ(outside, 0);
        cell_start = cell_end;
    }
    // Nothing is drawn beyond the measured width.
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (x < 10 || x >= 10 + measured.width) {
                EXPECT_EQ(surface.pixel(x, y), white) << x << "," << y;
            }
}

TEST_F(EmojiTextTest, EmojiSequencesTakeTheRoomOfOneEmoji) {
    struct Case {
        std::u16string_view text;
        std::u16string_view parts;  // emoji as wide as the text
    };
    const Case cases[] = {
        {u"\u2764\uFE0F", u"\U0001F600"},  // a heart shown as emoji is as wide as any emoji
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", u"\U0001F600"},  // a family is one emoji
        {u"\U0001F44D\U0001F3FD", u"\U0001F600"},  // thumbs up with a skin tone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_font.measure_line(c.text).width, m_font.measure_line(c.parts).width) << c.text.size();
        EXPECT_GT(m_font.measure_line(c.text).width, 0);
    }
}

TEST_F(EmojiTextTest, NoLineOrCutEndsInsideAPair) {
    const std::u16string texts[] = {
        u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
        u"See you \U0001F389\U0001F389 at\U0001F600\U0001F600\U0001F600\U0001F600 nine \U0001F44D",
    };
    for (const std::u16string& text : texts) {
        int full = m_font.measure_line(text).width;
        for (int width = 1; width <= full + 2; ++width) {
            for (unsigned flags : {text_end_ellipsis, text_word_break | text_end_ellipsis, text_word_break}) {
                TextBlock block = layout_text(m_font, text, Size{width, 200}, flags);
                for (const TextLine& line : block.lines)
                    EXPECT_FALSE(lone_surrogate_at_edge(line.text)) << "width " << width << " flags " << flags;
            }
            int fit = 0, descent = 0;
            std::vector<int> positions;
            m_font.measure_characters(text, width, fit, descent, positions);
            ASSERT_LE(fit, static_cast<int>(text.size()));
            EXPECT_FALSE(lone_surrogate_at_edge(std::u16string_view(text).substr(0, fit))) << "width " << width;
        }
    }
}

}  // namespace
}  // namespace parlex

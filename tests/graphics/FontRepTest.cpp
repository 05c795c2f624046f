/*
 * Tests FontRep's size arithmetic and measurement: the height formula and the log written when a
 * font is made, a font with no face, reuse of shaped text, kerning, and fit counts and cumulative
 * positions. The fit test searches a monospaced face for a size whose advance is exactly 10
 * pixels, so its expected numbers are exact. Every test calls test::device() before making a font.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/FontRep.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

struct HeightCase {
    int size, scale, height;
};

TEST(FontRepTest, FontHeightIsTheCharacterHeightAt96Dpi) {
    // The height is minus size × scale × 96/72, truncated: size 10 gives 13.33, so -13, and size 8
    // gives 10.67, so -10.
    const HeightCase cases[] = {{10, 1, -13}, {12, 2, -32}, {12, 1, -16}, {8, 1, -10}, {9, 2, -24}};
    for (const HeightCase& c : cases) {
        FontDesc description;
        description.size = c.size;
        description.scale = c.scale;
        EXPECT_EQ(FontRep::font_height(description), c.height) << c.size << " at " << c.scale;
    }
    test::device();
    test::set_log(true);
    FontRep font(FontDesc{10, 1, false, false, false, u"Tahoma"});
    std::string log = test::log_text();
    test::set_log(false);
    EXPECT_EQ(font.height(), -13);
    EXPECT_NE(log.find("dpiy=96 log_font.lfHeight=-13\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Creating font: {Tahoma} elapsed="), std::string::npos) << log;
}

TEST(FontRepTest, AMissingFaceFallsBackToAnInstalledOne) {
    test::device();
    FontRep font(FontDesc{12, 1, true, false, false, u"Tahoma"});
    EXPECT_TRUE(font.has_face());
    EXPECT_GT(font.line_height(), 13);
    EXPECT_GT(font.descent(), 0);
    EXPECT_GT(font.measure_line(u"Hello").width, 20);

    // Size 0 yields no face; line height then falls back to 20 and descent to 0.
    FontRep unsized(FontDesc{0, 1, false, false, false, u"Tahoma"});
    EXPECT_FALSE(unsized.has_face());
    EXPECT_EQ(unsized.line_height(), 20);
    EXPECT_EQ(unsized.descent(), 0);
}

TEST(FontRepTest, TextAlreadyShapedIsNotShapedAgain) {
    test::device();
    FontRep font(FontDesc{10, 1, false, false, false, u"Tahoma"});
    int fit = 0;
    int descent = 0;
    std::vector<int> positions;
    font.measure_characters(u"cab", 0, fit, descent, positions);
    // "cab" is shaped once; measuring it again by either method reuses the result, with the same
    // positions.
    EXPECT_EQ(font.texts_shaped(), 1);
    std::vector<int> cab = positions;
    font.measure_characters(u"cab", 0, fit, descent, positions);
    font.measure_line(u"cab");
    EXPECT_EQ(font.texts_shaped(), 1);
    EXPECT_EQ(positions, cab);
    font.measure_characters(u"abcd", 0, fit, descent, positions);
    // "abcd" shares letters with "cab" but is still shaped anew, so reuse goes by whole text.
    EXPECT_EQ(font.texts_shaped(), 2);
}

TEST(FontRepTest, ThePairsTheFaceKernsComeCloser) {
    test::device();
    FontRep font(FontDesc{24, 1, false, false, false, u"DejaVu Sans"});
    // The kerned pair "AV" is narrower than its two advances, while "HH" is exactly twice one
    // advance.
    EXPECT_LT(font.measure_line(u"AV").width, font.character_width(u'A') + font.character_width(u'V'));
    EXPECT_EQ(font.measure_line(u"HH").width, 2 * font.character_width(u'H'));
}

TEST(FontRepTest, FitCountAndPositions) {
    test::device();
    // A monospaced face at a size whose advance is 10 pixels gives the
    // widths 10, 10, 10 of the worked example.
    std::unique_ptr<FontRep> font;
    for (int size = 10; size <= 16 && !font; ++size) {
        auto candidate = std::make_unique<FontRep>(FontDesc{size, 1, false, false, false, u"DejaVu Sans Mono"});
        if (candidate->character_width(u'a') == 10)
            font = std::move(candidate);
    }
    ASSERT_TRUE(font) << "no size of the monospaced face advances by 10 pixels";
    struct Case {
        int max_width, fit;
    };
    // Advances of 10 give ends at 10, 20 and 30. A limit of 25 or 29 fits two, 30 fits all three
    // because the limit is inclusive, 5 fits none, and 0 or a negative limit means no limit.
    const Case cases[] = {{25, 2}, {30, 3}, {29, 2}, {0, 3}, {-5, 3}, {5, 0}};
    for (const Case& c : cases) {
        int fit = -1;
        int descent = -1;
        std::vector<int> positions;
        Size total = font->measure_characters(u"aaa", c.max_width, fit, descent, positions);
        EXPECT_EQ(fit, c.fit) << c.max_width;
        // Positions and the total size cover the whole text whatever the limit.
        EXPECT_EQ(positions, (std::vector<int>{10, 20, 30}));
        EXPECT_EQ(total, (Size{30, font->line_height()}));
        EXPECT_EQ(descent, font->descent());
    }
    int fit = -1;
    int descent = 0;
    std::vector<int> positions;
    // Empty text measures 0 by 0, height included, and fits nothing.
    EXPECT_EQ(font->measure_characters(u"", 10, fit, descent, positions), (Size{0, 0}));
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(font->measure_line(u""), (Size{0, 0}));
    EXPECT_EQ(font->measure_line(u"aaa"), (Size{30, font->line_height()}));
    // Lines split at "\n": the width is the wider line's 20, and the height is two line heights.
    EXPECT_EQ(font->measure_line(u"a\naa"), (Size{20, 2 * font->line_height()}));
}

}  // namespace
}  // namespace parlex

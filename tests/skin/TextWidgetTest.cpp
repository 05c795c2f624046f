/*
 * Checks how a TextWidget bound from the "Texts" skin lays out, scrolls and takes new text. Each
 * test reaches the widget through test::BoundRoot, resizes it with test::place, and drives it with
 * stylus events and tick steps. The checks cover wrapping beside a left decoration, drags kept
 * within the text's length, a fling that coasts on, and captions replaced by id or extended by
 * appended runs.
 */
#include <gtest/gtest.h>

#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/TextWidget.h"
#include "tests/skin/WidgetsSkin.h"

namespace parlex {
namespace {

using test::stylus;

TEST(TextWidget, WrapsBesideItsDecorationAndGrowsWithItsLines) {
    test::BoundRoot tree(u"Texts", 300, 200);
    auto& text = tree.get<TextWidget>(u"message");
    ASSERT_NE(text.left_decoration(), nullptr);
    EXPECT_EQ(text.left_decoration()->size(), (Size{12, 8}));
    EXPECT_EQ(text.cached_measure_horizontal().preferred, text.flow().natural_width());
    // Measured at the first width of 300, so the narrower placement below can be compared against
    // it.
    int wide_height = text.flow().text_height();

    test::place(tree.root, 0, 0, 60, 200);
    int narrow_height = text.flow().text_height();
    EXPECT_GT(narrow_height, wide_height);
    EXPECT_EQ(text.cached_measure_vertical().preferred, narrow_height);
    // Wrapped without grow_min, the text may be squeezed down to 20 pixels.
    EXPECT_EQ(text.cached_measure_vertical().minimum, std::min(narrow_height, 20));
    // The first line starts after the decoration, the later ones at the edge.
    const auto& lines = text.flow().lines();
    ASSERT_GE(lines.size(), 2u);
    TextFrame frame = text.frame();
    // The first line is asked at y 0, where it shares rows with the 12 x 8 decoration, so it
    // starts 12 pixels in.
    EXPECT_EQ(text.flow().line_start(lines[0], 0, frame), 12);
    // The second line is asked at the first line's height and is expected to start at the left
    // edge.
    EXPECT_EQ(text.flow().line_start(lines[1], lines[0].height, frame), 0);
}

TEST(TextWidget, DraggingScrollsATallTextWithinItsLength) {
    test::BoundRoot tree(u"Texts", 60, 20);
    auto& text = tree.get<TextWidget>(u"message");
    test::place(text, 0, 0, 60, 20);
    int bottom = text.flow().text_height() - 20;
    // Drags of up to 25 pixels follow, so the text must outrun the view by more than 30 or the
    // bottom clamp would alter the expected scrolls.
    ASSERT_GT(bottom, 30);
    ASSERT_TRUE(text.pointer_button(stylus(10, 15, true, false, 0)));
    text.pointer_move(stylus(10, 10, true, false, 10));  // within the wobble of a tap
    EXPECT_EQ(text.scroll(), 0);
    // From the press at y 15 to y -5 is 20 pixels up, which scrolls by 20.
    text.pointer_move(stylus(10, -5, true, false, 20));
    EXPECT_EQ(text.scroll(), 20);
    // Going back to y 40 would mean a scroll of -25, which is held at the top, 0.
    text.pointer_move(stylus(10, 40, true, false, 30));
    EXPECT_EQ(text.scroll(), 0);
    // A pull far past the end is held at the last scroll that still fills the view.
    text.pointer_move(stylus(10, -1000, true, false, 40));
    EXPECT_EQ(text.scroll(), bottom);
    text.pointer_button(stylus(10, -1000, false, false, 50));
}

TEST(TextWidget, AFlingCoastsOnAndStopsWithinTheText) {
    test::BoundRoot tree(u"Texts", 60, 20);
    auto& text = tree.get<TextWidget>(u"message");
    test::place(text, 0, 0, 60, 20);
    int bottom = text.flow().text_height() - 20;
    text.pointer_button(stylus(10, 15, true, false, 0));
    for (std::uint32_t t = 1; t <= 4; ++t)
        text.pointer_move(stylus(10, 15 - 10 * static_cast<int>(t), true, false, t * 20));  // 500 px/s up
    // Released where the last move ended, 15 - 40 = -25, so the release adds no jump.
    text.pointer_button(stylus(10, -25, false, false, 80));
    double released = text.scroll();
    EXPECT_TRUE(text.coasting());
    // The fling keeps the upward motion of the drag, so scrolling grows without any pointer input.
    text.tick(0.02);
    EXPECT_GT(text.scroll(), released);
    // Capped at 200 ticks so the test ends even if coasting never stops.
    for (int i = 0; i < 200 && text.coasting(); ++i)
        text.tick(0.02);
    EXPECT_FALSE(text.coasting());
    EXPECT_LE(text.scroll(), bottom);
}

TEST(TextWidget, TextsSetByIdReplaceTheCaptionAndRemeasureWhenGrowing) {
    test::BoundRoot tree(u"Texts", 300, 200);
    auto& text = tree.get<TextWidget>(u"message");
    auto& label = tree.get<OldTextWidget>(u"label");
    int label_width = label.cached_measure_horizontal().preferred;
    tree.root.set_text_by_id(u"message", u"short");
    tree.root.set_text_by_id(u"label", u"A much longer label");
    EXPECT_EQ(text.caption(), u"short");
    // The replaced caption keeps no tokens from the skin's text, only the one for "short".
    EXPECT_EQ(text.flow().tokens().size(), 1u);
    EXPECT_GT(label.cached_measure_horizontal().preferred, label_width);
}

TEST(TextWidget, AppendedRunsExtendTheCaption) {
    test::BoundRoot tree(u"Texts", 300, 200);
    auto& text = tree.get<TextWidget>(u"message");
    text.set_text(u"see");
    text.append_text(u" here", nullptr, Colour{0, 0, 255}, 3);
    EXPECT_EQ(text.caption(), u"see here");
    ASSERT_EQ(text.flow().tokens().size(), 2u);
    // The value passed to append_text is carried on the appended run's own token.
    EXPECT_EQ(text.flow().tokens()[1].value, 3);
}

}  // namespace
}  // namespace parlex

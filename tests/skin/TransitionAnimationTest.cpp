#include <gtest/gtest.h>

#include "graphics/RenderSurface.h"
#include "skin/animation/TransitionAnimation.h"
#include "tests/skin/ContainersSkin.h"

namespace parlex {
namespace {

using Kind = TransitionAnimation::Kind;

TEST(TransitionAnimation, NamesMapToKindsAndSpeeds) {
    struct Case {
        std::u16string_view name;
        Kind kind;
        double speed;
    };
    const Case cases[] = {{u"scale", Kind::Scale, 0.125}, {u"pop", Kind::Pop, 0.5},
                          {u"right", Kind::SlideRight, 0.125}, {u"bottom", Kind::SlideBottom, 0.125},
                          {u"left", Kind::SlideLeft, 0.125}, {u"top", Kind::SlideTop, 0.125},
                          {u"flip", Kind::Flip, 0.125}};
    for (const Case& c : cases) {
        auto animation = make_visibility_animation(c.name);
        auto* kind = dynamic_cast<TransitionAnimation*>(animation.get());
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->kind(), c.kind);
        EXPECT_EQ(kind->speed(), c.speed);
    }
    EXPECT_EQ(make_visibility_animation(u"spin"), nullptr);
    EXPECT_EQ(make_visibility_animation(u""), nullptr);
}

TEST(TransitionAnimation, ScaleFactorsAtChosenProgress) {
    EXPECT_DOUBLE_EQ(TransitionAnimation::scale_factor(Kind::Scale, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(TransitionAnimation::scale_factor(Kind::Pop, 0), 0);
    EXPECT_NEAR(TransitionAnimation::scale_factor(Kind::Pop, 1), 1, 1e-12);
    // A pop overshoots its size before it settles.
    EXPECT_GT(TransitionAnimation::scale_factor(Kind::Pop, 0.8), 1);
}

// Progress moves by direction x speed x elapsed x 5 with elapsed clamped to
// 0.001 .. 0.1 s; a reversed animation runs back from where it was.
TEST(TransitionAnimation, TicksAdvanceClampedAndEndAtTheFarSide) {
    TransitionAnimation animation(Kind::Scale);
    RenderSurface picture(4, 4);
    animation.start(RenderSurface{}, +1, picture);
    EXPECT_EQ(animation.progress(), 0);
    animation.tick(0.08);
    EXPECT_DOUBLE_EQ(animation.progress(), 0.05);
    animation.tick(5.0);  // a stall counts as 0.1 s
    EXPECT_DOUBLE_EQ(animation.progress(), 0.1125);
    animation.reverse();
    animation.tick(0.1);
    EXPECT_DOUBLE_EQ(animation.progress(), 0.05);
    animation.tick(0.1);
    EXPECT_FALSE(animation.running());
    EXPECT_EQ(animation.progress(), 0);
}

// The panel slides in from the right: at progress 0.5 it stands 5 pixels
// (half its width) right of its place, and the root behind shows blue.
TEST(TransitionAnimation, SlideDrawsTheWidgetOffsetByTheRemainingProgress) {
    Widget root{nullptr};
    test::bind_container(root, u"Sliding", 20, 4);
    Widget& panel = root.find_required_child(u"panel");
    panel.set_visible(false);
    panel.set_visible_animated(true);
    ASSERT_TRUE(panel.visibility_animation()->running());
    for (int i = 0; i < 8; ++i)
        root.tick(0.1);  // 8 x 0.0625
    RenderSurface frame(20, 4);
    root.draw_child(root, frame.canvas(), Point{0, 0});
    const Pixel green = 0x07E0;
    const Pixel blue = 0x001F;
    EXPECT_EQ(frame.surface().pixel(4, 1), blue);
    EXPECT_EQ(frame.surface().pixel(5, 1), green);
    EXPECT_EQ(frame.surface().pixel(14, 1), green);
    EXPECT_EQ(frame.surface().pixel(15, 1), blue);
    // Hiding halfway turns the animation round instead of starting again.
    panel.set_visible_animated(false);
    EXPECT_FALSE(panel.visible());
    EXPECT_EQ(panel.visibility_animation()->direction(), -1);
    for (int i = 0; i < 8; ++i)
        root.tick(0.1);
    EXPECT_FALSE(panel.visibility_animation()->running());
    root.draw_child(root, frame.canvas(), Point{0, 0});
    EXPECT_EQ(frame.surface().pixel(5, 1), blue);
}

// Frames at chosen times, read along the middle row of a 20 x 20 widget
// shown over a blue picture of what was behind it.
TEST(TransitionAnimation, GrowingAndTurningFramesCoverTheExpectedColumns) {
    RenderSurface behind(20, 20);
    fill_canvas_with_colour(behind.canvas(), Rect{0, 0, 20, 20}, 0, 0, 255);
    RenderSurface widget(20, 20);
    fill_canvas_with_colour(widget.canvas(), Rect{0, 0, 20, 20}, 0, 255, 0);
    const Pixel green = 0x07E0;
    const Pixel blue = 0x001F;
    struct Case {
        Kind kind;
        int ticks;        // of 0.1 s each
        int first, last;  // the columns the given colour covers
        Pixel colour;
    };
    const Case cases[] = {
        // progress 0.5: f = 0.25, a 5-pixel square about the centre
        {Kind::Scale, 8, 7, 11, green},
        // progress 0.25: f = 1 - cos(0.375 pi) / (0.375 pi + 1) = 0.824
        {Kind::Pop, 1, 1, 16, green},
        // progress 0.25 and 0.75: |cos| = 0.707, 14 columns from 2, first
        // of the old picture, then of the widget
        {Kind::Flip, 4, 2, 15, blue},
        {Kind::Flip, 12, 2, 15, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind) * 100 + c.ticks);
        TransitionAnimation animation(c.kind);
        animation.start(behind, +1, widget);
        for (int i = 0; i < c.ticks; ++i)
            animation.tick(0.1);
        RenderSurface frame(20, 20);
        Widget unused{nullptr};
        animation.draw(unused, frame.canvas(), Point{0, 0});
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(frame.surface().pixel(x, 10) == c.colour, x >= c.first && x <= c.last) << x;
    }
}

}  // namespace
}  // namespace parlex

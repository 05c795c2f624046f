/*
 * Checks clipping in two ways. A ClipWidget bound from the containers skin keeps its child's
 * pixels inside its own rectangle and leaves the canvas unclipped and full-width after drawing. A
 * ClipGuard narrows a Canvas to its overlap with a rectangle while it lives and restores the
 * canvas when it leaves scope, nested guards included.
 */
#include <gtest/gtest.h>

#include "graphics/ClipGuard.h"
#include "graphics/RenderSurface.h"
#include "skin/widgets/ClipWidget.h"
#include "tests/skin/ContainersSkin.h"

namespace parlex {
namespace {

// The red child reaches 4 pixels past the clip on every side; only the
// clip's own 8 x 8 square at (4, 4) turns red.
TEST(ClipWidget, ChildrenDrawOnlyInsideTheClipAndTheCanvasIsRestored) {
    Widget root{nullptr};
    test::bind_container(root, u"Clip", 16, 16);
    RenderSurface surface(16, 16);
    Canvas& canvas = surface.canvas();
    fill_canvas_with_colour(canvas, Rect{0, 0, 16, 16}, 0, 0, 0);
    root.draw_child(root, canvas, Point{0, 0});
    const Pixel red = 0xF800;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            ASSERT_EQ(surface.surface().pixel(x, y) == red, inside) << x << "," << y;
        }
    EXPECT_FALSE(canvas.clipped);
    EXPECT_EQ(canvas.width, 16);
}

TEST(ClipGuard, NarrowsToTheOverlapAndShiftsTheOrigin) {
    RenderSurface surface(20, 20);
    Canvas canvas{5, 5, 10, 10, false, &surface.surface()};
    {
        // The rectangle is relative to the canvas at (5, 5), 10 x 10. In x, -2..4 meets 0..10 in
        // 0..4; in y, 3..23 meets 0..10 in 3..10. That gives (5, 8, 4, 7), with a shift of 0 in x
        // and -3 in y.
        ClipGuard guard(canvas, Rect{-2, 3, 6, 20});
        EXPECT_EQ((Rect{canvas.x, canvas.y, canvas.width, canvas.height}), (Rect{5, 8, 4, 7}));
        EXPECT_TRUE(canvas.clipped);
        EXPECT_EQ(guard.shift().x, 0);
        EXPECT_EQ(guard.shift().y, -3);
        {
            // A rectangle wholly outside gives an empty guard, and its end restores the outer
            // guard's 4-wide clip.
            ClipGuard outside(canvas, Rect{50, 0, 4, 4});
            EXPECT_TRUE(outside.empty());
        }
        EXPECT_EQ(canvas.width, 4);
    }
    EXPECT_EQ((Rect{canvas.x, canvas.y, canvas.width, canvas.height}), (Rect{5, 5, 10, 10}));
    EXPECT_FALSE(canvas.clipped);
}

}  // namespace
}  // namespace parlex

/*
 * Checks four things about RenderSurface: recreate keeps pixels when the size is unchanged, the
 * process-wide pixel count follows every live surface, drawing is cut to the target canvas, and
 * resizing while clipped ends the process.
 */
#include <gtest/gtest.h>

#include "graphics/OpaqueCopyMode.h"
#include "graphics/RenderSurface.h"
#include "runtime/Log.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

TEST(RenderSurfaceTest, RecreateToTheSameSizeKeepsThePixels) {
    RenderSurface surface;
    EXPECT_EQ(surface.size(), (Size{0, 0}));
    EXPECT_FALSE(surface.recreate(0, 0));
    EXPECT_TRUE(surface.recreate(3, 2));
    surface.surface().row(1)[2] = 0x1234;
    // recreate returns true only when the size changes, so this second call leaves the pixel
    // written above in place.
    EXPECT_FALSE(surface.recreate(3, 2));
    EXPECT_EQ(surface.surface().pixel(2, 1), 0x1234);
    EXPECT_EQ(surface.canvas().width, 3);
    EXPECT_EQ(surface.canvas().surface, &surface.surface());
}

TEST(RenderSurfaceTest, ProcessWideCounterFollowsEverySurface) {
    std::int64_t before = RenderSurface::pixel_count();
    {
        RenderSurface a(10, 10);
        RenderSurface b(4, 5);
        // 10*10 + 4*5 = 120; after a becomes 2x3 the sum is 6 + 20 = 26, then 6 once b is emptied.
        EXPECT_EQ(RenderSurface::pixel_count(), before + 120);
        a.recreate(2, 3);
        EXPECT_EQ(RenderSurface::pixel_count(), before + 26);
        b.recreate(0, 0);
        EXPECT_EQ(RenderSurface::pixel_count(), before + 6);
    }
    EXPECT_EQ(RenderSurface::pixel_count(), before);
}

TEST(RenderSurfaceTest, DrawOntoIsClippedToTheTargetCanvas) {
    RenderSurface picture(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            picture.surface().row(y)[x] = static_cast<std::uint16_t>(1 + x + 2 * y);
    auto target = test::make_surface(4, 4, [](int, int) { return 0; });
    Canvas canvas{1, 1, 2, 2, false, &target};
    picture.draw_onto(canvas, Point{1, 1}, OpaqueCopyMode::shared());
    // Only the picture's first pixel lands, at (2,2); its right and lower neighbours stay 0, so
    // the rest is cut away.
    EXPECT_EQ(target.pixel(2, 2), 1);
    EXPECT_EQ(target.pixel(3, 2), 0);
    EXPECT_EQ(target.pixel(2, 3), 0);
    picture.draw_scaled_onto(canvas, Rect{0, 0, 2, 1}, Rect{0, 0, 1, 2}, OpaqueCopyMode::shared());
    EXPECT_EQ(target.pixel(1, 1), 1);
    EXPECT_EQ(target.pixel(2, 1), 1);
}

TEST(RenderSurfaceDeathTest, ResizingAClippedSurfaceIsFatal) {
    // Made first because logging needs a platform.
    test::device();
    EXPECT_EXIT(
        {
            RenderSurface surface(2, 2);
            surface.canvas().clipped = true;
            surface.recreate(3, 3);
        },
        testing::ExitedWithCode(fatal_exit_status), "Clip is in effect, cannot resize @ RenderSurface::recreate");
}

}  // namespace
}  // namespace parlex

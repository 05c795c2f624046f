/*
 * Tests DragTracker, which is fed a press point and time and then timed moves. A move returns true
 * with a delta once the stylus has travelled far enough. velocity is computed from the recent
 * timed samples.
 */
#include <gtest/gtest.h>

#include "skin/widgets/DragTracker.h"

namespace parlex {
namespace {

TEST(DragTracker, WobbleIsIgnoredUntilTheFirstMoveTenPixelsAway) {
    DragTracker tracker;
    tracker.press(Point{100, 100}, 0);
    Point delta;
    // Nine pixels on both axes is still wobble, while ten on one axis starts the drag. The first
    // delta is measured from the press point and later ones from the previous move, so (100, 110)
    // to (101, 112) gives (1, 2).
    EXPECT_FALSE(tracker.move(Point{109, 91}, 10, delta));
    EXPECT_TRUE(tracker.move(Point{100, 110}, 20, delta));
    EXPECT_EQ(delta.y, 10);  // from the press point
    EXPECT_TRUE(tracker.move(Point{101, 112}, 30, delta));
    EXPECT_EQ(delta.x, 1);
    EXPECT_EQ(delta.y, 2);
}

TEST(DragTracker, VelocityComesFromTheRecentSamplesOnly) {
    struct Case {
        const char* name;
        int moves;
        std::uint32_t step_ms;
        double velocity_y;
    };
    // Each move goes 10 pixels down; the velocity points against the stylus.
    const Case cases[] = {
        {"a span under 50 ms gives nothing", 4, 10, 0.0},
        {"steady moves", 6, 20, -500.0},
        {"a long drag keeps only its recent samples", 40, 20, -500.0},
    };
    // Ten pixels every 20 ms is 500 pixels a second, reported as -500. Four moves 10 ms apart span
    // only 40 ms and give zero. Forty moves still give -500.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragTracker tracker;
        tracker.press(Point{0, 0}, 0);
        Point delta;
        for (int i = 1; i <= c.moves; ++i)
            tracker.move(Point{0, 10 * i}, static_cast<std::uint32_t>(i) * c.step_ms, delta);
        EXPECT_DOUBLE_EQ(tracker.velocity().y, c.velocity_y);
        EXPECT_DOUBLE_EQ(tracker.velocity().x, 0.0);
    }
}

}  // namespace
}  // namespace parlex

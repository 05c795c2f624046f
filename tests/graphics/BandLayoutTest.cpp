#include <gtest/gtest.h>

#include "graphics/BandLayout.h"

namespace parlex {
namespace {

struct SplitCase {
    int extent, start, end;
    BandLengths expected;
};

TEST(BandLayoutTest, SplitsTheExtentBetweenTheBands) {
    const SplitCase cases[] = {
        {20, 4, 4, {4, 12, 4}},  // both borders fit: the middle takes the rest
        {6, 4, 4, {3, 1, 2}},    // borders share the extent, the middle keeps one pixel
        {8, 4, 4, {4, 1, 3}},
        {9, 4, 4, {4, 1, 4}},
        {6, 1, 9, {1, 1, 4}},
        {6, 9, 1, {4, 1, 1}},
        {1, 4, 4, {0, 1, 0}},
        {5, 0, 0, {0, 5, 0}},
        {0, 4, 4, {0, 0, 0}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(split_bands(c.extent, c.start, c.end), c.expected) << c.extent << " " << c.start << " " << c.end;
}

TEST(BandLayoutTest, ClipBeforeTheMiddleStartsItAtThePhaseOfTheCut) {
    // Bands 4, 8, 4 drawn over 20 pixels from x = 10, clipped to [17, 28):
    // 4 start pixels and 3 middle pixels are cut, 2 end pixels too.
    AxisRuns runs = layout_axis(10, 20, {0, 4, 12, 16}, 17, 28);
    ASSERT_EQ(runs.count, 2);
    EXPECT_EQ(runs.runs[0].destination, 17);
    EXPECT_EQ(runs.runs[0].length, 9);
    EXPECT_EQ(runs.runs[0].source, 7);
    EXPECT_TRUE(runs.runs[0].wrapped);
    EXPECT_EQ(runs.runs[1].destination, 26);
    EXPECT_EQ(runs.runs[1].length, 2);
    EXPECT_EQ(runs.runs[1].source, 12);
}

TEST(BandLayoutTest, AMiddleBandWithoutPixelsIsLeftOut) {
    AxisRuns runs = layout_axis(0, 10, {0, 2, 2, 4}, 0, 10);
    ASSERT_EQ(runs.count, 2);
    EXPECT_EQ(runs.runs[0].length, 2);
    EXPECT_EQ(runs.runs[1].destination, 8);
}

}  // namespace
}  // namespace parlex

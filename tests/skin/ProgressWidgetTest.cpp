#include <gtest/gtest.h>

#include "skin/widgets/ProgressWidget.h"
#include "tests/skin/WidgetsSkin.h"

namespace parlex {
namespace {

// The line keeps margins 4 and 6 (both count when anchored RATIO) on a
// 210-pixel track: 200 pixels of room.
TEST(ProgressWidget, TheLineFillsTheFractionOfTheRoomBetweenItsMargins) {
    struct Case {
        double fraction;
        int width;
    };
    const Case cases[] = {{0.5, 100}, {0.004, 0}, {0.0, 0}, {1.0, 200}, {0.333, 66}, {1.5, 200}};
    test::BoundRoot tree(u"Progress", 210, 10);
    auto& bar = tree.get<ProgressWidget>(u"bar");
    ASSERT_NE(bar.line(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        bar.set_fraction(c.fraction);
        EXPECT_EQ(bar.line()->size().width, c.width);
        EXPECT_EQ(bar.line()->position().x, 4);
    }
    // A new layout keeps the fraction.
    bar.set_fraction(0.5);
    test::place(tree.root, 0, 0, 110, 10);
    EXPECT_EQ(bar.line()->size().width, 50);
}

}  // namespace
}  // namespace parlex

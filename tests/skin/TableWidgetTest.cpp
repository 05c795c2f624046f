/*
 * Tests TableWidget in two ways. The static share(entries, available) hands space along one axis
 * to a list of entries and writes each entry's assigned size. Row and column tables are bound from
 * a test skin with test::bind_container and placed by hand to check positions and sizes. In share,
 * space goes first to minimums, then toward preferred sizes, then by ratio. Hidden entries take
 * and count nothing.
 */
#include <gtest/gtest.h>

#include "skin/widgets/TableWidget.h"
#include "tests/skin/ContainersSkin.h"

namespace parlex {
namespace {

using Entry = TableWidget::Entry;

// Sets preferred, minimum and ratio and marks the entry shown; the hidden entry below has false
// there. The other two fields are zero.
Entry cell(int preferred, int minimum, int ratio = 0) { return Entry{preferred, minimum, 0, ratio, 0, true}; }

TEST(TableWidget, ShareGivesMinimumsThenPreferredThenRatios) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        int available;
        std::vector<int> assigned;
    };
    const Entry hidden{50, 50, 0, 1, 0, false};
    // With 50 room and minimums 10 + 10, the capped case has 30 left, split 15 and 15. The first
    // entry can take only 2 to reach its preferred 12, so the 13 left over goes round again to the
    // second: 10 + 15 + 13 = 38. Below the minimums, 20 room for minimums 30 and 10 is shared in
    // proportion to them: 15 and 5. Three entries sharing 10 get 3, 3, 4.
    const Case cases[] = {
        {"room beyond the preferred goes by ratio", {cell(40, 10, 1), cell(40, 10, 1)}, 100, {50, 50}},
        {"between minimum and preferred: shared", {cell(40, 10, 1), cell(40, 10, 1)}, 50, {25, 25}},
        {"below the minimums: by minimum", {cell(40, 10, 1), cell(40, 10, 1)}, 10, {5, 5}},
        {"below the minimums, unequal", {cell(40, 30), cell(40, 10)}, 20, {15, 5}},
        {"a capped share goes round again", {cell(12, 10), cell(60, 10)}, 50, {12, 38}},
        {"odd extra: later children get the remainder", {cell(9, 0), cell(9, 0), cell(9, 0)}, 10, {3, 3, 4}},
        {"weights are summed: parts add up to the room", {cell(0, 0, 2), cell(0, 0, 1)}, 30, {20, 10}},
        {"no ratio: the rest stays unused", {cell(10, 0), cell(10, 0)}, 100, {10, 10}},
        {"a hidden child takes nothing and counts nothing", {cell(40, 10, 1), hidden, cell(40, 10, 1)}, 50, {25, 0, 25}},
        {"no room at all", {cell(40, 10, 1)}, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Entry> entries = c.entries;
        TableWidget::share(entries, c.available);
        std::vector<int> assigned;
        for (const Entry& entry : entries)
            assigned.push_back(entry.assigned);
        EXPECT_EQ(assigned, c.assigned);
    }
}

TEST(TableWidget, RowPlacesCellsSideBySide) {
    struct Case {
        int width;
        int second_x, first_width, second_width;
    };
    // For width 100, a gets 50 and b starts at 10 + 50 = 60. For width 10, both get 5 and b starts
    // at 15.
    const Case cases[] = {{100, 60, 50, 50}, {50, 35, 25, 25}, {10, 15, 5, 5}};
    Widget root{nullptr};
    test::bind_container(root, u"Row", 100, 20);
    Widget& a = root.find_required_child(u"a");
    Widget& b = root.find_required_child(u"b");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The table stands at x = 10 in a root wide enough for its margin.
        test::place(root, 0, 0, c.width, 20);
        Widget& row = root.find_required_child(u"row");
        test::place(row, 10, 0, c.width, 20);
        // Cell x values are in the same frame as the row's own x, so the first cell starts at the
        // row's 10.
        EXPECT_EQ(a.position().x, 10);
        EXPECT_EQ(a.size().width, c.first_width);
        EXPECT_EQ(b.position().x, c.second_x);
        EXPECT_EQ(b.size().width, c.second_width);
        EXPECT_EQ(b.size().height, 20);  // across the axis: a plain layout
    }
}

TEST(TableWidget, ColumnSkipsHiddenChildrenAndKeepsMargins) {
    Widget root{nullptr};
    test::bind_container(root, u"Column", 30, 60);
    Widget& gone = root.find_required_child(u"gone");
    gone.set_visible(false);
    test::place(root, 0, 0, 30, 60);
    Widget& top = root.find_required_child(u"top");
    Widget& rest = root.find_required_child(u"rest");
    // top: margin 3 then 20; rest: margin 2, then all that is left
    // (60 - 3 - 6 - 20 = 31), then margin 4.
    EXPECT_EQ(top.position().y, 3);
    EXPECT_EQ(top.size().height, 20);
    // rest starts after top's margin, height and its own margin: 3 + 20 + 2 = 25.
    EXPECT_EQ(rest.position().y, 25);
    EXPECT_EQ(rest.size().height, 31);
    // The column asks for its cells and margins, and no more for the hidden one.
    MeasurePair measured = root.find_required_child(u"column").cached_measure_vertical();
    // The hidden child adds neither size nor margins, and here preferred and minimum come out
    // equal.
    EXPECT_EQ(measured.preferred, 3 + 20 + 2 + 10 + 4);
    EXPECT_EQ(measured.minimum, 3 + 20 + 2 + 10 + 4);
}

}  // namespace
}  // namespace parlex

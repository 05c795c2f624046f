/*
 * Tests how a child is sized and placed along one axis by its anchor mode. The free functions
 * required_extent, child_extent and child_offset are checked first, then Widget trees bound from
 * the compiled layout skin or built by hand. Widget cases call test::place on the root and then
 * read the child's position and size. Measures come from the cached_measure_* calls, which
 * mark_measure_stale invalidates. The horizontal pass finishes before the vertical measure, so a
 * height can depend on the width just given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "skin/file/PropertyTable.h"
#include "skin/tree/AnchorMode.h"
#include "skin/tree/Widget.h"
#include "tests/skin/CompiledSkin.h"
#include "tests/skin/TestWidgets.h"

namespace parlex {
namespace {

const Properties& skin() { return test::compiled_skin(PARLEX_TEST_LAYOUT_SKIN); }

TEST(AnchorMode, NamesParseToTheirIndexAndAnythingElseToBothSide) {
    // The seven names are in AnchorMode order: the name at index i parses to mode i, and mode i
    // prints as that name, so a reordered list fails both checks.
    auto names = anchor_mode_names();
    ASSERT_EQ(names.size(), 7u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(parse_anchor_mode(names[i]), static_cast<AnchorMode>(i));
        EXPECT_EQ(anchor_mode_name(static_cast<AnchorMode>(i)), names[i]);
    }
    // Near misses (empty, lowercase, space-padded, an extra character) never fail; they all fall
    // back to BothSide.
    for (std::u16string_view other : {u"", u"min_side", u"CENTER ", u"RATIO2"})
        EXPECT_EQ(parse_anchor_mode(other), AnchorMode::BothSide);
}

// The three placing rules on the worked examples, plus the clamps.
TEST(AnchorMode, RulesGiveTheWorkedExamples) {
    using M = AnchorMode;
    // a and k are the leading and trailing margins, preferred is the child's own extent and parent
    // is the room given; the last three fields are the expected results.
    struct Case {
        M mode;
        int a, preferred, k, parent;
        int required, extent, offset;
    };
    // Reading the rows: MinSide needs a + preferred = 45 and sits at a. MaxSide needs preferred +
    // k = 47 and sits at 100 - 7 - 40 = 53. BothSide needs 52 and stretches to 100 - 5 - 7 = 88,
    // or to 0 when 10 leaves no room. Center gives the larger half of the 59 spare pixels, 30, to
    // the leading side and shrinks to fit a small parent. The NoSize modes require 0 and keep 120
    // even past a 100-pixel parent.
    const Case cases[] = {
        {M::MinSide, 5, 40, 7, 100, 45, 40, 5},
        {M::MaxSide, 5, 40, 7, 100, 47, 40, 53},
        {M::BothSide, 5, 40, 7, 100, 52, 88, 5},
        {M::BothSide, 5, 40, 7, 10, 52, 0, 5},
        {M::Ratio, 5, 40, 7, 100, 52, 40, 5},
        {M::Center, 0, 41, 0, 100, 41, 41, 30},
        {M::Center, 0, 41, 0, 30, 41, 30, 0},
        {M::Center, 3, 9, 0, 10, 12, 7, 3},
        {M::MinSideNoSize, 5, 120, 0, 100, 0, 120, 5},
        {M::MaxSideNoSize, 0, 120, 0, 100, 0, 120, 0},
        {M::MaxSide, 0, 40, 7, 30, 47, 23, 0},  // squeezed: the offset stops at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " parent " << c.parent);
        EXPECT_EQ(required_extent(c.mode, c.a, c.preferred, c.k), c.required);
        // The offset is computed from the extent just returned, so a clamped extent moves the
        // child too: MaxSide in 30 gets extent 23 and offset 30 - 7 - 23 = 0.
        int extent = child_extent(c.mode, c.a, c.preferred, c.k, c.parent);
        EXPECT_EQ(extent, c.extent);
        EXPECT_EQ(child_offset(c.mode, c.a, extent, c.k, c.parent), c.offset);
    }
}

// The same examples through real widgets loaded from a compiled skin: the
// parent measures the child's required extent and places it.
TEST(WidgetLayout, SkinnedChildrenArePlacedByTheirAnchors) {
    struct Case {
        std::u16string_view element;
        int parent;
        int measured;  // the parent's preferred width: the child's required extent
        int x, width;
    };
    // These rows repeat the AnchorMode rows above; CenterMargin is the Center row with a leading
    // margin of 3.
    const Case cases[] = {
        {u"MinSide", 100, 45, 5, 40},       {u"MaxSide", 100, 47, 53, 40},
        {u"BothSide", 100, 52, 5, 88},      {u"BothSide", 10, 52, 5, 0},
        {u"Ratio", 100, 52, 5, 40},         {u"Center", 100, 41, 30, 41},
        {u"Center", 30, 41, 0, 30},         {u"CenterMargin", 10, 12, 3, 7},
        {u"MinSideNoSize", 100, 0, 5, 120}, {u"MaxSideNoSize", 100, 0, 0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parent " << c.parent);
        Widget root(nullptr);
        ASSERT_TRUE(root.bind(skin(), c.element));
        EXPECT_EQ(root.cached_measure_horizontal().preferred, c.measured);
        // The root sits at x 1000, so each child x is 1000 plus the offset, which shows that
        // offsets are taken from the parent's origin.
        test::place(root, 1000, 0, c.parent, 50);
        Widget& child = *root.children().front();
        EXPECT_EQ(child.position().x, 1000 + c.x);
        EXPECT_EQ(child.size().width, c.width);
    }
}

TEST(WidgetLayout, VerticalAnchorsUseTheVerticalItems) {
    Widget root(nullptr);
    ASSERT_TRUE(root.bind(skin(), u"Vertical"));
    // MaxSide on the vertical axis: 40 + 7 = 47 is required, and the child is placed at 100 - 7 -
    // 40 = 53 below the root's y of 10.
    EXPECT_EQ(root.cached_measure_vertical(), (MeasurePair{47, 47}));
    test::place(root, 0, 10, 30, 100);
    Widget& child = *root.children().front();
    EXPECT_EQ(child.position().y, 10 + 53);
    EXPECT_EQ(child.size().height, 40);
    EXPECT_EQ(child.size().width, 30);  // BOTH_SIDE across
}

TEST(WidgetLayout, DesignSizeIsTheLeastMeasureWithoutChildren) {
    Widget root(nullptr);
    ASSERT_TRUE(root.bind(skin(), u"Design50"));
    EXPECT_EQ(root.cached_measure_horizontal(), (MeasurePair{50, 50}));
    EXPECT_EQ(root.cached_measure_vertical(), (MeasurePair{50, 50}));
}

TEST(WidgetLayout, MinimumCarriesTheMarginsThatCount) {
    Widget root(nullptr);
    auto* child = new Widget(&root);
    // Margins 5 and 7 around a 40-pixel child: MinSide adds the leading one, MaxSide the trailing
    // one, Center both, and MaxSideNoSize nothing.
    child->set_design_size(Point{40, 0});
    child->set_borders(Point{5, 0}, Point{7, 0});
    struct Case {
        AnchorMode mode;
        MeasurePair parent;
    };
    for (Case c : {Case{AnchorMode::MinSide, {45, 45}}, Case{AnchorMode::MaxSide, {47, 47}},
                   Case{AnchorMode::Center, {52, 52}}, Case{AnchorMode::MaxSideNoSize, {0, 0}}}) {
        child->set_anchor(c.mode, AnchorMode::BothSide);
        // The parent caches its measure; marking the child stale is what lets the next
        // cached_measure_horizontal see the new anchor.
        child->mark_measure_stale();
        EXPECT_EQ(root.cached_measure_horizontal(), c.parent) << static_cast<int>(c.mode);
    }
}

// Height depends on the width it was given, as a wrapped text's does.
class WrapWidget : public Widget {
public:
    using Widget::Widget;
    void measure_vertical(MeasurePair& pair) override {
        Widget::measure_vertical(pair);
        // Lines are 600 divided by the width, rounded up. At width 200 that is (600 + 199) / 200 =
        // 3 lines, or 30 pixels. A zero width gives no lines and leaves the base height.
        int lines = size().width > 0 ? (600 + size().width - 1) / size().width : 0;
        pair.preferred = std::max(pair.preferred, lines * 10);
    }
};

TEST(WidgetLayout, WidthIsFinalBeforeTheVerticalMeasure) {
    Widget root(nullptr);
    auto* text = new WrapWidget(&root);
    text->set_anchor(AnchorMode::BothSide, AnchorMode::MinSide);
    // A height of 30 proves the vertical measure saw the final width of 200; with width 0 it would
    // have kept the base height.
    test::place(root, 0, 0, 200, 320);
    EXPECT_EQ(text->size().width, 200);
    EXPECT_EQ(text->size().height, 30);
}

TEST(WidgetLayout, SettersDoNothingUnlessGeometryChangedOrLayoutIsPending) {
    struct Listener : WidgetListener {
        int horizontal = 0;
        int vertical = 0;
        void horizontal_geometry_changed(Widget&, int) override { ++horizontal; }
        void vertical_geometry_changed(Widget&, int) override { ++vertical; }
    } listener;
    Widget root(nullptr);
    auto* child = new Widget(&root);
    child->set_listener(&listener);
    test::place(root, 0, 0, 100, 50);
    // The second identical placement, with nothing pending, fires no listener, so both counters
    // stay at 1.
    test::place(root, 0, 0, 100, 50);
    EXPECT_EQ(listener.horizontal, 1);
    EXPECT_EQ(listener.vertical, 1);
    EXPECT_FALSE(child->needs_layout());

    child->mark_measure_stale();  // same geometry, but a layout is pending
    EXPECT_TRUE(root.needs_layout());
    test::place(root, 0, 0, 100, 50);
    EXPECT_EQ(listener.horizontal, 2);
    EXPECT_EQ(listener.vertical, 2);

    // Only the width changed, but heights may follow widths, so the
    // vertical pass runs again for what moved.
    test::place(root, 0, 0, 90, 50);
    EXPECT_EQ(listener.horizontal, 3);
    EXPECT_EQ(listener.vertical, 3);
    EXPECT_EQ(child->size().width, 90);
}

}  // namespace
}  // namespace parlex

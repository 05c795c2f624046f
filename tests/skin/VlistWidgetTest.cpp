#include <gtest/gtest.h>

#include <map>
#include <string>

#include "graphics/Canvas.h"
#include "platform/Surface.h"
#include "skin/widgets/VlistWidget.h"
#include "tests/skin/ContainersSkin.h"
#include "tests/skin/TestWidgets.h"
#include "tests/skin/WidgetsSkin.h"  // stylus events

namespace parlex {
namespace {

// Rows of the containers skin; remembers every click.
class RowAdapter : public ListAdapter {
public:
    void item_clicked(VlistWidget&, int index) override { clicks.push_back(index); }
    ListItem* make_item(VlistWidget& list, int) override {
        ++made;
        auto* item = new ListItem(&list);
        item->bind(test::containers_skin(), u"ListRow");
        if (cached) {
            // A row kept as a picture, with a painter that counts how often
            // the row was drawn from scratch.
            item->set_cache(true);
            new test::PaintWidget(item, 0, 0, 255);
        }
        return item;
    }
    ListItem* remake_item(VlistWidget& list, int index, std::unique_ptr<ListItem>& spare) override {
        if (!reuse)
            return make_item(list, index);
        ++reused;
        return spare.release();
    }
    std::vector<int> clicks;
    int made = 0;
    bool cached = false;
    bool reuse = false;
    int reused = 0;
};

// A 100 x 100 list of 20-pixel rows with borders of 5 above and below.
struct ListFixture {
    explicit ListFixture(int count) {
        test::bind_container(root, u"List", 100, 100);
        list = dynamic_cast<VlistWidget*>(root.find_child(u"list"));
        EXPECT_NE(list, nullptr);
        list->set_adapter(&adapter);
        list->reset(count);
    }
    std::vector<int> indexes() const {
        std::vector<int> result;
        for (ListItem* item : list->items())
            result.push_back(item->index());
        return result;
    }
    std::map<int, ListItem*> rows_by_index() const {
        std::map<int, ListItem*> rows;
        for (ListItem* item : list->items())
            rows[item->index()] = item;
        return rows;
    }
    void press(int y, std::uint32_t time) { list->pointer_button(test::stylus(50, y, true, false, time)); }
    void move(int y, std::uint32_t time) { list->pointer_move(test::stylus(50, y, true, false, time)); }
    void release(int y, std::uint32_t time) { list->pointer_button(test::stylus(50, y, false, false, time)); }
    void run(double seconds, double step = 0.02) {
        for (double t = 0; t < seconds; t += step)
            list->tick(step);
    }
    Widget root{nullptr};
    RowAdapter adapter;
    VlistWidget* list = nullptr;
};

TEST(VlistWidget, CreatesOnlyTheRowsInView) {
    ListFixture ten_thousand(10000);
    // 5 pixels of border, then rows at 5, 25, ... 85: five rows in view.
    EXPECT_EQ(ten_thousand.indexes(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ten_thousand.list->items()[1]->position().y, 25);
    ten_thousand.list->scroll_to(500);
    EXPECT_EQ(ten_thousand.indexes(), (std::vector<int>{499, 500, 501, 502, 503, 504}));
    ten_thousand.list->scroll_to(20000);  // clamped: the last rows, springing to the bottom
    ten_thousand.run(2);
    EXPECT_EQ(ten_thousand.list->items().back()->index(), 9999);
    EXPECT_EQ(ten_thousand.list->items().back()->position().y + 20, 95);
}

TEST(VlistWidget, ScrollToEndRestsAtTheBottomAtOnceAndThroughLayouts) {
    ListFixture many(50);
    many.list->scroll_to_end();
    // No tick: the last row already sits on the bottom border, rows above it.
    EXPECT_EQ(many.list->items().back()->index(), 49);
    EXPECT_EQ(many.list->items().back()->position().y + 20, 95);
    EXPECT_LE(many.list->items().front()->position().y, 5);
    // A taller list (the screen turned) keeps it there.
    many.root.set_vertical(0, 150);
    many.list->set_vertical(0, 150);
    EXPECT_EQ(many.list->items().back()->position().y + 20, 145);
    // Fewer rows than fill the list rest at the top.
    ListFixture few(2);
    few.list->scroll_to_end();
    EXPECT_EQ(few.indexes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(few.list->items().front()->position().y, 5);
}

// A list held at its end while it gets shorter (a conversation as the
// composer below grows a line): the last row stays on the bottom border and
// the rows still in view stay the same widgets, copied from their pictures
// rather than drawn again. A list away from its end keeps its first row.
TEST(VlistWidget, AListHeldAtItsEndKeepsItsRowsAndTheirPicturesAsItShrinks) {
    ListFixture held(50);
    held.adapter.cached = true;
    held.list->scroll_to_end();
    platform::Surface surface = platform::Surface::create_memory(100, 100);
    Canvas canvas = Canvas::over(surface);
    held.root.draw(canvas, Point{0, 0});
    std::map<int, ListItem*> before = held.rows_by_index();
    int made = held.adapter.made;

    held.list->hold_end();
    held.root.set_vertical(0, 70);
    held.list->stay_at_end();
    held.root.draw(canvas, Point{0, 0});
    EXPECT_EQ(held.list->items().back()->index(), 49);
    EXPECT_EQ(held.list->items().back()->position().y + 20, 65);
    EXPECT_EQ(held.adapter.made, made) << "no row made again";
    for (const auto& [index, row] : held.rows_by_index()) {
        ASSERT_EQ(before[index], row) << "row " << index << " stays the same widget";
        EXPECT_EQ(dynamic_cast<test::PaintWidget&>(*row->children().back()).draws, 1)
            << "row " << index << " is copied from its picture";
    }

    ListFixture away(50);
    away.list->scroll_to(10);
    away.root.set_vertical(0, 70);
    ASSERT_TRUE(away.rows_by_index().count(10));
    EXPECT_EQ(away.rows_by_index()[10]->position().y, 5);
}

TEST(VlistWidget, ModelChangesKeepIndexesInOrder) {
    ListFixture list(0);
    EXPECT_TRUE(list.indexes().empty());
    list.list->item_inserted(0);
    EXPECT_EQ(list.list->count(), 1);
    EXPECT_EQ(list.indexes(), (std::vector<int>{0}));
    list.list->reset(3);
    list.list->item_inserted(1);
    EXPECT_EQ(list.indexes(), (std::vector<int>{0, 1, 2, 3}));
    list.list->item_removed(0);
    EXPECT_EQ(list.list->count(), 3);
    EXPECT_EQ(list.indexes(), (std::vector<int>{0, 1, 2}));
    int made = list.adapter.made;
    list.list->refresh_item(1);
    EXPECT_EQ(list.adapter.made, made);  // refreshed in place, not made again
}

TEST(VlistWidget, GrowMeasuresTheRowsAndBorders) {
    Widget root{nullptr};
    test::bind_container(root, u"GrowList", 100, 300);
    auto& list = dynamic_cast<VlistWidget&>(root.find_required_child(u"list"));
    RowAdapter adapter;
    list.set_adapter(&adapter);
    test::set_log(true);
    list.reset(12);
    test::place(root, 0, 0, 100, 301);
    std::string log = test::log_text();
    test::set_log(false);
    // Every row is made, however far down: 12 x 20 plus 5 above and below.
    EXPECT_EQ(list.items().size(), 12u);
    EXPECT_EQ(list.size().height, 250);
    EXPECT_NE(log.find("Desired size=250\n"), std::string::npos) << log;
}

// A tap clicks once; the pressed row shows its pressed look while down and
// the selected row its selected look.
TEST(VlistWidget, TapClicksOnceAndRowsShowTheirState) {
    ListFixture list(10);
    list.list->set_selected(2);
    auto shown = [&](int position, std::u16string_view id) {
        return list.list->items()[static_cast<std::size_t>(position)]->find_child(id)->visible();
    };
    list.press(30, 0);  // row 1
    EXPECT_TRUE(shown(1, u"#vlist_pressed"));
    EXPECT_FALSE(shown(1, u"#vlist_normal"));
    EXPECT_TRUE(shown(2, u"#vlist_selected"));
    EXPECT_TRUE(shown(0, u"#vlist_normal"));
    list.move(33, 20);  // a wobble, not a drag
    list.release(33, 40);
    EXPECT_EQ(list.adapter.clicks, (std::vector<int>{1}));
    EXPECT_TRUE(shown(1, u"#vlist_normal"));
    EXPECT_FALSE(shown(1, u"#vlist_pressed"));
}

// Keys move the highlight: from nowhere onto the first row in view, a row
// at a time, a list's height, to the ends, always kept in view; a move past
// an end is left to the form.
TEST(VlistWidget, KeysMoveTheHighlightAndKeepItInView) {
    ListFixture list(50);
    struct Step {
        KeyCode key;
        bool taken;
        int highlighted;
    };
    // Four whole rows fit the list: a page moves three.
    const Step steps[] = {
        {KeyCode::Up, true, 3},        {KeyCode::Home, true, 0},  {KeyCode::Up, false, 0},
        {KeyCode::Down, true, 1},      {KeyCode::PageDown, true, 4}, {KeyCode::PageDown, true, 7},
        {KeyCode::End, true, 49},      {KeyCode::Down, false, 49},   {KeyCode::PageUp, true, 46},
        {KeyCode::Left, false, 46},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(key_name(step.key)));
        EXPECT_EQ(list.list->key_event(KeyEvent{step.key, 1, 1}), step.taken);
        EXPECT_EQ(list.list->highlighted(), step.highlighted);
        EXPECT_TRUE(list.list->highlight_shown());
        ListItem* row = nullptr;
        for (ListItem* item : list.list->items())
            if (item->index() == step.highlighted)
                row = item;
        ASSERT_NE(row, nullptr) << "the highlighted row is made";
        EXPECT_GE(row->position().y, 0) << "and in view";
        EXPECT_LE(row->position().y + 20, 100);
    }
    EXPECT_TRUE(list.list->key_event(KeyEvent{KeyCode::Enter, 1, 1}));
    EXPECT_EQ(list.adapter.clicks, (std::vector<int>{46})) << "Enter runs the row as a tap";
}

TEST(VlistWidget, AKeyStepScrollsOneRowInAndKeepsTheRowsInView) {
    ListFixture list(50);
    list.adapter.reuse = true;
    list.list->set_highlight(0);
    auto check_step = [&](KeyCode key, int highlighted, int resting_y) {
        std::map<int, ListItem*> before = list.rows_by_index();
        ASSERT_TRUE(list.list->key_event(KeyEvent{key, 1, 1}));
        std::map<int, ListItem*> after = list.rows_by_index();
        ASSERT_EQ(list.list->highlighted(), highlighted);
        ASSERT_TRUE(after.count(highlighted));
        for (const auto& [index, row] : after) {
            if (before.count(index)) {
                EXPECT_EQ(before[index], row) << "row " << index << " stays the same widget";
            }
        }
        if (resting_y >= 0) {
            EXPECT_EQ(after[highlighted]->position().y, resting_y);
        }
    };
    int made = list.adapter.made;
    // Down to row 13: each step past the fourth row scrolls one row in,
    // the highlighted row resting on the bottom border.
    for (int row = 1; row <= 13; ++row) {
        SCOPED_TRACE(row);
        check_step(KeyCode::Down, row, row >= 4 ? 75 : -1);
    }
    // Up again: rows come in at the top border.
    for (int row = 12; row >= 0; --row) {
        SCOPED_TRACE(row);
        check_step(KeyCode::Up, row, row <= 9 ? 5 : -1);
    }
    EXPECT_LE(list.adapter.made - made, 2) << "rows that scrolled away showed the new ones";
    EXPECT_GE(list.adapter.reused, 15);
}

TEST(VlistWidget, ARowScrollingInTakesTheRetiredRowsPictureMemoryAndIsDrawnAnew) {
    ListFixture list(50);
    list.adapter.cached = true;
    list.adapter.reuse = true;
    list.list->reset(50);
    platform::Surface surface = platform::Surface::create_memory(100, 100);
    Canvas canvas = Canvas::over(surface);
    list.list->set_highlight(0);
    list.root.draw(canvas, Point{0, 0});
    auto painter = [](ListItem* row) -> test::PaintWidget& {
        return dynamic_cast<test::PaintWidget&>(*row->children().back());
    };
    for (int row = 1; row <= 12; ++row) {
        SCOPED_TRACE(row);
        std::map<int, ListItem*> before = list.rows_by_index();
        std::map<const Widget*, int> draws;  // of every row, the spare among them
        for (Widget* child : list.list->children())
            if (auto* item = dynamic_cast<ListItem*>(child))
                draws[item] = painter(item).draws;
        std::int64_t pixels = RenderSurface::pixel_count();
        ASSERT_TRUE(list.list->key_event(KeyEvent{KeyCode::Down, 1, 1}));
        list.root.draw(canvas, Point{0, 0});
        for (const auto& [index, item] : list.rows_by_index()) {
            if (before.count(index))
                continue;
            // A row made again from the spare: its earlier picture is not shown.
            EXPECT_EQ(painter(item).draws, draws.count(item) ? draws[item] + 1 : 1) << "row " << index;
            EXPECT_EQ(item->cache_surface().size(), item->size()) << "row " << index;
        }
        // Once a row has scrolled away, each step reuses a retired row's memory.
        if (row > 5) {
            EXPECT_LE(RenderSurface::pixel_count(), pixels) << "no picture memory is added while scrolling";
        }
    }
    EXPECT_GE(list.adapter.reused, 6);
}

TEST(VlistWidget, ATapMovesTheHighlightThereHiddenUntilTheNextKey) {
    ListFixture list(10);
    list.list->set_highlight(3);
    list.press(30, 0);  // row 1
    list.release(30, 20);
    EXPECT_EQ(list.list->highlighted(), 1);
    EXPECT_FALSE(list.list->highlight_shown());
    EXPECT_FALSE(list.list->key_event(KeyEvent{KeyCode::Enter, 1, 1})) << "a hidden highlight runs nothing";
    EXPECT_TRUE(list.list->key_event(KeyEvent{KeyCode::Down, 1, 1}));
    EXPECT_EQ(list.list->highlighted(), 1) << "the first key shows where it is";
    EXPECT_TRUE(list.list->highlight_shown());

    // A row without a focus look of its own gets an outline in its text
    // colour (black here), its inside untouched.
    platform::Surface surface = platform::Surface::create_memory(100, 100);
    Canvas canvas = Canvas::over(surface);
    list.root.draw(canvas, Point{0, 0});
    EXPECT_EQ(surface.pixel(50, 25), 0) << "the row's top edge";
    EXPECT_EQ(surface.pixel(0, 35), 0) << "its left edge";
    EXPECT_EQ(surface.pixel(50, 35), 0xFFFF) << "its inside";
    EXPECT_EQ(surface.pixel(50, 15), 0xFFFF) << "the row above";
}

// Drag, fling, coast, brake; past the top end: resistance and spring-back.
TEST(VlistWidget, MotionPhasesWithAVirtualClock) {
    ListFixture list(100);
    // A drag of 40 pixels up moves the content 40 pixels and clicks nothing.
    list.press(80, 0);
    list.move(60, 50);
    list.move(40, 100);
    // Row 0 left the view above and is gone: row 1 stands at 5 - 40 + 20.
    EXPECT_EQ(list.list->first_index(), 1);
    EXPECT_EQ(list.list->items().front()->position().y, -15);
    list.release(40, 100);
    EXPECT_TRUE(list.adapter.clicks.empty());
    // The fling follows the stylus: 20 pixels up in the last 50 ms.
    EXPECT_DOUBLE_EQ(list.list->velocity(), -400);
    // Coasting slows down: 2|v| + 9 per second, then stops.
    list.list->tick(0.01);
    EXPECT_NEAR(list.list->velocity(), -400 + (2 * 400 + 9) * 0.01, 1e-9);
    list.run(5);
    EXPECT_EQ(list.list->velocity(), 0);
    EXPECT_GT(list.list->first_index(), 0);
}

TEST(VlistWidget, OvershootResistsAndSpringsBack) {
    ListFixture list(100);
    // Dragging down from the top: each step moves by d x (1 - 2R / H).
    list.press(10, 0);
    list.move(30, 10);   // R = 0: the full 20 pixels
    EXPECT_DOUBLE_EQ(list.list->offset(), 25);
    list.move(50, 20);   // R = 20: 20 x 0.6
    EXPECT_DOUBLE_EQ(list.list->offset(), 37);
    list.release(50, 30);
    EXPECT_EQ(list.list->velocity(), 0);  // past the end: no coasting
    list.list->tick(0.02);                // 400 px/s back toward the border
    EXPECT_DOUBLE_EQ(list.list->offset(), 29);
    list.run(1);
    EXPECT_DOUBLE_EQ(list.list->offset(), 5);
    EXPECT_EQ(list.list->items().front()->position().y, 5);
}

TEST(VlistWidget, ATouchStopsACoastingList) {
    ListFixture list(100);
    list.press(80, 0);
    list.move(60, 50);
    list.move(40, 100);
    list.release(40, 100);
    ASSERT_NE(list.list->velocity(), 0);
    list.press(50, 150);
    EXPECT_EQ(list.list->velocity(), 0);
    EXPECT_EQ(list.list->pressed_item(), nullptr);
    list.release(50, 160);
    EXPECT_TRUE(list.adapter.clicks.empty());
}

TEST(VlistWidget, MovesByItselfOnlyWhileCoastingOrSpringingBack) {
    ListFixture list(100);
    platform::Surface surface = platform::Surface::create_memory(100, 100);
    Canvas canvas = Canvas::over(surface);
    auto drawn_then_ticked = [&] {
        list.root.draw(canvas, list.root.position());
        list.list->tick(0.02);
        return list.list->needs_redraw();
    };
    // At rest a tick changes nothing: the window may sleep.
    EXPECT_FALSE(list.list->animating());
    EXPECT_FALSE(drawn_then_ticked());
    // A fling coasts by itself until it stops.
    list.press(80, 0);
    list.move(60, 50);
    list.move(40, 100);
    list.release(40, 100);
    EXPECT_TRUE(list.list->animating());
    EXPECT_TRUE(drawn_then_ticked());
    list.run(5);
    EXPECT_FALSE(list.list->animating());
    EXPECT_FALSE(drawn_then_ticked());
    // Pulled past the top and let go, it springs back, then rests.
    list.list->scroll_to(0);
    list.run(2);
    list.press(10, 1000);
    list.move(40, 1010);
    list.release(40, 1020);
    EXPECT_TRUE(list.list->animating());
    list.run(2);
    EXPECT_FALSE(list.list->animating());
    EXPECT_FALSE(drawn_then_ticked());
}

}  // namespace
}  // namespace parlex

#include <gtest/gtest.h>

#include <memory>

#include "graphics/Blit.h"
#include "skin/tree/Widget.h"
#include "tests/skin/CompiledSkin.h"
#include "tests/skin/TestWidgets.h"

namespace parlex {
namespace {

const Properties& skin() { return test::compiled_skin(PARLEX_TEST_TREE_SKIN); }

Pixel colour_pixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    platform::Surface surface = platform::Surface::create_memory(1, 1);
    Canvas canvas = Canvas::over(surface);
    fill_canvas_with_colour(canvas, Rect{0, 0, 1, 1}, red, green, blue);
    return surface.row(0)[0];
}

// A frame of 8 x 4 pixels in a grey background.
struct Frame {
    platform::Surface surface = platform::Surface::create_memory(8, 4);
    Canvas canvas = Canvas::over(surface);

    void draw(Widget& root) {
        fill_canvas_with_colour(canvas, Rect{0, 0, 8, 4}, 64, 64, 64);
        root.draw(canvas, root.position());
    }
    Pixel at(int x, int y) const { return surface.row(y)[x]; }
};

// A visible root of 8 x 4 bound to `element`, whose first child "panel"
// holds a red painter over its left half.
struct PanelTree {
    explicit PanelTree(std::u16string_view element) {
        EXPECT_TRUE(root.bind(skin(), element));
        root.set_visible(true);
        panel = root.find_child(u"panel");
        painter = new test::PaintWidget(panel, 255, 0, 0);
        painter->set_anchor(AnchorMode::MinSide, AnchorMode::BothSide);
        painter->set_design_size(Point{4, 0});
        test::place(root, 0, 0, 8, 4);
    }
    Widget root{nullptr};
    Widget* panel = nullptr;
    test::PaintWidget* painter = nullptr;
};

TEST(WidgetDraw, CachedPanelIsCopiedThroughItsCacheDrawMode) {
    Pixel red = colour_pixel(255, 0, 0);
    struct Case {
        std::u16string_view element;
        Pixel uncovered;  // what the right half, which nothing paints, shows
    };
    for (Case c : {Case{u"CacheOpaque", colour_pixel(255, 0, 255)}, Case{u"CacheKeyed", colour_pixel(64, 64, 64)}}) {
        PanelTree tree(c.element);
        Frame frame;
        frame.draw(tree.root);
        EXPECT_EQ(frame.at(0, 0), red);
        EXPECT_EQ(frame.at(3, 3), red);
        EXPECT_EQ(frame.at(4, 0), c.uncovered);
        EXPECT_EQ(frame.at(7, 3), c.uncovered);
        EXPECT_EQ(tree.panel->cache_surface().size(), (Size{8, 4}));
    }
}

TEST(WidgetDraw, UnchangedCachedWidgetIsOnlyCopied) {
    PanelTree tree(u"CacheKeyed");
    Frame frame;
    frame.draw(tree.root);
    frame.draw(tree.root);
    EXPECT_EQ(tree.painter->draws, 1);
    EXPECT_FALSE(tree.panel->needs_redraw());

    tree.painter->mark_redraw();
    frame.draw(tree.root);
    EXPECT_EQ(tree.painter->draws, 2);

    // Hiding the panel frees its cache; showing it again fills it again.
    tree.panel->set_visible(false);
    EXPECT_EQ(tree.panel->cache_surface().size(), (Size{0, 0}));
    tree.panel->set_visible(true);
    frame.draw(tree.root);
    EXPECT_EQ(tree.painter->draws, 3);

    // Without the cache the panel is drawn through on every frame.
    tree.panel->set_cache(false);
    EXPECT_EQ(tree.panel->cache_surface().size(), (Size{0, 0}));
    frame.draw(tree.root);
    frame.draw(tree.root);
    EXPECT_EQ(tree.painter->draws, 5);
}

TEST(WidgetDraw, CachedWidgetMovedUpOrDownIsCopiedToItsNewPlace) {
    PanelTree tree(u"CacheOpaque");
    Frame frame;
    frame.draw(tree.root);
    ASSERT_EQ(tree.painter->draws, 1);

    // A list scrolling moves its rows: the panel's picture goes along.
    tree.panel->set_vertical(1, 4);
    EXPECT_TRUE(tree.root.needs_redraw());
    frame.draw(tree.root);
    EXPECT_EQ(tree.painter->draws, 1);
    EXPECT_EQ(frame.at(0, 0), colour_pixel(64, 64, 64));
    EXPECT_EQ(frame.at(0, 1), colour_pixel(255, 0, 0));
    EXPECT_EQ(tree.painter->position().y, 1);

    // Moved while its content changed, or resized: drawn again.
    tree.painter->mark_redraw();
    tree.panel->set_vertical(0, 4);
    frame.draw(tree.root);
    EXPECT_EQ(tree.painter->draws, 2);
    tree.panel->set_vertical(0, 3);
    frame.draw(tree.root);
    EXPECT_EQ(tree.painter->draws, 3);
}

TEST(WidgetDraw, AWidgetDrawnPastItsCacheIsDrawnStraightOnEveryFrame) {
    PanelTree tree(u"CacheOpaque");
    Frame frame;
    frame.draw(tree.root);
    ASSERT_EQ(tree.painter->draws, 1);
    EXPECT_EQ(tree.panel->opaque_cover(), (Rect{0, 0, 8, 4})) << "its picture is copied whole";

    tree.panel->set_drawn_past_cache(true);
    EXPECT_TRUE(tree.panel->needs_redraw());
    frame.draw(tree.root);
    frame.draw(tree.root);
    EXPECT_EQ(tree.painter->draws, 3);
    EXPECT_EQ(frame.at(0, 0), colour_pixel(255, 0, 0));
    EXPECT_EQ(frame.at(7, 3), colour_pixel(64, 64, 64)) << "what it leaves bare shows what lies beneath";
    EXPECT_EQ(tree.panel->opaque_cover(), Rect{}) << "its painter covers half of it";
    tree.painter->claims_opaque = true;
    tree.painter->set_horizontal(0, 8);
    EXPECT_EQ(tree.panel->opaque_cover(), (Rect{0, 0, 8, 4})) << "its painter covers it";

    // Back through the cache: drawn into it once, then copied.
    tree.panel->set_drawn_past_cache(false);
    frame.draw(tree.root);
    frame.draw(tree.root);
    EXPECT_EQ(tree.painter->draws, 4);

    // A cache that is not copied as it is (keyed) cannot be passed by.
    PanelTree keyed(u"CacheKeyed");
    keyed.panel->set_drawn_past_cache(true);
    frame.draw(keyed.root);
    frame.draw(keyed.root);
    EXPECT_EQ(keyed.painter->draws, 1);
}

TEST(WidgetDraw, HiddenChildIsSkippedWhileItsParentIsVisible) {
    Widget root(nullptr);
    root.set_visible(true);
    auto* hidden = new test::PaintWidget(&root, 255, 0, 0);
    auto* shown = new test::PaintWidget(&root, 0, 0, 255);
    test::place(root, 0, 0, 8, 4);
    hidden->set_visible(false);
    Frame frame;
    frame.draw(root);
    frame.draw(root);
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_EQ(shown->draws, 2);  // no cache: drawn on every frame
    EXPECT_EQ(frame.at(0, 0), colour_pixel(0, 0, 255));
}

// A transition that is always running and only counts what it is asked.
class CountingAnimation : public VisibilityAnimation {
public:
    bool running() const override { return true; }
    void tick(double) override { ++ticks; }
    void draw(Widget&, Canvas&, Point) override { ++draws; }
    void set_draw_mode(std::unique_ptr<DrawMode> mode) override { draw_mode = std::move(mode); }
    std::unique_ptr<VisibilityAnimation> clone() const override { return std::make_unique<CountingAnimation>(); }

    int ticks = 0;
    int draws = 0;
    std::unique_ptr<DrawMode> draw_mode;
};

TEST(WidgetDraw, RunningAnimationDrawsAndTicksInsteadOfTheWidget) {
    PanelTree tree(u"CacheKeyed");
    auto owned = std::make_unique<CountingAnimation>();
    CountingAnimation* animation = owned.get();
    tree.panel->set_visibility_animation(std::move(owned));
    // The animation copies the panel the way its cache would, with its own mode.
    ASSERT_NE(animation->draw_mode, nullptr);
    EXPECT_NE(animation->draw_mode.get(), tree.panel->cache_draw_mode());

    Frame frame;
    frame.draw(tree.root);
    tree.root.tick(0.01);
    EXPECT_EQ(animation->draws, 1);
    EXPECT_EQ(animation->ticks, 1);
    EXPECT_EQ(tree.painter->draws, 0);
}

}  // namespace
}  // namespace parlex

#include <gtest/gtest.h>

#include "skin/tree/Widget.h"
#include "tests/skin/TestWidgets.h"

namespace parlex {
namespace {

PointerEvent press(int x, int y) { return PointerEvent{x, y, 0, 0, 1, 0}; }
PointerEvent release(int x, int y) { return PointerEvent{x, y, 0, 0, 0, 0}; }

// A visible root of 20 x 10 with a panel over its left half holding a
// recorder, and a second recorder over the right half.
struct Tree {
    Tree(bool left_accepts = true) {
        root.set_visible(true);
        panel = new Widget(&root);
        left = new test::RecorderWidget(panel, left_accepts);
        right = new test::RecorderWidget(&root);
        test::place(root, 0, 0, 20, 10);
        test::place(*panel, 0, 0, 10, 10);
        test::place(*left, 0, 0, 10, 10);
        test::place(*right, 10, 0, 10, 10);
    }
    Widget root{nullptr};
    Widget* panel = nullptr;
    test::RecorderWidget* left = nullptr;
    test::RecorderWidget* right = nullptr;
};

TEST(WidgetPointer, PressCapturesAndTheReleaseFollowsWhereverItIs) {
    Tree tree;
    EXPECT_TRUE(tree.root.pointer_button(press(2, 2)));
    EXPECT_EQ(tree.root.captured_child(), tree.panel);
    EXPECT_EQ(tree.panel->captured_child(), tree.left);

    tree.root.pointer_move(PointerEvent{15, 2, 0, 0, 1, 0});
    EXPECT_EQ(tree.left->moves.size(), 1u);
    EXPECT_TRUE(tree.right->moves.empty());

    EXPECT_TRUE(tree.root.pointer_button(release(15, 2)));  // over the right recorder
    EXPECT_EQ(tree.left->buttons.size(), 2u);
    EXPECT_TRUE(tree.right->buttons.empty());
    EXPECT_EQ(tree.root.captured_child(), nullptr);
    EXPECT_EQ(tree.panel->captured_child(), nullptr);
}

TEST(WidgetPointer, PressNobodyTakesLeavesNoCapture) {
    Tree tree(false);
    EXPECT_FALSE(tree.root.pointer_button(press(2, 2)));
    EXPECT_EQ(tree.left->buttons.size(), 1u);
    EXPECT_EQ(tree.root.captured_child(), nullptr);
    EXPECT_EQ(tree.panel->captured_child(), nullptr);

    // The release is offered by position like any other event.
    EXPECT_TRUE(tree.root.pointer_button(release(15, 2)));
    EXPECT_EQ(tree.right->buttons.size(), 1u);
    EXPECT_EQ(tree.left->buttons.size(), 1u);
}

TEST(WidgetPointer, HidingCancelsTheCapturedReleaseExactlyOnce) {
    Tree tree;
    tree.root.pointer_button(press(2, 2));
    tree.panel->set_visible(false);
    ASSERT_EQ(tree.left->buttons.size(), 2u);
    const PointerEvent& cancelled = tree.left->buttons.back();
    EXPECT_EQ(cancelled.pressed, 0);
    EXPECT_EQ(cancelled.cancelled, 1);
    EXPECT_EQ(cancelled.x, 0);
    EXPECT_EQ(tree.panel->captured_child(), nullptr);

    // The stylus lifts later: the root still sends it to the hidden panel,
    // whose child is out of reach now.
    tree.root.pointer_button(release(2, 2));
    EXPECT_EQ(tree.left->buttons.size(), 2u);
    EXPECT_EQ(tree.root.captured_child(), nullptr);
}

TEST(WidgetPointer, HiddenOrDisabledChildrenAreSkipped) {
    struct Case {
        const char* what;
        void (*change)(Tree&);
    };
    const Case cases[] = {
        {"own flag hidden", [](Tree& t) { t.left->set_visible(false); }},
        {"parent hidden", [](Tree& t) { t.panel->set_visible(false); }},
        {"parent disabled", [](Tree& t) { t.panel->set_enabled(false); }},
    };
    for (const Case& c : cases) {
        Tree tree;
        c.change(tree);
        // Asked directly, the panel still does not pass the press on.
        EXPECT_FALSE(tree.panel->pointer_button(press(2, 2))) << c.what;
        EXPECT_TRUE(tree.left->buttons.empty()) << c.what;
    }
}

TEST(WidgetPointer, HitTestCoversTheRectangleWithoutItsFarEdges) {
    Tree tree;
    struct Case {
        int x, y;
        bool inside;
    };
    for (Case c : {Case{10, 0, true}, Case{19, 9, true}, Case{20, 5, false}, Case{15, 10, false}, Case{9, 5, false}})
        EXPECT_EQ(tree.right->hit_test(Point{c.x, c.y}), c.inside) << c.x << "," << c.y;
}

}  // namespace
}  // namespace parlex

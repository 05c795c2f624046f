/*
 * Exercises ButtonWidget through a tree bound from the widgets skin. A fixture binds a 40 x 20
 * element, finds its "btn" child and hangs a Recorder on it as its ButtonListener. Tests then
 * drive stylus, key and code calls. They compare the recorded call words and the look, meaning the
 * one visible child among #normal, #pressed and #disabled. Key binding is also checked against the
 * class-wide any_bound_to query, whose answer depends on which buttons are alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/TextWidget.h"
#include "tests/skin/WidgetsSkin.h"

namespace parlex {
namespace {

using test::stylus;

// Writes down every call, in order, as a short word.
struct Recorder : ButtonListener {
    void clicked(ButtonWidget&, Point point) override { calls.push_back("click@" + at(point)); }
    // pressed() is read inside the call, so the word shows the state after the change: "down" for
    // a press and "up" for a release, plus "/cancelled" when the change is reported as cancelled.
    void pressed_changed(ButtonWidget& button, Point, bool cancelled) override {
        calls.push_back(std::string(button.pressed() ? "down" : "up") + (cancelled ? "/cancelled" : ""));
    }
    // The returned correction shifts the point that later deltas are measured from; it stays zero
    // until a test sets it.
    Point dragged(ButtonWidget&, Point, Point delta) override {
        deltas.push_back(delta);
        return correction;
    }
    static std::string at(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    std::vector<std::string> calls;
    std::vector<Point> deltas;
    Point correction{0, 0};
};

// The visible look of the button: "normal", "pressed", "disabled" or "none".
std::string look(ButtonWidget& button) {
    std::string shown = "none";
    for (const char* name : {"normal", "pressed", "disabled"}) {
        std::u16string id = u"#";
        for (const char* c = name; *c; ++c)
            id.push_back(static_cast<char16_t>(*c));
        Widget* child = button.find_child(id);
        if (child && child->visible())
            shown = shown == "none" ? name : "several";
    }
    return shown;
}

// Binds the given element at 40 x 20 and hangs its Recorder on the "btn" child; a fresh fixture
// per case keeps the recorded calls apart.
struct ButtonFixture {
    explicit ButtonFixture(std::u16string_view element = u"Button") : tree(element, 40, 20) {
        button = &tree.get<ButtonWidget>(u"btn");
        button->set_button_listener(&recorder);
    }
    test::BoundRoot tree;
    ButtonWidget* button = nullptr;
    Recorder recorder;
};

TEST(ButtonWidget, StylusSequencesGiveTheirLooksAndCalls) {
    struct Case {
        const char* name;
        bool enabled;
        std::u16string_view element;
        Point release;
        bool cancelled;
        std::string look_pressed;
        std::vector<std::string> calls;
    };
    // A disabled button still reports both press and release, each as cancelled, and never clicks.
    // Its look stays #disabled throughout, or #normal when the element has no #disabled child.
    const Case cases[] = {
        {"release inside clicks", true, u"Button", {5, 5}, false, "pressed", {"down", "up", "click@5,5"}},
        {"release outside does not click", true, u"Button", {50, 5}, false, "pressed", {"down", "up"}},
        {"a cancelled release never clicks", true, u"Button", {5, 5}, true, "pressed", {"down", "up/cancelled"}},
        {"disabled shows #disabled and never clicks", false, u"Button", {5, 5}, false, "disabled",
         {"down/cancelled", "up/cancelled"}},
        {"disabled without #disabled shows #normal", false, u"ButtonWithoutDisabled", {5, 5}, false, "normal",
         {"down/cancelled", "up/cancelled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonFixture f(c.element);
        f.button->set_enabled(c.enabled);
        EXPECT_EQ(look(*f.button), c.enabled ? "normal" : c.look_pressed);
        f.button->pointer_button(stylus(5, 5, true));
        EXPECT_EQ(look(*f.button), c.look_pressed);
        // The release point and the cancelled flag decide the click. A release inside and not
        // cancelled clicks at the release point, while (50, 5) lies outside the 40 x 20 button.
        f.button->pointer_button(stylus(c.release.x, c.release.y, false, c.cancelled));
        EXPECT_EQ(look(*f.button), c.enabled ? "normal" : c.look_pressed);
        EXPECT_EQ(f.recorder.calls, c.calls);
    }
}

TEST(ButtonWidget, TheBoundKeyPressesGoingDownAndClicksGoingUpAtTheCentre) {
    ButtonFixture f;
    // The skin binds this button to Enter, and only the bound key is handled; Space returns false.
    // The Enter press shows #pressed, and the release clicks at the centre, (20, 10) for 40 x 20.
    EXPECT_EQ(f.button->bound_key(), KeyCode::Enter);
    EXPECT_FALSE(f.button->key_event(KeyEvent{KeyCode::Space, 1, 1}));
    EXPECT_TRUE(f.button->key_event(KeyEvent{KeyCode::Enter, 1, 1}));
    EXPECT_EQ(look(*f.button), "pressed");
    EXPECT_TRUE(f.button->key_event(KeyEvent{KeyCode::Enter, 0, 1}));
    EXPECT_EQ(look(*f.button), "normal");
    EXPECT_EQ(f.recorder.calls, (std::vector<std::string>{"down", "up", "click@20,10"}));
}

TEST(ButtonWidget, AKeyCountsAsBoundWhileSomeButtonBoundToItLives) {
    // Other live buttons may already bind Enter, so the last check compares with the earlier
    // answer rather than with false. The inner button's destruction must not clear the binding
    // while the outer one lives.
    const bool before = ButtonWidget::any_bound_to(KeyCode::Enter);
    {
        ButtonFixture first;
        EXPECT_TRUE(ButtonWidget::any_bound_to(KeyCode::Enter));
        { ButtonFixture second; }
        EXPECT_TRUE(ButtonWidget::any_bound_to(KeyCode::Enter));
        EXPECT_FALSE(ButtonWidget::any_bound_to(KeyCode::None));
    }
    EXPECT_EQ(ButtonWidget::any_bound_to(KeyCode::Enter), before);
}

TEST(ButtonWidget, DragsReportDeltasFromTheCorrectedPoint) {
    ButtonFixture f;
    f.button->pointer_button(stylus(5, 5, true));
    // The press reported a zero delta before any correction was set. The move to (9, 6) gives (4,
    // 1) from (5, 5) and returns {2, 0}, which moves the reference to (9 - 2, 6) = (7, 6). The
    // move to (12, 6) then gives (5, 0).
    f.recorder.correction = Point{2, 0};
    f.button->pointer_move(stylus(9, 6, true));
    f.button->pointer_move(stylus(12, 6, true));
    std::vector<Point> expected{{0, 0}, {4, 1}, {5, 0}};  // the second from (9 - 2, 6)
    ASSERT_EQ(f.recorder.deltas.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f.recorder.deltas[i].x, expected[i].x);
        EXPECT_EQ(f.recorder.deltas[i].y, expected[i].y);
    }
}

TEST(ButtonWidget, TheCaptionReachesTheTextChildAndCodeCanHoldThePress) {
    ButtonFixture f;
    EXPECT_EQ(f.button->caption(), u"Go");
    EXPECT_EQ(f.tree.get<TextWidget>(u"#text").caption(), u"Go");
    f.button->set_caption(u"Stop");
    EXPECT_EQ(f.tree.get<TextWidget>(u"#text").caption(), u"Stop");
    // set_code_pressed holds the pressed look without any stylus, and clearing it from code
    // restores #normal.
    f.button->set_code_pressed(true);
    EXPECT_EQ(look(*f.button), "pressed");
    f.button->set_code_pressed(false);
    EXPECT_EQ(look(*f.button), "normal");
}

TEST(ButtonWidget, AFormPressAndReleaseThroughTheTreeClicks) {
    ButtonFixture f;
    // Routed from the tree root, the press at (3, 3) reaches the button and is reported handled;
    // the release then clicks at the same point.
    EXPECT_TRUE(f.tree.root.pointer_button(stylus(3, 3, true)));
    f.tree.root.pointer_button(stylus(3, 3, false));
    EXPECT_EQ(f.recorder.calls, (std::vector<std::string>{"down", "up", "click@3,3"}));
}

}  // namespace
}  // namespace parlex

/*
 * Tests CheckboxWidget bound from the widgets skin. The element holds one button per state, and
 * only the current state's button is visible. Clicking that button advances the state, unless a
 * CheckboxListener is set; the listener then receives the click and the state stays where it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "skin/tree/VessikExceptions.h"
#include "skin/widgets/CheckboxWidget.h"
#include "skin/widgets/TextWidget.h"
#include "tests/skin/WidgetsSkin.h"

namespace parlex {
namespace {

using test::stylus;

// Presses and releases at (1, 1), a point inside the given button, making one click.
void click(ButtonWidget& button) {
    button.pointer_button(stylus(1, 1, true));
    button.pointer_button(stylus(1, 1, false));
}

struct Listener : CheckboxListener {
    void clicked(CheckboxWidget&) override { ++clicks; }
    void state_changed(CheckboxWidget& box, bool notify) override { changes.push_back({box.state(), notify}); }
    int clicks = 0;
    std::vector<std::pair<int, bool>> changes;
};

TEST(CheckboxWidget, ClicksCycleTheStatesShowingOnlyThePresentButton) {
    test::BoundRoot tree(u"Checkbox", 40, 20);
    auto& box = tree.get<CheckboxWidget>(u"box");
    ASSERT_EQ(box.state_count(), 3);
    // Three clicks on the visible button run the states 0, 1, 2 and back to 0. After each click
    // only that state's button is visible.
    std::vector<int> seen{box.state()};
    for (int i = 0; i < 3; ++i) {
        click(*box.state_button(box.state()));
        seen.push_back(box.state());
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(box.state_button(s)->visible(), s == box.state());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
    auto* shown_text = dynamic_cast<TextWidget*>(box.state_button(box.state())->find_child(u"#text"));
    ASSERT_NE(shown_text, nullptr);
    EXPECT_EQ(shown_text->caption(), u"Option");
}

TEST(CheckboxWidget, AListenerTakesTheClickAndHearsStateChanges) {
    test::BoundRoot tree(u"Checkbox", 40, 20);
    auto& box = tree.get<CheckboxWidget>(u"box");
    Listener listener;
    box.set_checkbox_listener(&listener);
    // With a listener set, the click is reported and the state stays 0. The click on the hidden
    // button of state 2 counts for nothing.
    click(*box.state_button(0));
    click(*box.state_button(2));  // hidden state: no click counts
    EXPECT_EQ(listener.clicks, 1);
    EXPECT_EQ(box.state(), 0);
    // set_state reports only a real change and passes its notify flag on, so setting 2 a second
    // time calls nothing.
    box.set_state(2, false);
    box.set_state(2, true);  // no change, no call
    EXPECT_EQ(listener.changes, (std::vector<std::pair<int, bool>>{{2, false}}));
}

TEST(CheckboxWidget, AMissingStateButtonThrowsNamingIt) {
    Widget root(nullptr);
    try {
        root.bind(test::widgets_skin(), u"CheckboxLackingAState");
        FAIL() << "no exception";
    } catch (const vessik::NodeNotFound& error) {
        // The error text names the missing button, #state_2.
        EXPECT_NE(std::string(error.what()).find("#state_2"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace parlex

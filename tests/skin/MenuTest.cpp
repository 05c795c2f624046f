/*
 * Drives a Menu popup over a Form on a FormStack, using the test device's window system. Entries
 * come from the Owner's on_menu answer, are built from skin elements, and are picked by synthetic
 * taps or keys. The fixture shows the screen beneath, opens "Main" and plays the panel animation
 * out, so each test starts from a settled five-entry list. Input takes effect only after frame()
 * pumps window messages, advances the virtual clock and steps the engine.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/MessageIds.h"
#include "runtime/Application.h"
#include "skin/animation/VisibilityAnimation.h"
#include "skin/file/Properties.h"
#include "skin/forms/Form.h"
#include "skin/forms/FormStack.h"
#include "skin/forms/Menu.h"
#include "skin/forms/MenuEntryWidget.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/widgets/TextWidget.h"
#include "skin/widgets/VlistWidget.h"
#include "tests/graphics/TestDevice.h"
#include "tests/skin/CompiledSkin.h"

namespace parlex {
namespace {

namespace wm = platform::wm;

// Compiled once and shared by every test; the const_cast lets set_texts add the translations the
// tests expect for "Main" and "Open".
Properties& menus_skin() {
    static Properties& skin = [] () -> Properties& {
        auto& properties = const_cast<Properties&>(test::compiled_skin(PARLEX_TEST_MENUS_SKIN));
        properties.set_texts({{u"Main", u"Main menu"}, {u"Open", u"Open chat"}}, u"english.lng");
        return properties;
    }();
    return skin;
}

// The empty default style means the menu's own entry element, as the disabled Share row bound to
// MenuElementDisabled shows.
MenuEntry entry(std::u16string name, std::u16string style = u"", std::uint8_t enabled = 1) {
    MenuEntry made;
    made.name = std::move(name);
    made.style = std::move(style);
    made.enabled = enabled;
    return made;
}

// The screen that owns the menu: "Main" lists its commands, "Toggle" flips
// a check mark and keeps the list, "More" opens a sub-menu, "Broken" names
// a style the skin lacks, "Open" closes.
class Owner final : public MenuOwner {
public:
    // Records every command. "Main" and "Toggle" answer with the same five names, so a Toggle pick
    // refreshes in place; other commands, such as Exit, leave items unassigned.
    void on_menu(const std::u16string& command, std::u16string&, std::vector<MenuEntry>& items) override {
        asked.push_back(command);
        if (command == u"Toggle")
            checked = !checked;
        if (command == u"Main" || command == u"Toggle") {
            items = {entry(u"Open"), entry(u"Toggle"), entry(u"Delete", u"MenuElementRed", 0), entry(u"More"),
                     entry(u"Share", u"", 0)};
            items[0].separator = 1;
            items[1].checked = checked ? 1 : 0;
            items[1].text = checked ? u"On" : u"Off";
        } else if (command == u"Broken") {
            items = {entry(u"Open"), entry(u"Open", u"NoSuchStyle")};
        } else if (command == u"More") {
            items = {entry(u"Magic4Buttons", u"MenuButtons"), entry(u"Back")};
        }
    }
    std::vector<std::u16string> asked;
    bool checked = false;
};

// The screen beneath the menu keeps the keys that reach it.
class Beneath final : public Form {
public:
    // key_event consumes every key, so any key passed down to this form shows up in keys.
    explicit Beneath(FormStack& forms) : Form(forms) { bind_required(menus_skin(), u"Menu"); }
    void reload_skin(Properties&) override {}
    bool key_event(const KeyEvent& event) override {
        keys.push_back(event.key);
        return true;
    }
    std::vector<KeyCode> keys;
};

class MenuTest : public ::testing::Test {
protected:
    // Beneath must be on the stack before the menu opens over it; settle then plays the opening
    // animation out so positions are final.
    void SetUp() override {
        application.set_direct_mode(0);
        stack.show_form(beneath, false);
        menu.open(u"Main", u"", true);
        settle();
    }
    bool panel_animating() const { return menu.panel().visibility_animation()->running(); }
    // Frames until the panel's animation has played out.
    void settle() {
        // i == 0 forces one frame even if no animation started; the cap of 100 frames turns a
        // stuck animation into the failed assertion below instead of a hang.
        for (int i = 0; i < 100 && (i == 0 || panel_animating()); ++i)
            frame();
        ASSERT_FALSE(panel_animating());
    }
    void frame() {
        platform::Message message;
        // Input queued by tap or input_key is delivered here, before the clock moves and the
        // engine steps.
        while (windows.peek_message(message)) {
            windows.translate_message(message);
            windows.dispatch_message(message);
        }
        test::device().virtual_clock()->advance(16);
        application.engine().frame_step(false);
    }
    void tap(const Widget& widget) {
        // Hits the widget's centre: position (10, 40) and size 100 x 20 give (60, 50).
        int x = widget.position().x + widget.size().width / 2;
        int y = widget.position().y + widget.size().height / 2;
        windows.input_pointer(wm::left_button_down, x, y);
        windows.input_pointer(wm::left_button_up, x, y);
        frame();
    }
    const std::u16string& text_of(int index) {
        // The reference dynamic_cast throws std::bad_cast if "#text" is not a TextWidget.
        return dynamic_cast<TextWidget&>(menu.entry_widget(index)->find_required_child(u"#text")).caption();
    }

    // Members are built in declaration order: stack needs application, and beneath and menu need
    // stack and owner, so they must stay below them.
    platform::WindowSystem& windows = test::device().windows();
    Application application{u"Parlex"};
    FormStack& stack = install_form_stack(application);
    Owner owner;
    Beneath beneath{stack};
    Menu menu{stack, owner, menus_skin(), u"Menu", u"MenuElement"};
};

TEST_F(MenuTest, OpensAsAPopupWithEntriesFromTheirElements) {
    EXPECT_EQ(stack.top(), &menu);
    EXPECT_EQ(menu.caption(), u"Main menu") << "the caption is the name's translation";
    ASSERT_EQ(menu.entries().size(), 5u);
    EXPECT_EQ(text_of(0), u"Open chat");
    EXPECT_EQ(text_of(1), u"Off") << "an entry's own text wins";
    EXPECT_TRUE(menu.entry_widget(0)->find_required_child(u"separator").visible());
    EXPECT_FALSE(menu.entry_widget(1)->find_required_child(u"separator").visible());
    EXPECT_FALSE(menu.entry_widget(1)->find_required_child(u"checked").visible());
    // Disabled entries take the "Disabled" variant of their style.
    EXPECT_EQ(menu.entry_widget(2)->bound_element(), u"MenuElementRedDisabled");
    EXPECT_LT(menu.entry_widget(0)->position().y, menu.entry_widget(1)->position().y) << "one below the other";
    // The list has room for four: the fifth entry is made once it comes into view.
    EXPECT_EQ(menu.entry_widget(4), nullptr);
    menu.list().scroll_to(4);
    ASSERT_NE(menu.entry_widget(4), nullptr);
    EXPECT_EQ(menu.entry_widget(4)->bound_element(), u"MenuElementDisabled");
}

TEST_F(MenuTest, APickWithTheSameNamesRefreshesTheEntriesInPlace) {
    // Pointers, rows and offset are taken before the pick so the checks below can prove the
    // refresh reused them.
    MenuEntryWidget* toggle = menu.entry_widget(1);
    Widget* checked = &toggle->find_required_child(u"checked");
    std::vector<ListItem*> rows = menu.list().items();
    double offset = menu.list().offset();
    tap(*toggle);
    // Main comes from SetUp and Toggle from the tap; the answer has the same five names, so it
    // counts as a refresh.
    EXPECT_EQ(owner.asked, (std::vector<std::u16string>{u"Main", u"Toggle"}));
    EXPECT_EQ(menu.entry_widget(1), toggle) << "the same widget, refreshed";
    EXPECT_EQ(menu.list().items(), rows) << "every row in view kept";
    EXPECT_EQ(menu.list().offset(), offset);
    EXPECT_EQ(&toggle->find_required_child(u"checked"), checked);
    EXPECT_TRUE(checked->visible());
    EXPECT_EQ(text_of(1), u"On");
    EXPECT_EQ(stack.top(), &menu);
    EXPECT_FALSE(panel_animating()) << "a refresh is no new list";
}

TEST_F(MenuTest, ADisabledEntryCannotBePicked) {
    tap(*menu.entry_widget(2));
    // Only the Main request from SetUp is recorded: the tap on the disabled Delete never reaches
    // the owner.
    EXPECT_EQ(owner.asked.size(), 1u);
}

TEST_F(MenuTest, ASubMenuReplacesTheListAndItsButtonsPickTheirNames) {
    tap(*menu.entry_widget(3));
    ASSERT_EQ(menu.current_name(), u"More");
    ASSERT_EQ(menu.entries().size(), 2u);
    EXPECT_EQ(menu.list().count(), 2);
    EXPECT_EQ(menu.entry_widget(2), nullptr) << "the rows of the old list are gone";
    EXPECT_TRUE(panel_animating()) << "every new list shows the panel animated";
    settle();
    // The Magic4Buttons entry uses the MenuButtons style, whose "Exit" button picks its own name
    // rather than its entry's.
    Widget& exit = menu.entry_widget(0)->find_required_child(u"Exit");
    tap(exit);
    // The owner assigns nothing for Exit; that empty answer closes the menu and leaves beneath on
    // top.
    EXPECT_EQ(owner.asked.back(), u"Exit");
    EXPECT_FALSE(stack.contains(menu)) << "an empty answer closes the menu";
    EXPECT_EQ(stack.top(), &beneath);
}

TEST_F(MenuTest, BackClosesTheMenuWithoutReachingTheScreenBeneath) {
    // Back is consumed by the menu: the menu closes and Beneath records no key.
    windows.input_key(wm::key_down, platform::vk::back, false);
    frame();
    EXPECT_FALSE(stack.contains(menu));
    EXPECT_TRUE(beneath.keys.empty());
}

TEST(MenuFrame, AFrameOrEntryTheSkinLacksThrows) {
    // A separate stack with a fixed 240 x 320 screen size. Frames that lack a list or hold a plain
    // one throw NodeNotFound in the Menu constructor itself.
    FormStack stack(Rgba{}, [] { return Size{240, 320}; });
    Owner owner;
    for (const char16_t* frame : {u"MenuWithoutList", u"MenuWithPlainList"})
        EXPECT_THROW(Menu(stack, owner, menus_skin(), frame, u"MenuElement"), vessik::NodeNotFound);
    // Found when the menu opens, though the rows are made only once in view.
    Menu menu(stack, owner, menus_skin(), u"Menu", u"NoSuchElement");
    EXPECT_THROW(menu.open(u"Main", u"", false), vessik::NodeNotFoundInSkin);
}

TEST_F(MenuTest, AListWithAnEntryTheSkinLacksThrowsAndLeavesTheShownListWhole) {
    MenuEntryWidget* first = menu.entry_widget(0);
    // The missing style is found while the new list is built, so the name, entries and widgets
    // stay those of Main.
    EXPECT_THROW(menu.open(u"Broken", u"", false), vessik::NodeNotFoundInSkin);
    EXPECT_EQ(menu.current_name(), u"Main");
    EXPECT_EQ(menu.entries().size(), 5u);
    EXPECT_EQ(menu.entry_widget(0), first);
    // A frame after the throw still shows the menu on top.
    frame();
    EXPECT_EQ(stack.top(), &menu);
}

}  // namespace
}  // namespace parlex

/*
 * Drives the text edits through the whole application on the headless test device. A fixture shows
 * an EditScreen built from the edits skin in a FormStack. Taps, typed characters and key presses
 * go in as window messages, and frame() delivers them before one engine frame step. Tests read
 * each edit's text, caret, caret spot, blink state, size and scroll, along with the keys that
 * reached the screen's own code and the widgets that reported changes. They cover editing keys,
 * caret placement, the platform's native box, edits that grow with their lines, hinted label edits
 * and cluster-wise caret moves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/MessageIds.h"
#include "platform/NativeEditBox.h"
#include "runtime/Application.h"
#include "skin/file/Properties.h"
#include "skin/forms/Form.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
#include "skin/text/LabelEditWidget.h"
#include "skin/tree/VessikExceptions.h"
#include "tests/graphics/TestDevice.h"
#include "tests/skin/CompiledSkin.h"

namespace parlex {
namespace {

namespace wm = platform::wm;
namespace vk = platform::vk;

const Properties& edits_skin() { return test::compiled_skin(PARLEX_TEST_EDITS_SKIN); }

// A screen with a one-line edit, a wrapped one and a hinted field; keys
// the edits leave reach the screen and are kept.
class EditScreen final : public Form, public WidgetListener {
public:
    // The constructor binds through reload_skin, and the cast drops const because reload_skin
    // takes a mutable Properties.
    explicit EditScreen(FormStack& forms) : Form(forms) { reload_skin(const_cast<Properties&>(edits_skin())); }
    void reload_skin(Properties& properties) override {
        // Only line and search get this screen as their listener, so changed holds their changes
        // only.
        bind_required(properties, u"EditScreen");
        line = dynamic_cast<EditWidget*>(find_child(u"line"));
        message = dynamic_cast<EditWidget*>(find_child(u"message"));
        search = dynamic_cast<LabelEditWidget*>(find_child(u"search"));
        growing = dynamic_cast<EditWidget*>(find_child(u"growing"));
        line->set_listener(this);
        search->set_listener(this);
    }
    // Keys that neither the form nor its active edit take are kept on the way down only. The
    // screen claims every key, so none travels further.
    bool key_event(const KeyEvent& event) override {
        if (Form::key_event(event))
            return true;
        if (event.down)
            screen_keys.push_back(event.key);
        return true;
    }
    void widget_event(Widget& widget) override { changed.push_back(&widget); }

    EditWidget* line = nullptr;
    EditWidget* message = nullptr;
    LabelEditWidget* search = nullptr;
    EditWidget* growing = nullptr;
    std::vector<KeyCode> screen_keys;
    std::vector<Widget*> changed;
};

class EditWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        edits_skin();
        application.set_direct_mode(0);
        stack.show_form(screen, false);
        frame();
    }
    // Clears the application's active edit so that none stays set once the fixture's screen is
    // gone.
    void TearDown() override { application.set_text_edit(nullptr, true); }

    // Delivers the queued window messages, then runs one frame step.
    void frame() {
        platform::Message message;
        while (windows.peek_message(message)) {
            windows.translate_message(message);
            windows.dispatch_message(message);
        }
        // Each frame advances the virtual clock by 16 ms before the engine step.
        device.virtual_clock()->advance(16);
        application.engine().frame_step(false);
    }
    // A tap at a point of the form, wherever the window stands now.
    void tap(int x, int y) {
        // Pointer input is in screen coordinates, so form coordinates are offset by the window's
        // current rectangle.
        platform::Rect window = windows.window_rect(application.window());
        windows.input_pointer(wm::left_button_down, window.x + x, window.y + y);
        windows.input_pointer(wm::left_button_up, window.x + x, window.y + y);
        frame();
    }
    void type(std::u16string_view text) {
        for (char16_t c : text)
            windows.input_character(c);
        frame();
    }
    void press(std::uint32_t key) {
        windows.input_key(wm::key_down, key, false);
        windows.input_key(wm::key_up, key, false);
        frame();
    }

    platform::Platform& device = test::device();
    platform::WindowSystem& windows = device.windows();
    // Members are built in declaration order: the application, then the stack installed on it,
    // then the screen on that stack. Each one needs the one before it.
    Application application{u"Parlex"};
    FormStack& stack = install_form_stack(application);
    EditScreen screen{stack};
};

TEST_F(EditWidgetTest, ATapActivatesAndTypingAndEditingKeysChangeTheText) {
    EditWidget& line = *screen.line;
    EXPECT_FALSE(line.active());
    // (20, 10) falls on the line edit. Without the native flag, the engine holds the edit but
    // opens no platform box.
    tap(20, 10);
    ASSERT_TRUE(line.active());
    EXPECT_EQ(application.engine().text_edit(), &line) << "the shell holds the active edit";
    EXPECT_EQ(application.engine().native_edit_window(), platform::no_window) << "no platform box without the flag";

    // Traced: "helo" leaves the caret at 4, Left moves it to 3, and "l" gives "hello" with the
    // caret at 4. Right moves to 5 and Backspace deletes the "o". Seven changes are reported (five
    // characters, Backspace and Enter); caret moves report none.
    type(u"helo");
    press(vk::left);
    type(u"l");
    EXPECT_EQ(line.text(), u"hello");
    EXPECT_EQ(line.caret(), 4);
    press(vk::right);
    press(vk::back);
    EXPECT_EQ(line.text(), u"hell");
    press(vk::enter);
    EXPECT_EQ(line.text(), u"hell\n") << "Enter types a line feed";
    EXPECT_TRUE(screen.screen_keys.empty()) << "every key so far was the edit's";
    EXPECT_EQ(screen.changed.size(), 7u) << "each change is reported";

    // The line edit does not wrap, so it leaves Up alone, and it does not take Home either; both
    // reach the screen.
    press(vk::up);
    press(vk::home);
    EXPECT_EQ(screen.screen_keys, (std::vector<KeyCode>{KeyCode::Up, KeyCode::Home}))
        << "Up in an unwrapped edit and keys it does not know go on to the screen";
}

TEST_F(EditWidgetTest, BackspaceOnAnEmptyEditReachesTheScreen) {
    // Backspace with nothing to delete is left to the screen.
    screen.line->activate();
    press(vk::back);
    EXPECT_EQ(screen.screen_keys, (std::vector<KeyCode>{KeyCode::Backspace}));
}

TEST_F(EditWidgetTest, TheCaretBlinksAndShowsAgainOnAnyHandledKey) {
    EditWidget& line = *screen.line;
    line.activate();
    struct Step {
        double seconds;
        bool shown;
    };
    // The steps add up to 0.3, 0.6, 0.9 and 1.1 seconds: shown, hidden, hidden, shown, matching a
    // caret visible in the first half of each second. The 0.6 that follows reaches 1.7, which is
    // hidden.
    for (Step step : {Step{0.3, true}, Step{0.3, false}, Step{0.3, false}, Step{0.2, true}}) {
        line.tick(step.seconds);
        EXPECT_EQ(line.caret_shown(), step.shown) << "after " << step.seconds;
    }
    line.tick(0.6);
    ASSERT_FALSE(line.caret_shown());
    // A handled character or key restarts the blink, so the caret shows at once.
    EXPECT_TRUE(line.key_char(u"a"));
    EXPECT_TRUE(line.caret_shown());
    line.tick(0.6);
    EXPECT_TRUE(line.key_event(KeyEvent{KeyCode::Left, 1, 1}));
    EXPECT_TRUE(line.caret_shown()) << "a handled key shows the caret whatever the phase";

    // Activating another edit deactivates this one. An inactive edit's phase reads 1.0 after a
    // tick, with its caret hidden.
    screen.message->activate();
    EXPECT_FALSE(line.active()) << "one edit is active at a time";
    line.tick(0.2);
    EXPECT_EQ(line.blink_phase(), 1.0);
    EXPECT_FALSE(line.caret_shown());
}

TEST_F(EditWidgetTest, TheCaretIsDrawnAtItsPlaceInTheLine) {
    EditWidget& line = *screen.line;
    line.activate();
    line.set_text(u"ab");
    line.set_caret(1);
    // The caret's x comes from the word positions the flow laid out. Drawing over white leaves a
    // dark pixel at that x, half way down the caret.
    EditWidget::Spot spot = line.caret_spot();
    const TextToken& token = line.flow().tokens()[0];
    EXPECT_EQ(spot.x, token.positions[0]);
    platform::Surface surface = platform::Surface::create_memory(line.size().width, line.size().height);
    surface.fill(platform::Rect{0, 0, surface.width(), surface.height()}, 0xFFFF);
    Canvas canvas = Canvas::over(surface);
    line.draw(canvas, Point{0, 0});
    EXPECT_EQ(surface.pixel(spot.x, spot.top + spot.height / 2) & 0xFFDF, 0) << "a black bar at the caret";
}

TEST_F(EditWidgetTest, TheCaretFollowsTheWordsTheTextIsCutInto) {
    // Spaces before the first word and after a line feed belong to no
    // word, a tab is four spaces, a line feed starts the next line.
    auto word = [&](EditWidget& edit, int token) { return edit.flow().tokens()[static_cast<std::size_t>(token)]; };
    struct Case {
        const char16_t* text;
        int caret;
        int line;
        std::function<int(EditWidget&)> x;
    };
    const Case cases[] = {
        {u"  ab", 2, 0, [](EditWidget&) { return 0; }},
        {u"  ab", 3, 0, [&](EditWidget& e) { return word(e, 0).positions[0]; }},
        {u"a\tb", 2, 0, [&](EditWidget& e) { return word(e, 0).word_width + 4 * word(e, 0).space_width; }},
        {u"a b", 2, 0, [&](EditWidget& e) { return word(e, 0).full_width(); }},
        {u"ab\n\n cd", 3, 1, [](EditWidget&) { return 0; }},
        {u"ab\n\n cd", 5, 2, [](EditWidget&) { return 0; }},
        {u"ab\n\n cd", 6, 2, [&](EditWidget& e) { return word(e, 1).positions[0]; }},
    };
    for (const Case& c : cases) {
        // Cases on a later line use the wrapped message edit; the rest use the one-line edit.
        EditWidget& edit = c.line > 0 ? *screen.message : *screen.line;
        edit.set_text(c.text);
        edit.set_caret(c.caret);
        EditWidget::Spot spot = edit.caret_spot();
        EXPECT_EQ(spot.line, c.line) << "caret " << c.caret << " in a text of " << edit.text().size();
        EXPECT_EQ(spot.x, c.x(edit)) << "caret " << c.caret << " in a text of " << edit.text().size();
    }
}

TEST_F(EditWidgetTest, WrappedEditMovesByLinesAndTheStylusPlacesTheCaret) {
    EditWidget& message = *screen.message;
    // The first tap only activates, leaving the caret at the end of the text; later taps place it.
    tap(message.position().x + 5, message.position().y + 5);
    ASSERT_TRUE(message.active());
    ASSERT_GE(message.flow().lines().size(), 2u) << "the text wraps in its box";
    int end = static_cast<int>(message.text().size());
    EXPECT_EQ(message.caret(), end) << "the first tap only activates";

    // A tap at the left of the first line puts the caret at the start.
    tap(message.position().x, message.position().y + 2);
    EXPECT_EQ(message.caret(), 0);
    EXPECT_EQ(message.caret_spot().line, 0);
    press(vk::down);
    EXPECT_EQ(message.caret_spot().line, 1);
    EXPECT_EQ(message.caret_spot().x, 0) << "the line below, at the same x";
    press(vk::up);
    EXPECT_EQ(message.caret(), 0);

    // A tap right of the end of the first line puts the caret after its
    // last word: after the space, it would stand at the next line's start.
    tap(message.position().x + message.size().width - 1, message.position().y + 2);
    EXPECT_EQ(message.caret_spot().line, 0);
    ASSERT_GT(message.caret(), 0);
    EXPECT_NE(message.text()[static_cast<std::size_t>(message.caret()) - 1], u' ');
    EXPECT_EQ(message.text()[static_cast<std::size_t>(message.caret())], u' ');
}

TEST_F(EditWidgetTest, TheNativeBoxTakesTheTypingAndHidingTheEditEndsIt) {
    EditWidget& line = *screen.line;
    // With set_native before activation, activating opens the platform edit box and hands it the
    // text. Drawing then leaves direct display, and the edit shows no caret of its own.
    line.set_native(true);
    line.set_text(u"Hi");
    screen.changed.clear();
    line.activate();
    platform::WindowHandle box = application.engine().native_edit_window();
    ASSERT_NE(box, platform::no_window);
    EXPECT_FALSE(application.engine().has_display()) << "the platform box is drawn in GDI mode";
    EXPECT_FALSE(line.caret_shown()) << "the box shows its own caret";
    EXPECT_EQ(platform::NativeEditBox::text(windows, box), u"Hi");
    // The box's background colour and letter height come from the edit.
    EXPECT_EQ(line.native_background_colour(), platform::rgb565(255, 255, 0));
    EXPECT_GE(line.native_font_height(), 8) << "the box's letters are the edit's, in pixels";

    // Each typed character changes the box, which copies its text back and reports one change, so
    // "!?" reports two.
    type(u"!?");
    EXPECT_EQ(line.text(), u"Hi!?") << "the box's text is copied back on every change";
    EXPECT_EQ(screen.changed.size(), 2u);

    // Hiding the active edit deactivates it, clears the engine's text edit, destroys the box and
    // brings back direct drawing.
    line.set_visible(false);
    EXPECT_FALSE(line.active());
    EXPECT_EQ(application.engine().text_edit(), nullptr);
    EXPECT_FALSE(windows.is_window(box));
    EXPECT_TRUE(application.engine().has_display()) << "back to direct drawing";
}

TEST_F(EditWidgetTest, AWrappedEditGrowsLineByLineUpToItsMostThenScrollsAndShrinksBack) {
    // growing allows at most 3 lines, and its design height of 20 holds one. Its parent panel is
    // 30 high with one line and keeps its bottom at the screen's bottom.
    EditWidget& edit = *screen.growing;
    Widget& panel = *edit.parent();
    ASSERT_EQ(edit.max_lines(), 3);
    edit.activate();
    int lines_seen = 1;
    for (int word = 0; word < 12; ++word) {
        type(u"word ");
        SCOPED_TRACE(word);
        int lines = static_cast<int>(edit.flow().lines().size());
        int shown = std::min(lines, 3);
        EXPECT_EQ(edit.shown_lines(), shown);
        // The height is 20 plus the tops of the extra shown lines; with 3 shown it is 20 +
        // line_top(3) - line_top(1). Past three lines the scroll is line_top(lines - 3), so the
        // last three lines show.
        EXPECT_EQ(edit.size().height, 20 + edit.flow().line_top(shown) - edit.flow().line_top(1))
            << "the design height holds one line, each further line adds its own";
        EXPECT_EQ(panel.size().height, 30 + edit.size().height - 20) << "the panel grows with its edit";
        EXPECT_EQ(panel.position().y + panel.size().height, screen.size().height) << "from the bottom up";
        if (lines > 3) {
            EXPECT_EQ(edit.scroll(), edit.flow().line_top(lines - 3)) << "scrolled by whole lines to the caret's";
        } else {
            EXPECT_EQ(edit.scroll(), 0);
        }
        lines_seen = std::max(lines_seen, lines);
    }
    ASSERT_GT(lines_seen, 4) << "the typing ran past the edit's lines";

    // After a frame, emptying the text brings the edit back to 20 and the panel back to 30.
    edit.set_text(u"");
    frame();
    EXPECT_EQ(edit.size().height, 20) << "an emptied edit shrinks back";
    EXPECT_EQ(panel.size().height, 30);

    // Without the property a wrapped edit keeps its height whatever its text.
    EditWidget& message = *screen.message;
    message.set_text(u"one two three four five six seven eight nine ten eleven twelve thirteen");
    frame();
    EXPECT_GT(message.flow().lines().size(), 4u);
    EXPECT_EQ(message.shown_lines(), 1);
    EXPECT_EQ(message.size().height, 60);
}

TEST_F(EditWidgetTest, ALabelEditShowsItsHintOnlyWhileEmpty) {
    LabelEditWidget& search = *screen.search;
    // The hint label shows only while the edit is empty: typing hides it and Backspace back to
    // empty shows it again. The field reports its edit's changes as its own.
    EXPECT_TRUE(search.label().visible());
    search.edit().activate();
    type(u"x");
    EXPECT_FALSE(search.label().visible());
    EXPECT_EQ(screen.changed.back(), &search) << "the field reports its edit's changes";
    press(vk::back);
    EXPECT_TRUE(search.label().visible());

    Widget root(nullptr);
    // A label edit element without its text part fails to bind with NodeNotFound.
    EXPECT_THROW(root.bind(edits_skin(), u"LabelEditWithoutText"), vessik::NodeNotFound);
}

}  // namespace
}  // namespace parlex

namespace parlex {
namespace {

TEST_F(EditWidgetTest, KeysMoveAndDeleteOverWholeClustersAndArabicRunsFromTheRight) {
    EditWidget& line = *screen.line;
    tap(20, 10);
    ASSERT_TRUE(line.active());
    // After five right-to-left letters the caret is at 5, the logical end. Right moves it back to
    // 4 and Left forward to 5.
    type(u"\u0645\u0631\u062D\u0628\u0627");  // typed as a speaker of Arabic types it
    EXPECT_EQ(line.text(), u"\u0645\u0631\u062D\u0628\u0627");
    EXPECT_EQ(line.caret(), 5);
    press(vk::right);
    EXPECT_EQ(line.caret(), 4) << "Right goes back towards the start of a right-to-left line";
    press(vk::left);
    EXPECT_EQ(line.caret(), 5);

    struct Case {
        const char* name;
        std::u16string text;
        int caret;
        std::uint32_t key;
        std::u16string left;
        int caret_after;
    };
    // Backspace and Delete remove a whole cluster, and lengths count UTF-16 units. The family is 1
    // + 2 + 1 + 2 + 1 + 2 units, so the caret after it is 9, and Backspace leaves "a" with the
    // caret at 1. The accent case deletes e with its combining mark, two units, leaving "t".
    const Case cases[] = {
        {"a conjunct with its vowel sign", u"\u0928\u092E\u0938\u094D\u0924\u0947", 6, vk::back, u"\u0928\u092E", 2},
        {"a family", u"a\U0001F468\u200D\U0001F469\u200D\U0001F467", 9, vk::back, u"a", 1},
        {"a skin tone, forwards", u"\U0001F44D\U0001F3FDx", 0, vk::del, u"x", 0},
        {"a flag, forwards", u"\U0001F1FA\U0001F1E6!", 0, vk::del, u"!", 0},
        {"a letter with its accent", u"e\u0301t", 2, vk::back, u"t", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.set_text(c.text);
        line.set_caret(c.caret);
        press(c.key);
        EXPECT_EQ(line.text(), c.left);
        EXPECT_EQ(line.caret(), c.caret_after);
    }
    // Right from 1 jumps the eight units of the family to land on 9, and Left jumps back to 1.
    line.set_text(u"a\U0001F468\u200D\U0001F469\u200D\U0001F467b");
    line.set_caret(1);
    press(vk::right);
    EXPECT_EQ(line.caret(), 9) << "the caret steps over the whole family";
    press(vk::left);
    EXPECT_EQ(line.caret(), 1);
}

}  // namespace
}  // namespace parlex

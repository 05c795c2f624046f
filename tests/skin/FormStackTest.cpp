/*
 * Drives FormStack, the application's form manager, on the headless device in direct mode.
 * TestScreen and KeyScreen forms bound from the forms skin are shown and closed, and window input
 * goes in through the device. frame() runs one engine step and says whether a frame reached the
 * screen. Tests check pixels of the last shown screen or of a buffer the stack paints into, the
 * Observer's shown and closing events, damage rectangles, the dimmed snapshot behind popups, key
 * and stylus routing, and VisibilityAnimation transitions. The forms are fixture members, so each
 * test starts afresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/FadeMode.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/PixelRules.h"
#include "graphics/ScreenSnapshot.h"
#include "platform/MessageIds.h"
#include "runtime/Application.h"
#include "runtime/Log.h"
#include "skin/file/Properties.h"
#include "skin/forms/Form.h"
#include "skin/forms/FormStack.h"
#include "skin/widgets/ButtonWidget.h"
#include "tests/graphics/TestDevice.h"
#include "tests/skin/CompiledSkin.h"
#include "tests/skin/TestWidgets.h"

namespace parlex {
namespace {

namespace wm = platform::wm;

const Properties& forms_skin() { return test::compiled_skin(PARLEX_TEST_FORMS_SKIN); }

// A screen as the program's screens are made: bound to its element by
// reload_skin, one painted widget over the element's child of that id,
// and every key, character and stylus event it is given kept.
class TestScreen final : public Form {
public:
    // The colour fills the painted widget. reload_skin runs from the constructor, so the form is
    // bound before any test shows it.
    TestScreen(FormStack& forms, const char16_t* element, const char16_t* area, std::uint8_t red,
               std::uint8_t green, std::uint8_t blue)
        : Form(forms), m_element(element), m_area(area), m_red(red), m_green(green), m_blue(blue) {
        reload_skin(const_cast<Properties&>(forms_skin()));
    }

    void reload_skin(Properties& properties) override {
        bind_required(properties, m_element);
        // find_required_child throws when the element lacks the area id. The painted widget is
        // made a child of that area and the recorder a child of the painted widget, so tests can
        // count draws and stylus events there.
        Widget& holder = find_required_child(m_area);
        paint = new test::PaintWidget(&holder, m_red, m_green, m_blue);
        recorder = new test::RecorderWidget(paint);
    }
    // Every key and character is kept and claimed, so none passes beyond this form.
    bool key_event(const KeyEvent& event) override {
        keys.push_back(event);
        return true;
    }
    bool key_char(std::u16string_view text) override {
        characters.emplace_back(text);
        return true;
    }

    test::PaintWidget* paint = nullptr;
    test::RecorderWidget* recorder = nullptr;
    std::vector<KeyEvent> keys;
    std::vector<std::u16string> characters;

private:
    const char16_t* m_element;
    const char16_t* m_area;
    std::uint8_t m_red, m_green, m_blue;
};

// A screen whose buttons are bound to keys: it writes down each click by
// the button's id, and each key that reached its own code after them.
class KeyScreen final : public Form, public ButtonListener {
public:
    explicit KeyScreen(FormStack& forms) : Form(forms) { reload_skin(const_cast<Properties&>(forms_skin())); }

    void reload_skin(Properties& properties) override {
        bind_required(properties, u"FormKeys");
        // All four buttons report clicks here. The tests hide "hidden", disable "off" and hide the
        // "panel" child, after which only "soft" clicks.
        for (const char16_t* id : {u"soft", u"hidden", u"off", u"inner"})
            button(id).set_button_listener(this);
    }
    ButtonWidget& button(std::u16string_view id) { return dynamic_cast<ButtonWidget&>(find_required_child(id)); }
    // Form::key_event offers the key to bound buttons first; only the keys it leaves reach
    // own_keys.
    bool key_event(const KeyEvent& event) override {
        if (Form::key_event(event))
            return true;
        own_keys.push_back(event.key);
        return true;
    }
    void clicked(ButtonWidget& clicked_button, Point) override { clicks.push_back(clicked_button.id()); }

    std::vector<std::u16string> clicks;
    std::vector<KeyCode> own_keys;
};

// A transition that moves the form in from the right edge and out again:
// progress 0 (away) to 1 (in place) at a tenth per tick.
class SlideIn final : public VisibilityAnimation {
public:
    bool running() const override { return m_direction != 0; }
    // Progress moves a tenth per tick in the current direction, and the animation stops once
    // progress reaches 0 or 1.
    void tick(double) override {
        m_progress += 0.1 * m_direction;
        if (m_progress >= 1 || m_progress <= 0)
            m_direction = 0;
    }
    void draw(Widget& widget, Canvas& target, Point origin) override {
        // The snapshot is drawn shifted right by the part still to come in. At progress 0.3 on a
        // 240-wide form the offset is 168.
        int offset = static_cast<int>(widget.size().width * (1 - m_progress));
        m_widget.draw_onto(target, Point{origin.x + offset, origin.y}, OpaqueCopyMode::shared());
    }
    void set_draw_mode(std::unique_ptr<DrawMode>) override {}
    std::unique_ptr<VisibilityAnimation> clone() const override { return std::make_unique<SlideIn>(); }
    // Direction 1 starts from progress 0, off to the right, and -1 starts from 1, in place. The
    // form is copied once into a snapshot that every draw reuses.
    void start(const RenderSurface&, int direction, const RenderSurface& widget) override {
        m_direction = direction;
        m_progress = direction > 0 ? 0 : 1;
        snapshot_surface(widget.surface(), m_widget);
    }
    int direction() const override { return m_direction; }
    // Reversing only flips the direction, so the slide turns back from wherever it stands.
    void reverse() override { m_direction = -m_direction; }

private:
    int m_direction = 0;
    double m_progress = 1;
    RenderSurface m_widget;
};

class Observer final : public ApplicationListener {
public:
    std::vector<std::pair<Form*, bool>> events;  // (form, shown) in order
    bool consume_keys = false;

    void other_instance_started(const std::u16string&) override {}
    bool may_close() override { return true; }
    void form_shown(Form* form) override { events.emplace_back(form, true); }
    void form_closing(Form* form, int) override { events.emplace_back(form, false); }
    void resolution_changed() override {}
    void help() override {}
    void deactivated() override {}
    void activated() override {}
    // Returning true consumes the key before any form sees it.
    bool key_preview(const KeyEvent&) override { return consume_keys; }
};

constexpr Pixel red = platform::rgb565(255, 0, 0);
constexpr Pixel green = platform::rgb565(0, 255, 0);

// Works out an expected dimmed colour by fading a one-pixel surface with the fade for that level.
Pixel faded(Pixel pixel, int dimming_level) {
    platform::Surface one = platform::Surface::create_memory(1, 1);
    one.row(0)[0] = pixel;
    Canvas canvas = Canvas::over(one);
    fill_canvas_with_fade(canvas, FadeMode::level_for(dimming_level));
    return one.row(0)[0];
}

// The application on the headless device in direct mode, its form manager
// the real stack, frames made by the engine's own frame step.
class FormStackTest : public ::testing::Test {
protected:
    // The skin is loaded before the listener and mode are set. width and height are the client
    // area that every shown form fills.
    void SetUp() override {
        forms_skin();
        application.set_listener(&observer);
        application.set_direct_mode(0);
        width = application.client_area().client_width;
        height = application.client_area().client_height;
    }
    void TearDown() override { application.set_listener(nullptr); }

    // Delivers the queued window messages, then runs one frame step; true
    // when a frame was composed and shown.
    bool frame() {
        platform::WindowSystem& windows = device.windows();
        platform::Message message;
        while (windows.peek_message(message)) {
            windows.translate_message(message);
            windows.dispatch_message(message);
        }
        // A frame counts as made when the backend's shown-frame count rose during the step.
        int before = backend().frames_shown();
        device.virtual_clock()->advance(16);
        application.engine().frame_step(false);
        return backend().frames_shown() != before;
    }
    platform::HeadlessBackend& backend() { return *device.headless(); }
    // A target of the screen's size that the stack paints into again and again.
    platform::Surface& backend_buffer() {
        if (buffer.empty())
            buffer = platform::Surface::create_memory(width, height);
        return buffer;
    }
    platform::Surface buffer;
    Pixel screen(int x, int y) { return backend().last_screen().pixel(x, y); }

    platform::Platform& device = test::device();
    Application application{u"Parlex"};
    FormStack& stack = install_form_stack(application);
    Observer observer;
    // popup and second_popup share the FormPopup element and differ only in colour.
    TestScreen main{stack, u"FormMain", u"panel", 255, 0, 0};
    TestScreen popup{stack, u"FormPopup", u"box", 0, 255, 0};
    TestScreen second_popup{stack, u"FormPopup", u"box", 0, 0, 255};
    int width = 0;
    int height = 0;
};

TEST_F(FormStackTest, AShownFormFillsTheClientAreaAndTheObserverHears) {
    EXPECT_EQ(main.outside_colour().red, 0x10) << "the form's own colour comes from its skin element";
    EXPECT_EQ(main.outside_colour().blue, 0x30);
    stack.show_form(main, false);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(main.visible());
    EXPECT_EQ(main.size(), (Size{width, height}));
    EXPECT_EQ(screen(0, 0), red);
    EXPECT_EQ(screen(width - 1, height - 1), red);
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0], std::make_pair(static_cast<Form*>(&main), true));
}

// Once the form's frame is on the screen, a frame draws only where
// widgets changed: where a changed widget was and where it is now, where a
// hidden or removed one was. The stack's own check draws every such frame
// whole as well and counts a difference.
TEST_F(FormStackTest, AFrameDrawsOnlyWhereWidgetsChangedAndWhereTheyWere) {
    // With the check on, the stack also draws each partial frame whole and counts any difference;
    // damage_misses must end at 0.
    stack.set_damage_check(true);
    stack.show_form(main, false);
    while (frame()) {
    }
    // A 20 x 10 blue widget held by its minimum borders at (30, 40) inside the main form's painted
    // widget.
    auto* dot = new test::PaintWidget(main.paint, 0, 0, 255);
    dot->set_anchor(AnchorMode::MinSideNoSize, AnchorMode::MinSideNoSize);
    dot->set_design_size(Point{20, 10});
    dot->set_borders(Point{30, 40}, Point{0, 0});
    platform::Surface& buffer = backend_buffer();
    stack.paint(buffer);
    Point at = dot->position();
    ASSERT_EQ(dot->size(), (Size{20, 10}));

    dot->mark_redraw();
    EXPECT_EQ(stack.paint(buffer), (Rect{at.x, at.y, 20, 10})) << "a widget drawn again";
    EXPECT_EQ(stack.paint(buffer).width, 0) << "nothing changed";

    // Moved 20 down: the old place y..y+10 and the new place y+20..y+30 join into one 20 x 30
    // rectangle.
    dot->set_borders(Point{30, 60}, Point{0, 0});
    dot->mark_measure_stale();
    EXPECT_EQ(stack.paint(buffer), (Rect{at.x, at.y, 20, 30})) << "where it was and where it is";
    EXPECT_EQ(buffer.pixel(at.x, at.y), red) << "its old place shows what lies beneath";
    EXPECT_EQ(buffer.pixel(at.x, at.y + 20), platform::rgb565(0, 0, 255));

    dot->set_visible(false);
    EXPECT_EQ(stack.paint(buffer), (Rect{at.x, at.y + 20, 20, 10})) << "a hidden widget's place";
    EXPECT_EQ(buffer.pixel(at.x, at.y + 20), red);
    dot->set_visible(true);
    stack.paint(buffer);
    delete dot;
    // Deleting a shown widget damages the place where it last stood.
    EXPECT_EQ(stack.paint(buffer), (Rect{at.x, at.y + 20, 20, 10})) << "a removed widget's place";
    EXPECT_EQ(buffer.pixel(at.x, at.y + 20), red);

    platform::Surface other = platform::Surface::create_memory(buffer.width(), buffer.height());
    EXPECT_EQ(stack.paint(other), (Rect{0, 0, other.width(), other.height()})) << "another target is drawn whole";
    stack.set_needs_repaint();
    EXPECT_EQ(stack.paint(other), (Rect{0, 0, other.width(), other.height()})) << "as is an asked repaint";
    EXPECT_EQ(stack.damage_misses(), 0);
}

TEST_F(FormStackTest, APopupIsDrawnOverADimmedSnapshotThatDarkensThenBrightensAgain) {
    stack.show_form(main, false);
    frame();
    stack.show_form(popup, true);
    // Showing a popup hides the form beneath and draws that form once into a snapshot.
    EXPECT_FALSE(main.visible()) << "the form beneath is hidden, only its picture remains";
    int main_draws = main.paint->draws;

    std::vector<int> levels;
    // Dimming starts at 256, full brightness, and drops 16 a frame to 128. The frame that reaches
    // 128 repeats once, and then no frame is made. Closing runs the same steps back up to 256.
    while (frame())
        levels.push_back(stack.dimming_level());
    EXPECT_EQ(levels, (std::vector<int>{240, 224, 208, 192, 176, 160, 144, 128, 128}))
        << "16 darker per frame down to half, then one last frame and no more";
    EXPECT_EQ(main.paint->draws, main_draws) << "the screen beneath is drawn once, into the snapshot";
    EXPECT_EQ(screen(0, 0), faded(red, 128)) << "the screen beneath ends at half its brightness";
    EXPECT_EQ(screen(width / 2, height / 2), green);
    EXPECT_EQ(popup.paint->size(), (Size{100, 60}));

    ASSERT_TRUE(stack.close_form(popup));
    EXPECT_TRUE(main.visible());
    levels.clear();
    while (frame())
        levels.push_back(stack.dimming_level());
    EXPECT_EQ(levels, (std::vector<int>{144, 160, 176, 192, 208, 224, 240, 256, 256}));
    EXPECT_EQ(screen(width / 2, height / 2), red);
    EXPECT_EQ(stack.background_snapshot().size(), Size{}) << "the snapshot is let go";
}

TEST_F(FormStackTest, APopupOverAPopupKeepsTheFirstSnapshot) {
    stack.show_form(main, false);
    stack.show_form(popup, true);
    frame();
    // A second popup reuses the snapshot of the full-screen form beneath the first popup.
    stack.show_form(second_popup, true);
    EXPECT_FALSE(popup.visible());
    const platform::Surface& snapshot = stack.background_snapshot().surface();
    EXPECT_EQ(snapshot.pixel(width / 2, height / 2), red) << "the full-screen form, not the first popup";
    frame();
    EXPECT_EQ(screen(width / 2, height / 2), platform::rgb565(0, 0, 255));

    ASSERT_TRUE(stack.close_form(second_popup));
    EXPECT_TRUE(popup.visible()) << "closing a popup shows the popup beneath over the same picture";
    EXPECT_EQ(stack.background_snapshot().surface().pixel(width / 2, height / 2), red);
}

TEST_F(FormStackTest, ClosingAFormInTheMiddleLeavesTheTopAndAnAbsentFormChangesNothing) {
    TestScreen other{stack, u"FormMain", u"panel", 0, 0, 255};
    stack.show_form(main, false);
    stack.show_form(other, false);
    stack.show_form(popup, true);
    // Closing a form that is not on the stack returns false and leaves all three forms.
    EXPECT_FALSE(stack.close_form(second_popup));
    EXPECT_EQ(stack.size(), 3u);

    // Closing a middle form leaves the top form visible and reports the closing to the observer.
    ASSERT_TRUE(stack.close_form(other));
    EXPECT_EQ(stack.top(), &popup);
    EXPECT_TRUE(popup.visible());
    EXPECT_FALSE(other.visible());
    EXPECT_FALSE(stack.contains(other));
    EXPECT_EQ(observer.events.back(), std::make_pair(static_cast<Form*>(&other), false));

    stack.show_form(main, false);
    EXPECT_EQ(stack.size(), 2u) << "a form shown again moves to the top instead of being there twice";
    EXPECT_EQ(stack.top(), &main);
}

TEST_F(FormStackTest, AFormDestroyedWhileShownLeavesTheStack) {
    stack.show_form(main, false);
    {
        // The doomed form's destruction takes it off the stack, so main is on top again and the
        // next frame draws it.
        TestScreen doomed{stack, u"FormPopup", u"box", 0, 0, 255};
        stack.show_form(doomed, true);
        frame();
    }
    EXPECT_EQ(stack.top(), &main);
    EXPECT_TRUE(main.visible());
    EXPECT_TRUE(frame());
    EXPECT_EQ(screen(width / 2, height / 2), red);
}

TEST_F(FormStackTest, KeysAndCharactersReachOnlyTheTopFormUnlessPreviewed) {
    stack.show_form(main, false);
    stack.show_form(popup, true);
    platform::WindowSystem& windows = device.windows();
    // Escape and Backspace both arrive as Backspace, and Escape's release arrives too. The
    // character goes to key_char, and the main form beneath hears none of it.
    windows.input_key(wm::key_down, platform::vk::escape, false);
    windows.input_key(wm::key_up, platform::vk::escape, false);
    windows.input_key(wm::key_down, platform::vk::back, false);
    windows.input_key(wm::key_down, 'Q', false);
    windows.input_character(u'q');
    frame();
    ASSERT_EQ(popup.keys.size(), 4u);
    EXPECT_TRUE(main.keys.empty());
    EXPECT_EQ(popup.keys[0].key, KeyCode::Backspace) << "escape and backspace are one key";
    EXPECT_EQ(popup.keys[1].down, 0) << "releases reach the form too";
    EXPECT_EQ(popup.keys[2].key, KeyCode::Backspace);
    EXPECT_EQ(popup.keys[3].key, KeyCode::Q);
    EXPECT_EQ(popup.characters, (std::vector<std::u16string>{u"q"}));

    // Once key_preview returns true, the Enter press is consumed before the form.
    observer.consume_keys = true;
    windows.input_key(wm::key_down, platform::vk::enter, false);
    frame();
    EXPECT_EQ(popup.keys.size(), 4u) << "a key the controller consumed never reaches the form";
}

TEST_F(FormStackTest, AKeyPressesTheTopFormsShownEnabledBoundButtonBeforeTheFormsOwnCode) {
    KeyScreen beneath{stack};
    KeyScreen top{stack};
    top.button(u"hidden").set_visible(false);
    top.button(u"off").set_enabled(false);
    top.find_required_child(u"panel").set_visible(false);
    stack.show_form(beneath, false);
    stack.show_form(top, true);
    struct Case {
        KeyCode key;
        const char16_t* click;  // the button that clicks, or null when the form's own code gets the key
    };
    // The cases expect only SoftRight to click, through "soft". Each other key reaches the form's
    // own code twice, press and release.
    for (Case c : {Case{KeyCode::SoftRight, u"soft"}, Case{KeyCode::SoftLeft, nullptr}, Case{KeyCode::Enter, nullptr},
                   Case{KeyCode::Tab, nullptr}}) {
        SCOPED_TRACE(std::string(key_name(c.key)));
        top.clicks.clear();
        top.own_keys.clear();
        stack.dispatch_key(KeyEvent{c.key, 1, 1});
        EXPECT_TRUE(top.clicks.empty()) << "a bound button clicks on the release, not the press";
        stack.dispatch_key(KeyEvent{c.key, 0, 1});
        if (c.click) {
            EXPECT_EQ(top.clicks, std::vector<std::u16string>{c.click});
            EXPECT_TRUE(top.own_keys.empty()) << "a key a button took never reaches the form's own code";
        } else {
            EXPECT_TRUE(top.clicks.empty()) << "hidden and disabled buttons are not pressed";
            EXPECT_EQ(top.own_keys, (std::vector<KeyCode>{c.key, c.key}));
        }
        EXPECT_TRUE(beneath.clicks.empty()) << "the forms beneath the top never see keys";
    }
}

TEST_F(FormStackTest, APressCapturedByAFormIsCancelledWhenTheFormCloses) {
    stack.show_form(main, false);
    stack.show_form(popup, true);
    frame();
    platform::WindowSystem& windows = device.windows();
    // A press at the centre lands in the popup's box, which captures the stylus.
    windows.input_pointer(wm::left_button_down, width / 2, height / 2);
    frame();
    ASSERT_EQ(popup.recorder->buttons.size(), 1u);
    EXPECT_EQ(popup.captured_child(), popup.find_child(u"box"));

    // Closing the popup sends its captured child a cancelled release and clears the capture. The
    // real release later goes to main, now on top.
    ASSERT_TRUE(stack.close_form(popup));
    ASSERT_EQ(popup.recorder->buttons.size(), 2u);
    EXPECT_EQ(popup.recorder->buttons[1].cancelled, 1) << "the form that left lets go of the stylus";
    EXPECT_EQ(popup.captured_child(), nullptr);

    windows.input_pointer(wm::left_button_up, width / 2, height / 2);
    frame();
    EXPECT_EQ(popup.recorder->buttons.size(), 2u) << "the release goes to the form now on top";
    ASSERT_EQ(main.recorder->buttons.size(), 1u);
    EXPECT_EQ(main.recorder->buttons[0].pressed, 0);
}

TEST_F(FormStackTest, FramesAreComposedOnlyWhenSomethingChanged) {
    // A needed frame is followed by one more, then none until something changes; a redraw mark
    // starts the same pair again.
    EXPECT_TRUE(frame()) << "the first frame of an empty stack";
    stack.show_form(main, false);
    EXPECT_TRUE(frame());
    EXPECT_TRUE(frame()) << "one frame more after a needed one";
    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame());
    int draws = main.paint->draws;

    main.paint->mark_redraw();
    EXPECT_TRUE(frame());
    EXPECT_EQ(main.paint->draws, draws + 1);
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
}

TEST_F(FormStackTest, AFormWithAnAnimationArrivesThroughATransitionThatTurnsRoundWhenAsked) {
    TestScreen other{stack, u"FormMain", u"panel", 0, 0, 255};
    other.set_visibility_animation(std::make_unique<SlideIn>());
    stack.show_form(main, false);
    frame();
    // Showing a form that has an animation starts a copy of it in the stack, running in direction
    // 1.
    stack.show_form(other, false);
    const VisibilityAnimation* transition = stack.transition();
    ASSERT_NE(transition, nullptr);
    EXPECT_NE(transition, other.visibility_animation()) << "the stack plays a copy";
    EXPECT_EQ(transition->direction(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(frame()) << "every step of a transition is drawn";
    EXPECT_EQ(screen(width - 1, 0), platform::rgb565(0, 0, 255)) << "the form has come in part of the way";
    EXPECT_EQ(screen(0, 0), 0) << "the background colour where it has not";

    ASSERT_TRUE(stack.close_form(other));
    EXPECT_EQ(stack.transition(), transition) << "closing the arriving form turns the same transition round";
    EXPECT_EQ(transition->direction(), -1);
    EXPECT_TRUE(main.visible());
    frame();
    stack.show_form(other, false);
    EXPECT_EQ(stack.transition(), transition) << "showing it again while it leaves turns it round once more";
    EXPECT_EQ(transition->direction(), 1);

    int steps = 0;
    // The loop stops at 20 frames. After it the transition is gone, the arriving form fills the
    // screen and main is hidden.
    while (stack.transition() && steps < 20) {
        frame();
        ++steps;
    }
    EXPECT_EQ(stack.transition(), nullptr);
    EXPECT_TRUE(frame()) << "the first frame after the transition";
    EXPECT_EQ(screen(0, 0), platform::rgb565(0, 0, 255));
    EXPECT_FALSE(main.visible());
}

// With the log on, each frame draws its frame time over the top-left corner. The check counts
// non-red pixels in the 160 x 20 corner, and there must be none before the log is turned on.
TEST_F(FormStackTest, WhileTheLogIsOnEachFrameShowsItsFrameTime) {
    auto non_red_in_corner = [this] {
        int count = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 160; ++x)
                count += screen(x, y) != red;
        return count;
    };
    stack.show_form(main, false);
    frame();
    EXPECT_EQ(non_red_in_corner(), 0);
    test::set_log(true);
    log_stream() << "frame times on\n";
    for (int i = 0; i < 3; ++i) {
        main.paint->mark_redraw();
        frame();
    }
    test::set_log(false);
    log_stream();
    EXPECT_GT(non_red_in_corner(), 0) << "the figure is drawn over the top left corner";
    EXPECT_EQ(screen(width / 2, height / 2), red);
}

TEST_F(FormStackTest, AnEmptyStackTakesTheStylusAndIgnoresKeys) {
    // With no form shown, the stack still claims the stylus event and drops the key, and the frame
    // shows only the background colour, 0.
    EXPECT_TRUE(stack.dispatch_pointer_button(PointerEvent{1, 1, 0, 0, 1, 0}));
    stack.dispatch_key(KeyEvent{KeyCode::Enter, 1, 1});
    ASSERT_TRUE(frame());
    EXPECT_EQ(screen(10, 10), 0) << "the background colour";
}

}  // namespace
}  // namespace parlex

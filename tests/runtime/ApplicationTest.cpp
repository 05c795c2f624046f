/*
 * Drives Application through the test device's simulated window system and checks what reaches a
 * recording form stack and listener. Each fixture test installs a RecordingForms and a
 * RecordingListener in SetUp, queues input on the device, then dispatches the queue so
 * Application's window handling turns messages into key, character and pointer events. The tests
 * cover key preview and hot keys, lost pointer capture, the block after starting another program,
 * direct drawing against paint-message drawing, the run loop, hand-over from a later start, and
 * activation. Two parameterised suites check how the client area and the input-panel band depend
 * on the screen profile.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/InputPanelBar.h"
#include "platform/InstanceChannel.h"
#include "platform/MessageIds.h"
#include "runtime/Application.h"
#include "runtime/Log.h"
#include "runtime/Timer.h"
#include "tests/runtime/FakeTextEdit.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

namespace wm = platform::wm;

// Stands in for the skin framework's form stack: records what reaches it.
class RecordingForms final : public FormManager {
public:
    std::vector<KeyEvent> keys;
    std::vector<std::u16string> characters;
    std::vector<PointerEvent> buttons;
    std::vector<PointerEvent> moves;
    // Counts paint calls, so a test can tell whether a paint message reached the forms.
    int paints = 0;

    bool empty() const override { return false; }
    void tick(double) override {}
    // Asking for a repaint on every check lets each frame step or paint message draw.
    bool needs_repaint(bool) override { return true; }
    bool animating() const override { return false; }
    void set_needs_repaint() override {}
    // Fills every row with rgb565(0, 128, 255) and reports the whole target as drawn. Tests look
    // for that colour to tell the program's pixels from bands the platform draws.
    platform::Rect paint(platform::Surface& target) override {
        ++paints;
        for (int y = 0; y < target.height(); ++y)
            std::fill_n(target.row(y), target.width(), platform::rgb565(0, 128, 255));
        return platform::Rect{0, 0, target.width(), target.height()};
    }
    void target_stale(platform::Rect) override {}
    void dispatch_key(const KeyEvent& event) override { keys.push_back(event); }
    void dispatch_char(const std::u16string& text) override { characters.push_back(text); }
    // Returns true, so every button event counts as handled.
    bool dispatch_pointer_button(const PointerEvent& event) override {
        buttons.push_back(event);
        return true;
    }
    void dispatch_pointer_move(const PointerEvent& event) override { moves.push_back(event); }
    void take_screen_snapshot(const platform::Surface&) override {}
    void orientation_changed() override {}
};

// Records what Application forwards. consume sets key_preview's return value, so a test can make
// the listener swallow keys.
class RecordingListener final : public ApplicationListener {
public:
    std::vector<std::u16string> command_lines;
    std::vector<KeyEvent> previewed;
    bool consume = false;
    int activations = 0;
    int deactivations = 0;

    void other_instance_started(const std::u16string& line) override { command_lines.push_back(line); }
    bool may_close() override { return true; }
    void form_shown(Form*) override {}
    void form_closing(Form*, int) override {}
    void resolution_changed() override {}
    void help() override {}
    void deactivated() override { ++deactivations; }
    void activated() override { ++activations; }
    bool key_preview(const KeyEvent& event) override {
        previewed.push_back(event);
        return consume;
    }
};

class ApplicationTest : public ::testing::Test {
protected:
    testing::TestDevice device;
    Application application{u"Parlex"};
    RecordingListener listener;
    // Borrowed pointer into the form manager that SetUp hands over. The application owns it, and
    // the pointer stays valid while that manager is installed.
    RecordingForms* forms = nullptr;

    void SetUp() override {
        auto recording = std::make_unique<RecordingForms>();
        forms = recording.get();
        // The manager is installed before the listener, so any callback the listener triggers can
        // already reach the forms.
        application.set_form_manager(std::move(recording));
        application.set_listener(&listener);
    }
    // listener is declared after application, so it is destroyed first. Detaching it here keeps
    // application from calling into a dead listener.
    void TearDown() override { application.set_listener(nullptr); }

    // Translates and then dispatches each queued message until peek_message reports the queue
    // empty.
    void pump() {
        platform::Message message;
        while (device.windows().peek_message(message)) {
            device.windows().translate_message(message);
            device.windows().dispatch_message(message);
        }
    }
};

// Five key messages go in, and the test expects only three previews. Two of them are hot keys that
// skip key_preview but still reach the forms as keys.
TEST_F(ApplicationTest, KeysGoThroughPreviewExceptHotKeys) {
    auto& ws = device.windows();
    // Escape arrives at the forms as Backspace, and the second key is a repeated back press.
    ws.input_key(wm::key_down, platform::vk::escape, false);
    ws.input_key(wm::key_down, platform::vk::back, true);
    ws.input_key(wm::key_up, platform::vk::back, false);
    ws.input_key(wm::key_down, platform::vk::f1, false);  // a soft key: the menu bar passes it on
    ws.input_key(wm::key_up, platform::vk::f1, false);
    pump();
    ASSERT_EQ(listener.previewed.size(), 3u) << "hot keys are never previewed";
    ASSERT_EQ(forms->keys.size(), 5u);
    EXPECT_EQ(forms->keys[0].key, KeyCode::Backspace) << "escape is the back key";
    EXPECT_EQ(forms->keys[0].first, 1);
    EXPECT_EQ(forms->keys[1].key, KeyCode::Backspace);
    // The repeat flag passed as true on input shows up as first == 0.
    EXPECT_EQ(forms->keys[1].first, 0) << "an auto-repeat";
    EXPECT_EQ(forms->keys[2].down, 0);
    EXPECT_EQ(forms->keys[3].key, KeyCode::SoftLeft);
    EXPECT_EQ(forms->keys[3].down, 1);
    EXPECT_EQ(forms->keys[4].down, 0);
    // The key presses above yield only control characters, so dispatch_char is never called.
    EXPECT_TRUE(forms->characters.empty()) << "control characters are not typed text";

    // With consume set, key_preview swallows the key-down, but the separately queued character
    // still reaches dispatch_char.
    listener.consume = true;
    ws.input_key(wm::key_down, 'A', false);
    ws.input_character(u'a');
    pump();
    EXPECT_EQ(forms->keys.size(), 5u) << "a consumed key never reaches the forms";
    ASSERT_EQ(forms->characters.size(), 1u);
    EXPECT_EQ(forms->characters[0], u"a");
}

TEST_F(ApplicationTest, PointerLostWithoutUpArrivesAsCancelledRelease) {
    auto& ws = device.windows();
    // In direct mode 0 the window covers the screen, so the 30,40 input point stays 30,40 in the
    // forms.
    application.set_direct_mode(0);  // the window covers the screen: screen and window points agree
    ws.input_pointer(wm::left_button_down, 30, 40);
    ws.input_pointer(wm::mouse_move, 35, 45);
    pump();
    ASSERT_EQ(forms->buttons.size(), 1u);
    EXPECT_EQ(forms->buttons[0].pressed, 1);
    EXPECT_EQ(forms->buttons[0].x, 30);
    ASSERT_EQ(forms->moves.size(), 1u);
    EXPECT_EQ(forms->moves[0].y, 45);

    // Runs without a pump: losing capture at once yields a synthetic release with pressed 0,
    // cancelled 1 and both coordinates at -1000000 instead of a real point.
    ws.release_capture();  // the capture is lost without a pointer-up
    ASSERT_EQ(forms->buttons.size(), 2u);
    EXPECT_EQ(forms->buttons[1].pressed, 0);
    EXPECT_EQ(forms->buttons[1].cancelled, 1);
    EXPECT_EQ(forms->buttons[1].x, -1000000);
    EXPECT_EQ(forms->buttons[1].y, -1000000);

    // A normal down/up pair adds events 2 and 3, and the up event keeps its own point, 12,14.
    ws.input_pointer(wm::left_button_down, 10, 10);
    ws.input_pointer(wm::left_button_up, 12, 14);
    pump();
    ASSERT_EQ(forms->buttons.size(), 4u);
    EXPECT_EQ(forms->buttons[3].cancelled, 0);
    EXPECT_EQ(forms->buttons[3].x, 12);
    EXPECT_EQ(forms->buttons[3].y, 14);
}

TEST_F(ApplicationTest, StartingAnotherProgramBlocksUntilKeyOrPointerInput) {
    auto& ws = device.windows();
    application.set_direct_mode(0);
    ASSERT_TRUE(application.is_active());
    // mark_external leaves the application inactive until real input arrives. The test shows that
    // a key-down or a pointer press ends it, but a character does not.
    application.mark_external();
    EXPECT_FALSE(application.is_active());
    ws.input_character(u'x');
    pump();
    EXPECT_FALSE(application.is_active()) << "typed characters alone do not end it";
    ws.input_key(wm::key_down, 'X', false);
    pump();
    EXPECT_TRUE(application.is_active());
    application.mark_external();
    ws.input_pointer(wm::left_button_down, 1, 1);
    pump();
    EXPECT_TRUE(application.is_active());
}

// Direct mode draws straight to the 480x800 screen through frame_step. Gdi mode with the task bar
// draws through paint messages into a client area that leaves 26 rows at the top and bottom: 800 -
// 26 - 26 = 748 rows.
TEST_F(ApplicationTest, DirectAndPaintPathsBothDeliverFrames) {
    auto& ws = device.windows();
    application.set_direct_mode(0);
    EXPECT_TRUE(application.engine().has_display());
    application.engine().frame_step(false);
    const platform::Surface& screen = device.backend().last_screen();
    ASSERT_EQ(screen.width(), 480);
    EXPECT_EQ(screen.pixel(0, 0), platform::rgb565(0, 128, 255)) << "direct mode covers the whole screen";
    EXPECT_EQ(screen.pixel(479, 799), platform::rgb565(0, 128, 255));

    application.set_gdi_mode(true);
    // Switching to gdi mode drops the engine's direct display.
    EXPECT_FALSE(application.engine().has_display());
    ScreenInfo client = application.client_area();
    EXPECT_EQ(client.client_y, 26);
    EXPECT_EQ(client.client_height, 800 - 26 - 26);
    int paints = forms->paints;
    // The frame timer ticks and invalidates; the paint message draws.
    for (int i = 0; i < 3; ++i) {
        platform::Message message;
        // Takes three messages, the frame timer's and the paint it causes. The test needs at least
        // one of them to call paint.
        ASSERT_TRUE(ws.get_message(message));
        ws.dispatch_message(message);
    }
    EXPECT_GT(forms->paints, paints);
    const platform::Surface& painted = device.backend().last_screen();
    // Row 10 lies in the top band, rows 0 to 25, so it must not carry the program colour.
    EXPECT_NE(painted.pixel(0, 10), platform::rgb565(0, 128, 255)) << "the task bar band is not ours";
    EXPECT_EQ(painted.pixel(0, 26), platform::rgb565(0, 128, 255));
    // Row 773 is the last client row: 26 + 748 - 1.
    EXPECT_EQ(painted.pixel(479, 773), platform::rgb565(0, 128, 255));
    EXPECT_NE(painted.pixel(0, 790), platform::rgb565(0, 128, 255)) << "the menu bar sits at the bottom";
}

// A one-second timer quits from inside run. With a blank form manager, the loop should show one to
// three frames in that second instead of redrawing every cycle.
TEST_F(ApplicationTest, RunEndsOnQuitAndDrawsOnlyWhenAsked) {
    struct Quitter : TimerListener {
        // instance() reaches the singleton the fixture built, the same one running the loop.
        void expiry(Timer&) override { Application::instance().quit(); }
    } quitter;
    Timer timer(quitter);
    application.set_direct_mode(0);
    // The blank manager replaces the recording one, so forms is not used in this test.
    auto blank = std::make_unique<BlankFormManager>(platform::rgb565(0, 0, 0));
    application.set_form_manager(std::move(blank));
    timer.start(1.0);
    int before = device.backend().frames_shown();
    application.run();
    int frames = device.backend().frames_shown() - before;
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 3) << "an idle empty stack is not redrawn every 10 ms";
    // rgb565(0, 0, 0) is 0, so the sampled centre pixel must be the blank background.
    EXPECT_EQ(device.backend().last_screen().pixel(240, 400), 0) << "the background colour";
}

// hand_over runs on a second thread, as a later start of the program would, while this thread
// dispatches messages until two command lines arrive.
TEST_F(ApplicationTest, HandOverFromALaterStartReachesTheListener) {
    auto path = platform::instance_socket_path(device.root(), "TavrinClass_Parlex").value();
    platform::HandOverResult first{};
    platform::HandOverResult second{};
    std::thread later([&] {
        // Both hand-overs go to the path derived from the device root and the class name used
        // here.
        first = platform::hand_over(path, u"open:123");
        second = platform::hand_over(path, u"%CommandLineEmpty%");
    });
    while (listener.command_lines.size() < 2) {
        platform::Message message;
        device.windows().get_message(message);
        device.windows().dispatch_message(message);
    }
    later.join();
    EXPECT_EQ(first, platform::HandOverResult::Delivered);
    EXPECT_EQ(second, platform::HandOverResult::Delivered);
    EXPECT_EQ(listener.command_lines[0], u"open:123");
    // The %CommandLineEmpty% marker reaches the listener as an empty line.
    EXPECT_EQ(listener.command_lines[1], u"");
}

TEST_F(ApplicationTest, MinimiseAndBringToFrontFollowActivation) {
    // Minimising deactivates once and minimises the backend; bringing the window back activates
    // once.
    application.minimise();
    EXPECT_FALSE(application.is_active());
    EXPECT_EQ(listener.deactivations, 1);
    EXPECT_TRUE(device.backend().minimized());
    application.bring_to_front();
    EXPECT_TRUE(application.is_active());
    EXPECT_EQ(listener.activations, 1);
}

TEST_F(ApplicationTest, CloseDestroysTheWindowAndEndsTheLoop) {
    // The close message destroys the window, and the quit message posted by that destruction ends
    // run.
    device.windows().post_message(application.window(), wm::close);
    application.run();  // returns on the quit message that destruction posts
    EXPECT_FALSE(device.windows().is_window(application.window()));
}

using ApplicationDeathTest = ApplicationTest;
// Application is a singleton. A second construction while the fixture's instance lives must exit
// the process with fatal_exit_status and write the singleton message to the log, which is switched
// on first so the text is captured.
TEST_F(ApplicationDeathTest, ASecondApplicationIsAFatalError) {
    device.set_log(true);
    EXPECT_EXIT(Application second(u"Parlex"), ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_NE(device.log_text().find("Gluck: Singleton is already instantiated @ Singleton::Singleton()\n"),
              std::string::npos);
}

// One screen profile, whether the task bar is shown, and the client top and height expected for
// it.
struct ClientAreaCase {
    const char* profile;
    bool task_bar;
    int top;
    int height;
};

class ClientAreaTest : public ::testing::TestWithParam<ClientAreaCase> {};

// Builds its own device and application for each profile. Gdi mode must also move the window to
// client_y, and direct mode must restore the full screen height.
TEST_P(ClientAreaTest, GdiModeReservesTheBands) {
    const ClientAreaCase& c = GetParam();
    // A parsed profile replaces the default 480x800 device that the fixture would use.
    testing::TestDevice device(*platform::ScreenProfile::parse(c.profile));
    Application application(u"Parlex");
    application.set_gdi_mode(c.task_bar);
    ScreenInfo area = application.client_area();
    EXPECT_EQ(area.client_y, c.top);
    EXPECT_EQ(area.client_height, c.height);
    EXPECT_EQ(area.client_width, device.windows().screen().width);
    EXPECT_EQ(device.windows().window_rect(application.window()).y, c.top);
    application.set_direct_mode(0);
    EXPECT_EQ(application.client_area().client_height, device.windows().screen().height);
}

// Smartphone bands depend on the width alone; touch devices on the dpi.
INSTANTIATE_TEST_SUITE_P(Screens, ClientAreaTest,
                         ::testing::Values(ClientAreaCase{"240x320@96,smartphone", true, 27, 320 - 27 - 27},
                                           ClientAreaCase{"176x220@96,smartphone", true, 20, 220 - 40},
                                           ClientAreaCase{"480x640@192", true, 52, 640 - 52 - 52},
                                           ClientAreaCase{"480x800@96", true, 26, 800 - 26 - 26},
                                           ClientAreaCase{"480x800@96", false, 0, 800 - 26}));

struct TypingBandCase {
    const char* profile;
    int band;  // the input-panel bar's height; none on a smartphone
};

class TypingBandTest : public ::testing::TestWithParam<TypingBandCase> {};

// While the user types, a touch screen shows the input-panel bar across its
// bottom and gives the program the rest; a smartphone has no input panel,
// keeps the whole screen as in direct mode, and its soft keys still reach
// the forms.
TEST_P(TypingBandTest, OnlyATouchScreenGivesTheInputPanelItsBand) {
    const TypingBandCase& c = GetParam();
    testing::TestDevice device(*platform::ScreenProfile::parse(c.profile));
    testing::FakeTextEdit edit;
    Application application(u"Parlex");
    auto recording = std::make_unique<RecordingForms>();
    RecordingForms& forms = *recording;
    application.set_form_manager(std::move(recording));
    // Gdi mode without a task bar, then direct mode, leaves the window at the top. Attaching the
    // edit then shortens it by the band.
    application.set_gdi_mode(false);
    application.set_direct_mode(0);
    application.set_text_edit(&edit, false);

    auto& ws = device.windows();
    const int width = ws.screen().width;
    const int height = ws.screen().height;
    EXPECT_EQ(application.client_area().client_y, 0);
    EXPECT_EQ(application.client_area().client_height, height - c.band);
    EXPECT_EQ(ws.window_rect(application.window()), (platform::Rect{0, 0, width, height - c.band}));

    ws.invalidate(application.window());
    platform::Message message;
    // Dispatches messages until one paint has happened or get_message returns false.
    for (int paints = forms.paints; forms.paints == paints && ws.get_message(message);)
        ws.dispatch_message(message);
    const platform::Surface& screen = device.backend().last_screen();
    constexpr std::uint16_t program = platform::rgb565(0, 128, 255);
    // The strip height comes from the dpi alone, so it is nonzero on a smartphone too. There the
    // same bottom rows must hold the program's colour instead.
    int rows = platform::InputPanelBar::height(ws.screen().dpi);
    platform::Rect pictogram =
        platform::InputPanelBar::pictogram_rect(platform::Rect{0, height - rows, width, rows}, ws.screen().dpi);
    int program_pixels = 0;
    int pictogram_pixels = 0;
    // Counts program-coloured pixels across the bottom strip and pictogram-coloured ones inside
    // the pictogram rectangle.
    for (int y = height - rows; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            program_pixels += screen.pixel(x, y) == program;
            bool in_pictogram = x >= pictogram.x && x < pictogram.right() && y >= pictogram.y && y < pictogram.bottom();
            pictogram_pixels += in_pictogram && screen.pixel(x, y) == platform::InputPanelBar::pictogram_colour;
        }
    }
    // The row just above the band still belongs to the program.
    EXPECT_EQ(screen.pixel(0, height - c.band - 1), program);
    if (c.band > 0) {
        EXPECT_EQ(program_pixels, 0) << "the band covers the screen's whole width";
        // Equal margins on both sides: left x plus width plus right x gives width.
        EXPECT_EQ(2 * pictogram.x + pictogram.width, width) << "the pictogram stands in the middle";
        // More pictogram-coloured pixels than two rows of the pictogram's width, so the pictogram
        // was actually drawn.
        EXPECT_GT(pictogram_pixels, pictogram.width * 2) << "the pictogram is drawn";
    } else {
        EXPECT_EQ(program_pixels, width * rows) << "no band: the program's frame reaches the bottom";
    }

    // F1 is the soft key seen in the first test, and it must still arrive as SoftLeft while the
    // edit is attached.
    ws.input_key(wm::key_down, platform::vk::f1, false);
    while (ws.peek_message(message))
        ws.dispatch_message(message);
    ASSERT_FALSE(forms.keys.empty());
    EXPECT_EQ(forms.keys.back().key, KeyCode::SoftLeft) << "the soft key reaches the forms while typing";
    application.set_text_edit(nullptr, false);
}

INSTANTIATE_TEST_SUITE_P(Screens, TypingBandTest,
                         ::testing::Values(TypingBandCase{"240x320@96", 26}, TypingBandCase{"320x240@96", 26},
                                           TypingBandCase{"480x640@192", 52},
                                           TypingBandCase{"240x320@96,smartphone", 0},
                                           TypingBandCase{"480x800@192,smartphone", 0}));

}  // namespace
}  // namespace parlex

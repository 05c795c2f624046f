/*
 * Drives the window system of a test device. It covers queue filtering, quit, timers on a virtual
 * clock, sends from other threads, input routing and activation, placing presented frames on the
 * screen, and a Display that draws straight into the screen surface. make_window registers a class
 * whose procedure records every message in seen before passing it to default_window_proc. Tests
 * use this to check which messages reached a window during a call.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Display.h"
#include "platform/MessageIds.h"
#include "tests/support/TestDevice.h"

namespace parlex::platform {
namespace {

class WindowSystemTest : public ::testing::Test {
protected:
    testing::TestDevice device;
    std::vector<Message> seen;

    WindowHandle make_window(const std::u16string& name, std::uint32_t style = 0) {
        device.windows().register_class(WindowClass{name, 0, [this](WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                                                                   std::intptr_t lp) {
                                                        seen.push_back(Message{w, m, wp, lp, 0});
                                                        return device.windows().default_window_proc(w, m, wp, lp);
                                                    }});
        // The name serves as both class and title. Each window is 100 by 100 at the origin with no
        // parent.
        return device.windows().create_window(name, name, style, Rect{0, 0, 100, 100}, no_window);
    }
};

TEST_F(WindowSystemTest, PeekFiltersByWindowAndRangeAndKeepsTheRestQueued) {
    WindowHandle a = make_window(u"A");
    WindowHandle b = make_window(u"B");
    auto& ws = device.windows();
    ws.post_message(a, 1100);
    ws.post_message(b, 1029);
    ws.post_message(a, 1029);
    Message message;
    // Filtering on b and the range 1029 to 1029 takes b's message, although a's 1100 comes earlier
    // in the queue.
    ASSERT_TRUE(ws.peek_message(message, b, 1029, 1029));
    EXPECT_EQ(message.window, b);
    ASSERT_TRUE(ws.peek_message(message, no_window, 1029, 1029));
    EXPECT_EQ(message.window, a);
    EXPECT_FALSE(ws.peek_message(message, no_window, 1029, 1029));
    // A range of 0 to 0 filters nothing. PeekRemove::No leaves 1100 queued, so the next peek gets
    // it again.
    ASSERT_TRUE(ws.peek_message(message, no_window, 0, 0, PeekRemove::No));
    EXPECT_EQ(message.message, 1100u);
    ASSERT_TRUE(ws.peek_message(message));
    EXPECT_EQ(message.message, 1100u);
}

TEST_F(WindowSystemTest, QuitEndsAFilteredWaitAfterPostedMessages) {
    WindowHandle a = make_window(u"A");
    auto& ws = device.windows();
    ws.post_message(a, 1200);
    ws.post_quit_message(4);
    Message message;
    // Quit ends the filtered wait even though 1200 was posted first. get_message returns false and
    // puts the exit code in wparam.
    EXPECT_FALSE(ws.get_message(message, a, 1029, 1029));
    EXPECT_EQ(message.message, wm::quit);
    EXPECT_EQ(message.wparam, 4u);
    // The earlier posted message is still queued.
    EXPECT_TRUE(ws.get_message(message));
    EXPECT_EQ(message.message, 1200u);
}

TEST_F(WindowSystemTest, TimersFireOnTheVirtualClockWithoutWaiting) {
    WindowHandle a = make_window(u"A");
    auto& ws = device.windows();
    std::uint32_t start = ws.tick_count();
    ws.set_timer(a, 7, 250);
    Message message;
    // With nothing queued, get_message moves the virtual clock to the timer's due time instead of
    // sleeping.
    ASSERT_TRUE(ws.get_message(message));
    EXPECT_EQ(message.message, wm::timer);
    EXPECT_EQ(message.wparam, 7u);
    EXPECT_EQ(ws.tick_count() - start, 250u);
    ASSERT_TRUE(ws.get_message(message));
    // The timer repeats every 250 ms.
    EXPECT_EQ(ws.tick_count() - start, 500u);
    EXPECT_TRUE(ws.kill_timer(a, 7));
    // A second kill finds no such timer.
    EXPECT_FALSE(ws.kill_timer(a, 7));
}

TEST_F(WindowSystemTest, SendFromAnotherThreadRunsOnThePumpingThread) {
    WindowHandle a = make_window(u"A");
    auto& ws = device.windows();
    std::intptr_t answer = -1;
    // send_message blocks until the pumping thread dispatches the message.
    std::thread sender([&] { answer = ws.send_message(a, 1300, 1, 2); });
    Message message;
    // seen is written by the window procedure on this thread, inside get_message, so reading it
    // here needs no lock.
    while (seen.empty() || seen.back().message != 1300u) {
        ws.post_message(a, 1);  // wakes the wait; the send runs inside get_message
        ws.get_message(message);
    }
    sender.join();
    // default_window_proc answers 0 for a message it does not handle.
    EXPECT_EQ(answer, 0);
    // Once nobody pumps any more, a send from another thread returns at once.
    ws.abandon_pending_sends();
    answer = -1;
    std::thread([&] { answer = ws.send_message(a, 1301); }).join();
    EXPECT_EQ(answer, 0);
}

TEST_F(WindowSystemTest, CaptureFocusActivationAndInputRouting) {
    auto& ws = device.windows();
    WindowHandle main = make_window(u"Main", window_style::visible);
    EXPECT_EQ(ws.active_window(), main);
    seen.clear();
    // true marks the key as already down, which shows as key_previously_down in lparam.
    ws.input_key(wm::key_down, vk::left, true);
    ws.input_pointer(wm::left_button_down, 10, 300);
    Message message;
    ASSERT_TRUE(ws.get_message(message));
    EXPECT_EQ(message.message, wm::key_down);
    EXPECT_TRUE(message.lparam & wm::key_previously_down);
    ASSERT_TRUE(ws.get_message(message));
    EXPECT_EQ(message.message, wm::left_button_down);
    EXPECT_EQ(point_param_x(message.lparam), 10);
    EXPECT_EQ(point_param_y(message.lparam), 300);

    ws.set_capture(main);
    // Releasing capture delivers capture_changed to the window during the call.
    ws.release_capture();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, wm::capture_changed);

    // Minimising deactivates the window and minimises the backend; set_foreground_window undoes
    // both.
    ws.show_window(main, show_command::minimize);
    EXPECT_EQ(ws.active_window(), no_window);
    EXPECT_EQ(seen.back().message, wm::activate);
    EXPECT_EQ(seen.back().wparam, wm::activation_inactive);
    EXPECT_TRUE(device.backend().minimized());
    ws.set_foreground_window(main);
    EXPECT_EQ(ws.active_window(), main);
    EXPECT_FALSE(device.backend().minimized());

    ws.register_hot_key(main, vk::f1);
    // A registered hot key arrives as hot_key with the key code in lparam's upper 16 bits. Its
    // release arrives with the hot_key_up flag.
    ws.input_key(wm::key_down, vk::f1, false);
    ws.input_key(wm::key_up, vk::f1, false);
    ASSERT_TRUE(ws.get_message(message));
    EXPECT_EQ(message.message, wm::hot_key);
    EXPECT_EQ((message.lparam >> 16) & 0xFFFF, static_cast<std::intptr_t>(vk::f1));
    ASSERT_TRUE(ws.get_message(message));
    EXPECT_TRUE(message.lparam & static_cast<std::intptr_t>(wm::hot_key_up));
}

TEST_F(WindowSystemTest, PresentPutsTheFrameAtTheWindowsPlace) {
    auto& ws = device.windows();
    WindowHandle main = make_window(u"Main", window_style::visible);
    // The window covers rows 26 to 773, so rows 10 and 790 lie outside it.
    ws.move_window(main, Rect{0, 26, 480, 748});
    Surface frame = Surface::create_memory(480, 748);
    for (int y = 0; y < frame.height(); ++y)
        std::fill_n(frame.row(y), frame.width(), rgb565(255, 0, 0));
    ws.present(main, frame);
    const Surface& screen = device.backend().last_screen();
    ASSERT_EQ(screen.width(), 480);
    EXPECT_NE(screen.pixel(5, 10), rgb565(255, 0, 0)) << "the band above the window is not the window's";
    EXPECT_EQ(screen.pixel(5, 26), rgb565(255, 0, 0));
    EXPECT_EQ(screen.pixel(479, 773), rgb565(255, 0, 0));
    EXPECT_NE(screen.pixel(5, 790), rgb565(255, 0, 0));

    // Rotation makes the screen 800 wide and posts setting_change with setting_reset to the
    // window.
    ws.rotate_screen();
    EXPECT_EQ(ws.screen().width, 800);
    EXPECT_EQ(ws.screen().orientation, 1);
    Message message;
    ASSERT_TRUE(ws.peek_message(message, main, wm::setting_change, wm::setting_change));
    EXPECT_EQ(message.wparam, wm::setting_reset);
}

// While the program's window has the screen to itself, its frames are drawn
// straight onto the screen; the places of the overlays over it that moved
// since are named, and a frame of another window ends it.
TEST_F(WindowSystemTest, ADisplayDrawsOntoTheScreenWhileItHasItToItself) {
    auto& ws = device.windows();
    const int width = ws.screen().width;
    const int height = ws.screen().height;
    WindowHandle main = make_window(u"Main", window_style::visible);
    ws.move_window(main, Rect{0, 0, width, height});
    DisplayParameters parameters;
    std::unique_ptr<Display> display = Display::create(ws, main, parameters);
    ASSERT_TRUE(display);
    const std::uint16_t red = rgb565(255, 0, 0), green = rgb565(0, 255, 0), blue = rgb565(0, 0, 255);
    auto fill = [](Surface& surface, Rect rect, std::uint16_t colour) { surface.fill(rect, colour); };
    // The back buffer shares the screen surface's pixels only while frames are drawn straight onto
    // the screen.
    auto on_screen = [&] { return display->back_buffer().pixels() == ws.screen_surface().pixels(); };
    const Surface& shown = device.backend().last_screen();

    ASSERT_TRUE(display->begin_frame());
    // The first frame is drawn aside because the screen does not yet hold the window's picture.
    EXPECT_FALSE(on_screen()) << "the screen does not hold the window's frame yet";
    fill(display->back_buffer(), Rect{0, 0, width, height}, red);
    display->present(0, Rect{0, 0, width, height});
    EXPECT_EQ(shown.pixel(width - 1, height - 1), red);

    ASSERT_TRUE(display->begin_frame());
    ASSERT_TRUE(on_screen());
    EXPECT_TRUE(display->stale_area().empty());
    EXPECT_EQ(display->back_buffer().pixel(5, 5), red) << "the last frame is there to draw over";
    fill(display->back_buffer(), Rect{10, 10, 20, 20}, green);
    display->present(0, Rect{10, 10, 20, 20});
    EXPECT_EQ(shown.pixel(15, 15), green);
    EXPECT_EQ(shown.pixel(5, 5), red);

    // An overlay: painted over each frame; only where it moved away from
    // is the window's picture missing.
    WindowHandle box = ws.create_window(u"Main", u"box", window_style::visible, Rect{0, height - 40, width, 40}, main);
    ws.set_overlay(box, [blue](Surface& screen, Rect rect) { screen.fill(rect, blue); });
    ASSERT_TRUE(display->begin_frame());
    ASSERT_TRUE(on_screen());
    // An empty rectangle presents nothing of the window, but overlays are still painted.
    display->present(0, Rect{});
    EXPECT_EQ(shown.pixel(5, height - 5), blue);
    ASSERT_TRUE(display->begin_frame());
    EXPECT_TRUE(on_screen());
    EXPECT_TRUE(display->stale_area().empty());
    display->present(0, Rect{});
    // Moving the box leaves its old place stale. The next begin_frame names it for the program to
    // redraw.
    ws.move_window(box, Rect{0, 0, width, 40});
    ASSERT_TRUE(display->begin_frame());
    ASSERT_TRUE(on_screen());
    EXPECT_EQ(display->stale_area(), (Rect{0, height - 40, width, 40}));
    fill(display->back_buffer(), display->stale_area(), red);
    display->present(0, Rect{});
    EXPECT_EQ(shown.pixel(5, height - 5), red);
    EXPECT_EQ(shown.pixel(5, 5), blue);

    // Another window's frame on the screen, even while a frame is being
    // drawn onto it: that frame is dropped, and the next is drawn aside.
    WindowHandle other = make_window(u"Other", window_style::visible);
    Surface small = Surface::create_memory(100, 100);
    fill(small, Rect{0, 0, 100, 100}, green);
    ASSERT_TRUE(display->begin_frame());
    ASSERT_TRUE(on_screen());
    // The window's present at 767 is dropped, and the screen keeps the other window's green.
    ws.present(other, small);
    fill(display->back_buffer(), Rect{50, 50, 10, 10}, red);
    display->present(0, Rect{50, 50, 10, 10});
    EXPECT_EQ(shown.pixel(55, 55), green);
    ASSERT_TRUE(display->begin_frame());
    // The next frame is drawn aside, and a full present puts the window's picture back.
    EXPECT_FALSE(on_screen());
    display->present(0, Rect{0, 0, width, height});
    EXPECT_EQ(shown.pixel(55, 55), red);
}

}  // namespace
}  // namespace parlex::platform

/*
 * Checks FramePresenter's delivery paths against the test screen. SetUp registers a window class
 * with the default procedure and opens a shown, screen-sized window, which TearDown destroys. One
 * test draws through present_direct on a Display, then through paint, which keeps its own paint
 * surface, then snapshots the screen into a RenderSurface. Each step is judged by one screen
 * pixel.
 */
#include <gtest/gtest.h>

#include "graphics/Blit.h"
#include "graphics/FramePresenter.h"
#include "graphics/RenderSurface.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

class FramePresenterTest : public testing::Test {
protected:
    void SetUp() override {
        platform::WindowSystem& windows = test::device().windows();
        windows.register_class(platform::WindowClass{u"GraphicsTestWindow", 0,
                                                     [&windows](platform::WindowHandle w, std::uint32_t m,
                                                                std::uintptr_t wp, std::intptr_t lp) {
                                                         return windows.default_window_proc(w, m, wp, lp);
                                                     }});
        const auto& screen = windows.screen();
        m_window = windows.create_window(u"GraphicsTestWindow", u"Test", 0,
                                         platform::Rect{0, 0, screen.width, screen.height}, platform::no_window);
        windows.show_window(m_window, 1);
    }
    void TearDown() override { test::device().windows().destroy_window(m_window); }

    static FramePresenter::Composer filler(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        // The composer fills the whole frame with one colour.
        return [=](Canvas& frame) { fill_canvas_with_colour(frame, Rect{0, 0, frame.width, frame.height}, red, green, blue); };
    }

    platform::WindowHandle m_window = platform::no_window;
};

TEST_F(FramePresenterTest, BothDeliveriesReachTheScreenAndTheSnapshotCopiesIt) {
    platform::WindowSystem& windows = test::device().windows();
    platform::DisplayParameters parameters;
    auto display = platform::Display::create(windows, m_window, parameters);
    ASSERT_TRUE(display);
    ASSERT_TRUE(FramePresenter::present_direct(*display, filler(255, 0, 0)));
    // In the 16-bit format red 255 becomes 31 in the top five bits, giving 0xF800.
    EXPECT_EQ(windows.screen_surface().pixel(10, 10), 0xF800);

    FramePresenter presenter;
    ASSERT_TRUE(presenter.paint(windows, m_window, filler(0, 0, 255)));
    EXPECT_EQ(windows.screen_surface().pixel(10, 10), 0x001F);
    EXPECT_EQ(presenter.paint_surface().width(), parameters.width);
    const std::uint16_t* kept = presenter.paint_surface().pixels();
    presenter.paint(windows, m_window, filler(0, 255, 0));
    // The same pixel pointer shows that painting again at the same size keeps the buffer rather
    // than allocating a new one.
    EXPECT_EQ(presenter.paint_surface().pixels(), kept) << "the paint surface is reused at the same size";

    RenderSurface snapshot;
    FramePresenter::snapshot_screen(windows, snapshot);
    EXPECT_EQ(snapshot.size(), (Size{windows.screen_surface().width(), windows.screen_surface().height()}));
    // The snapshot matches the screen size and holds the green left by the last paint.
    EXPECT_EQ(snapshot.surface().pixel(10, 10), 0x07E0);
}

}  // namespace
}  // namespace parlex

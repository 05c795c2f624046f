/*
 * Shows a full-screen window whose frame has one value in its left 20 columns and another value
 * after them. It then checks that snapshot_screen sizes the surface to the screen and copies both
 * values.
 */
#include <gtest/gtest.h>

#include "graphics/RenderSurface.h"
#include "graphics/ScreenSnapshot.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

TEST(ScreenSnapshotTest, CopiesWhatTheScreenShows) {
    platform::WindowSystem& windows = test::device().windows();
    windows.register_class(platform::WindowClass{
        u"SnapshotTestWindow", 0, [&windows](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                                             std::intptr_t lp) { return windows.default_window_proc(w, m, wp, lp); }});
    const auto& screen = windows.screen();
    platform::WindowHandle window = windows.create_window(
        u"SnapshotTestWindow", u"Test", 0, platform::Rect{0, 0, screen.width, screen.height}, platform::no_window);
    windows.show_window(window, 1);
    platform::Surface frame = test::make_surface(screen.width, screen.height, [](int x, int) { return x < 20 ? 0x07E0 : 0xF800; });
    windows.present(window, frame);

    RenderSurface snapshot;
    snapshot_screen(windows, snapshot);
    EXPECT_EQ(snapshot.size(), (Size{screen.width, screen.height}));
    // x = 10 falls in the left 20 columns and x = 30 beyond them, so each side of the frame is
    // sampled once.
    EXPECT_EQ(snapshot.surface().pixel(10, 10), 0x07E0);
    EXPECT_EQ(snapshot.surface().pixel(30, 10), 0xF800);
    windows.destroy_window(window);
}

}  // namespace
}  // namespace parlex

/*
 * Draws a composed frame either into the display's back buffer or into a kept surface of the
 * window's client size, and copies the current screen into a render surface. The direct path
 * begins a frame, lets the composer draw over the back buffer and presents it. The paint path
 * remakes its surface only when the client size changes, composes into it, hands it to the window
 * system and validates the window in every case.
 */
#include "graphics/FramePresenter.h"

#include "graphics/Blit.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/RenderSurface.h"

namespace parlex {

bool FramePresenter::present_direct(platform::Display& display, const Composer& compose) {
    if (!display.begin_frame())
        return false;
    platform::Surface& back = display.back_buffer();
    Canvas frame = Canvas::over(back);
    compose(frame);
    display.present(0);
    return true;
}

bool FramePresenter::paint(platform::WindowSystem& windows, platform::WindowHandle window, const Composer& compose) {
    platform::Rect client = windows.window_rect(window);
    bool painted = false;
    // A client rectangle with no area skips drawing but still reaches the validate below, and the
    // kept surface stays as it was.
    if (client.width > 0 && client.height > 0) {
        if (m_paint_surface.width() != client.width || m_paint_surface.height() != client.height)
            m_paint_surface = platform::Surface::create_gdi(client.width, client.height);
        if (!m_paint_surface.empty()) {
            Canvas frame = Canvas::over(m_paint_surface);
            compose(frame);
            windows.present(window, m_paint_surface);
            painted = true;
        }
    }
    windows.validate(window);
    return painted;
}

void FramePresenter::snapshot_screen(platform::WindowSystem& windows, RenderSurface& snapshot) {
    const platform::Surface& screen = windows.screen_surface();
    // The screen goes first into a fresh surface of its size and from there into the snapshot,
    // which is resized only after that first copy succeeds.
    platform::Surface copy = platform::Surface::create_gdi(screen.width(), screen.height());
    if (copy.empty())
        return;
    const OpaqueCopyMode& opaque = OpaqueCopyMode::instance();
    Rect whole{0, 0, screen.width(), screen.height()};
    blit(copy, 0, 0, screen.width(), screen.height(), screen, 0, 0, whole, opaque);
    snapshot.recreate(screen.width(), screen.height());
    blit(snapshot.surface(), 0, 0, copy.width(), copy.height(), copy, 0, 0, whole, opaque);
}

}  // namespace parlex

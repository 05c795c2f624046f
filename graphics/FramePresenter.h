#pragma once

#include <functional>

#include "graphics/Canvas.h"
#include "platform/Display.h"
#include "platform/WindowSystem.h"

namespace parlex {

class RenderSurface;

// The two ways a composed frame reaches the screen. In direct mode the
// frame is drawn straight into the display's back buffer; in GDI mode (a
// native text box is open) it is drawn into a surface of the window's
// client size from the window's paint message and copied to the window.
class FramePresenter {
public:
    using Composer = std::function<void(Canvas& frame)>;

    // Direct mode: false when the display has no back buffer for this frame.
    static bool present_direct(platform::Display& display, const Composer& compose);

    // GDI mode, from the window's paint message. The paint surface is kept
    // between paints and made again only when the client size changes.
    // False when there is nothing to paint into; the window is validated
    // either way, so a failed paint is not repeated at once.
    bool paint(platform::WindowSystem& windows, platform::WindowHandle window, const Composer& compose);

    // Copies what the screen shows now into the snapshot, resized to the
    // screen, so that a popup can be drawn over a dimmed picture of it.
    static void snapshot_screen(platform::WindowSystem& windows, RenderSurface& snapshot);

    const platform::Surface& paint_surface() const { return m_paint_surface; }

private:
    platform::Surface m_paint_surface;
};

}  // namespace parlex

#pragma once

#include <memory>

#include "platform/Surface.h"
#include "platform/WindowTypes.h"

namespace parlex::platform {

class WindowSystem;

// The display kit's parameter record; create updates it with what the
// display really is.
struct DisplayParameters {
    int width = 0;
    int height = 0;
    int orientation = 0;
    int swap_effect = 1;
};

// The direct-mode frame buffer: the program draws a whole frame into the
// back buffer and presents it over the full screen. While the window has
// the screen to itself, the back buffer is its place on the screen, as a
// handheld's frame buffer is; otherwise it is a buffer of its own that the
// window system copies from.
class Display {
public:
    // Null when the window does not exist.
    static std::unique_ptr<Display> create(WindowSystem& windows, WindowHandle window, DisplayParameters& parameters);

    // True when a back buffer is available for this frame.
    bool begin_frame();
    // Holds the frame presented last when its pixels are those of the last
    // frame's back buffer.
    Surface& back_buffer() { return m_back; }
    // Where this frame's back buffer holds something else than the last
    // frame (the overlays of child windows painted over it on the screen).
    Rect stale_area() const { return m_stale; }
    // Shows the back buffer, of which only the `changed` area differs from
    // the frame presented last.
    void present(int flags, Rect changed);

    // The orientation of the screen now, 0-3.
    static int orientation(const WindowSystem& windows);

private:
    Display(WindowSystem& windows, WindowHandle window, int width, int height);

    WindowSystem& m_windows;
    WindowHandle m_window;
    Surface m_buffer;
    // A view of m_buffer or of the screen between begin_frame and present;
    // empty otherwise.
    Surface m_back;
    // The screen as this display's last present left it.
    std::uint64_t m_presented_serial = 0;
    Rect m_stale;
    bool m_direct = false;  // this frame's back buffer is the screen
    bool m_presented = false;
};

}  // namespace parlex::platform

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
// back buffer and presents it over the full screen.
class Display {
public:
    // Null when the window does not exist.
    static std::unique_ptr<Display> create(WindowSystem& windows, WindowHandle window, DisplayParameters& parameters);

    // True when a back buffer is available for this frame.
    bool begin_frame();
    Surface& back_buffer() { return m_back; }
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
    // A view of m_buffer between begin_frame and present; empty otherwise.
    Surface m_back;
};

}  // namespace parlex::platform

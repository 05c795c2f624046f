#include "platform/Display.h"

#include "platform/WindowSystem.h"

namespace parlex::platform {

Display::Display(WindowSystem& windows, WindowHandle window, int width, int height)
    : m_windows(windows), m_window(window), m_buffer(Surface::create_memory(width, height)) {}

std::unique_ptr<Display> Display::create(WindowSystem& windows, WindowHandle window, DisplayParameters& parameters) {
    if (!windows.is_window(window))
        return nullptr;
    const ScreenProfile& screen = windows.screen();
    parameters.width = screen.width;
    parameters.height = screen.height;
    parameters.orientation = screen.orientation;
    return std::unique_ptr<Display>(new Display(windows, window, screen.width, screen.height));
}

bool Display::begin_frame() {
    if (m_buffer.empty() || m_windows.is_minimized(m_window))
        return false;
    m_back = Surface();
    m_stale = Rect{};
    // Straight onto the screen only while it still shows this display's
    // last frame: nothing else was drawn there since.
    if (m_presented && m_windows.screen_serial() == m_presented_serial)
        m_back = m_windows.direct_frame(m_window, m_buffer.width(), m_buffer.height(), m_stale);
    m_direct = !m_back.empty();
    if (m_back.empty())
        m_back = Surface(m_buffer.width(), m_buffer.height(), m_buffer.pitch(), m_buffer.pixels());
    return true;
}

void Display::present(int, Rect changed) {
    if (m_back.empty())
        return;
    Surface back = std::move(m_back);
    m_back = Surface();
    // Had anything else drawn on the screen meanwhile (or made it anew),
    // the frame drawn onto it is not whole; the next one is drawn aside.
    if (m_direct && m_windows.screen_serial() != m_presented_serial) {
        m_presented = false;
        return;
    }
    m_windows.present(m_window, back, changed);
    m_presented = true;
    m_presented_serial = m_windows.screen_serial();
}

int Display::orientation(const WindowSystem& windows) { return windows.screen().orientation; }

}  // namespace parlex::platform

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
    m_back = Surface(m_buffer.width(), m_buffer.height(), m_buffer.pitch(), m_buffer.pixels());
    return true;
}

void Display::present(int, Rect changed) {
    if (m_back.empty())
        return;
    m_back = Surface();
    m_windows.present(m_window, m_buffer, changed);
}

int Display::orientation(const WindowSystem& windows) { return windows.screen().orientation; }

}  // namespace parlex::platform

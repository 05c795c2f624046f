#include "platform/HeadlessBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/PngWriter.h"

namespace parlex::platform {

HeadlessBackend::HeadlessBackend(Clock& clock) : m_clock(clock), m_virtual(clock.as_virtual()) {}

void HeadlessBackend::pump_events(std::uint32_t timeout_ms) {
    std::unique_lock lock(m_mutex);
    if (m_wake_pending || timeout_ms == 0) {
        m_wake_pending = false;
        return;
    }
    if (m_virtual && timeout_ms != wait_forever) {
        // Nothing can happen on a virtual clock but the timer we would wait
        // for, so the wait ends at once with the clock at its due time.
        m_virtual->advance(timeout_ms);
        return;
    }
    if (timeout_ms == wait_forever)
        m_woken.wait(lock, [this] { return m_wake_pending; });
    else
        m_woken.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_wake_pending; });
    m_wake_pending = false;
}

void HeadlessBackend::wake() {
    {
        std::lock_guard lock(m_mutex);
        m_wake_pending = true;
    }
    m_woken.notify_all();
}

void HeadlessBackend::show_screen(const Surface& screen, Rect changed) {
    Rect whole{0, 0, screen.width(), screen.height()};
    if (m_last.width() != screen.width() || m_last.height() != screen.height()) {
        m_last = Surface::create_memory(screen.width(), screen.height());
        changed = whole;
    }
    // Only the changed area is copied; the rest is as shown last.
    int x0 = std::max(changed.x, 0);
    int x1 = std::min(changed.right(), whole.width);
    for (int y = std::max(changed.y, 0); y < std::min(changed.bottom(), whole.height) && x0 < x1; ++y)
        std::memcpy(m_last.row(y) + x0, screen.row(y) + x0, static_cast<std::size_t>(x1 - x0) * 2);
    ++m_frames;
}

void HeadlessBackend::window_state_changed(bool minimized, bool) { m_minimized = minimized; }

bool HeadlessBackend::write_png(const std::string& host_path) const {
    return platform::write_png(m_last, host_path);
}

}  // namespace parlex::platform

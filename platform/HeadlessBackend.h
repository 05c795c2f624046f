#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Backend.h"
#include "platform/Clock.h"

namespace parlex::platform {

// No window system at all: a clock (virtual in tests), input that tests
// script through the window system's input calls, and the device screen
// kept in memory, written as PNG on request.
class HeadlessBackend final : public Backend {
public:
    enum class ClockKind { Virtual, Real };

    // The clock outlives the backend; a virtual clock is advanced instead of
    // waited on.
    explicit HeadlessBackend(Clock& clock);

    Clock& clock() override { return m_clock; }

    void attach(WindowSystem&) override {}
    void pump_events(std::uint32_t timeout_ms) override;
    void wake() override;
    void show_screen(const Surface& screen, Rect changed) override;
    void window_state_changed(bool minimized, bool foreground) override;
    void screen_resized(int, int) override {}
    void set_text_input(bool on) override { m_text_input = on; }

    // The last screen shown, and how many times a screen was shown.
    const Surface& last_screen() const { return m_last; }
    int frames_shown() const { return m_frames; }
    bool minimized() const { return m_minimized; }
    bool text_input() const { return m_text_input; }
    bool write_png(const std::string& host_path) const;

private:
    Clock& m_clock;
    VirtualClock* m_virtual = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_wake_pending = false;
    Surface m_last;
    int m_frames = 0;
    bool m_minimized = false;
    bool m_text_input = false;
};

}  // namespace parlex::platform

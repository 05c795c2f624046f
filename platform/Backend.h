#pragma once

#include <cstdint>

#include "platform/Clock.h"
#include "platform/Surface.h"

namespace parlex::platform {

class WindowSystem;

// What a window system needs from the host: a clock, native events, and a
// place to show the device screen. The window system owns one backend.
class Backend {
public:
    static constexpr std::uint32_t wait_forever = 0xFFFFFFFFu;

    virtual ~Backend() = default;

    virtual Clock& clock() = 0;
    // Called once by the window system that owns this backend.
    virtual void attach(WindowSystem& windows) = 0;
    // Turns pending native events into window messages, waiting up to the
    // timeout (milliseconds, or wait_forever) for one to arrive or for wake().
    virtual void pump_events(std::uint32_t timeout_ms) = 0;
    // Ends a pump_events wait early. Any thread may call it.
    virtual void wake() = 0;
    // Shows the device screen, of which only the `changed` area (screen
    // coordinates) differs from what was shown last.
    virtual void show_screen(const Surface& screen, Rect changed) = 0;
    // The device window was minimised, restored or brought to the front.
    virtual void window_state_changed(bool minimized, bool foreground) = 0;
    // The screen rotated or changed size.
    virtual void screen_resized(int width, int height) = 0;
    // Text entry starts or stops (a native text box has the focus).
    virtual void set_text_input(bool on) = 0;
};

}  // namespace parlex::platform

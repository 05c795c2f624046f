#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/Expected.h"
#include "platform/ScreenProfile.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace parlex::platform {

// A real desktop window that shows the device screen. Frames arrive as
// RGB565 and reach the window's own surface (no GL stack), only the rows
// that changed; keyboard, text input and mouse become the handheld's
// messages; focus becomes activation; F11 rotates the emulated screen.
// PARLEX_ZOOM scales the window.
class SdlBackend final : public Backend {
public:
    // Fails when no window can be opened (no display).
    static Expected<std::unique_ptr<SdlBackend>> create(Clock& clock, const ScreenProfile& screen);
    ~SdlBackend() override;

    Clock& clock() override { return m_clock; }
    void attach(WindowSystem& windows) override { m_windows = &windows; }
    void pump_events(std::uint32_t timeout_ms) override;
    void wake() override;
    void show_screen(const Surface& screen, Rect changed) override;
    void window_state_changed(bool minimized, bool foreground) override;
    void screen_resized(int width, int height) override;
    void set_text_input(bool on) override;

private:
    explicit SdlBackend(Clock& clock) : m_clock(clock) {}
    void handle(const SDL_Event& event);
    // The rows [top, bottom) where the screen differs from what the window
    // shows, now remembered as shown; false when none differs. Only the rows
    // of the changed area are compared.
    bool changed_rows(const Surface& screen, Rect changed, int& top, int& bottom);
    // Shows the screen again after the window was exposed or resized.
    void show_whole_screen();
    // A window pixel's screen coordinate.
    int to_screen(int window_coordinate) const;
    void dump_frame();

    Clock& m_clock;
    WindowSystem* m_windows = nullptr;
    SDL_Window* m_window = nullptr;
    SDL_Surface* m_converted = nullptr;  // a zoomed window's frame in the window's format
    std::vector<std::uint16_t> m_shown;  // the frame the window shows
    int m_shown_width = 0;
    int m_shown_height = 0;
    bool m_show_all = true;  // the window lost its picture: the next frame goes whole
    std::uint32_t m_wake_event = 0;
    double m_zoom = 1.0;
    bool m_button_down = false;
    std::string m_dump_path;
};

}  // namespace parlex::platform

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/Expected.h"
#include "platform/ScreenProfile.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace parlex::platform {

// A real desktop window that shows the device screen. Frames arrive as
// RGB565 and go through a streaming texture of that format; keyboard, text
// input and mouse become the handheld's messages; focus becomes activation;
// F11 rotates the emulated screen. PARLEX_ZOOM scales the window.
class SdlBackend final : public Backend {
public:
    // Fails when no window can be opened (no display).
    static Expected<std::unique_ptr<SdlBackend>> create(Clock& clock, const ScreenProfile& screen);
    ~SdlBackend() override;

    Clock& clock() override { return m_clock; }
    void attach(WindowSystem& windows) override { m_windows = &windows; }
    void pump_events(std::uint32_t timeout_ms) override;
    void wake() override;
    void show_screen(const Surface& screen) override;
    void window_state_changed(bool minimized, bool foreground) override;
    void screen_resized(int width, int height) override;
    void set_text_input(bool on) override;

private:
    explicit SdlBackend(Clock& clock) : m_clock(clock) {}
    bool make_texture(int width, int height);
    void handle(const SDL_Event& event);
    void dump_frame();

    Clock& m_clock;
    WindowSystem* m_windows = nullptr;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::uint32_t m_wake_event = 0;
    double m_zoom = 1.0;
    bool m_button_down = false;
    std::string m_dump_path;
};

}  // namespace parlex::platform

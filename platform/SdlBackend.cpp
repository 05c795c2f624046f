#include "platform/SdlBackend.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/MessageIds.h"
#include "platform/PngWriter.h"
#include "platform/Unicode.h"
#include "platform/WindowSystem.h"

namespace parlex::platform {

namespace {

double zoom_from_environment() {
    const char* value = std::getenv("PARLEX_ZOOM");
    if (!value || !*value)
        return 1.0;
    char* end = nullptr;
    double zoom = std::strtod(value, &end);
    if (end == value || *end != '\0' || zoom < 0.25 || zoom > 8.0)
        return 1.0;
    return zoom;
}

// The handheld's virtual key for a host key; 0 for keys it does not have.
std::uint32_t virtual_key(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<std::uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<std::uint32_t>('0' + (key - SDLK_0));
    switch (key) {
    case SDLK_BACKSPACE: return vk::back;
    case SDLK_TAB: return vk::tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::enter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return vk::shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return vk::control;
    case SDLK_LALT:
    case SDLK_RALT: return vk::menu;
    case SDLK_ESCAPE: return vk::escape;
    case SDLK_SPACE: return vk::space;
    case SDLK_PAGEUP: return vk::page_up;
    case SDLK_PAGEDOWN: return vk::page_down;
    case SDLK_END: return vk::end;
    case SDLK_HOME: return vk::home;
    case SDLK_LEFT: return vk::left;
    case SDLK_UP: return vk::up;
    case SDLK_RIGHT: return vk::right;
    case SDLK_DOWN: return vk::down;
    case SDLK_INSERT: return vk::insert;
    case SDLK_DELETE: return vk::del;
    case SDLK_APPLICATION: return vk::apps;
    case SDLK_F1: return vk::f1;
    case SDLK_F2: return vk::f2;
    case SDLK_F3: return vk::f3;
    case SDLK_F4: return vk::f4;
    case SDLK_F6: return vk::f6;
    case SDLK_F7: return vk::f7;
    case SDLK_F8: return vk::f8;
    case SDLK_F9: return vk::f9;
    default: return 0;
    }
}

bool is_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL falls back to drivers that show nothing when no display answers; a
// window nobody can see would leave the program running for ever.
bool shows_nothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

Expected<std::unique_ptr<SdlBackend>> SdlBackend::create(Clock& clock, const ScreenProfile& screen) {
    // SDL_VIDEODRIVER is an explicit choice (a console, a test); without it
    // a desktop window needs a display to be on.
    const bool driver_chosen = is_set("SDL_VIDEODRIVER");
    if (!driver_chosen && !is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY"))
        return Failure{"cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Failure failure{std::string("cannot open a window: ") + SDL_GetError()};
        SDL_Quit();
        return failure;
    }
    std::unique_ptr<SdlBackend> backend(new SdlBackend(clock));
    if (!driver_chosen && shows_nothing(SDL_GetCurrentVideoDriver()))
        return Failure{"cannot open a window: no display answers (DISPLAY or WAYLAND_DISPLAY names none that runs)"};
    backend->m_zoom = zoom_from_environment();
    int width = screen.orientation % 2 ? screen.height : screen.width;
    int height = screen.orientation % 2 ? screen.width : screen.height;
    backend->m_window = SDL_CreateWindow("Parlex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         static_cast<int>(width * backend->m_zoom),
                                         static_cast<int>(height * backend->m_zoom), SDL_WINDOW_SHOWN);
    if (!backend->m_window)
        return Failure{std::string("cannot open a window: ") + SDL_GetError()};
    backend->m_renderer = SDL_CreateRenderer(backend->m_window, -1, 0);
    if (!backend->m_renderer)
        return Failure{std::string("cannot draw into the window: ") + SDL_GetError()};
    if (!backend->make_texture(width, height))
        return Failure{std::string("cannot make the screen texture: ") + SDL_GetError()};
    backend->m_wake_event = SDL_RegisterEvents(1);
    SDL_StopTextInput();
    if (const char* dump = std::getenv("PARLEX_SDL_FRAME_DUMP"))
        backend->m_dump_path = dump;
    return backend;
}

SdlBackend::~SdlBackend() {
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_Quit();
}

bool SdlBackend::make_texture(int width, int height) {
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    SDL_RenderSetLogicalSize(m_renderer, width, height);
    return m_texture != nullptr;
}

void SdlBackend::pump_events(std::uint32_t timeout_ms) {
    SDL_Event event;
    bool got;
    if (timeout_ms == 0)
        got = SDL_PollEvent(&event);
    else if (timeout_ms == wait_forever)
        got = SDL_WaitEvent(&event);
    else
        got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<std::uint32_t>(timeout_ms, 0x7FFFFFFF)));
    while (got) {
        handle(event);
        got = SDL_PollEvent(&event);
    }
}

void SdlBackend::wake() {
    SDL_Event event{};
    event.type = m_wake_event;
    SDL_PushEvent(&event);
}

void SdlBackend::handle(const SDL_Event& event) {
    if (!m_windows || event.type == m_wake_event)
        return;
    switch (event.type) {
    case SDL_QUIT:
        for (WindowHandle window : m_windows->top_level_windows())
            if (m_windows->is_visible(window))
                m_windows->post_message(window, wm::close);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (event.key.keysym.sym == SDLK_F11) {
            if (event.type == SDL_KEYDOWN && !event.key.repeat)
                m_windows->rotate_screen();
            break;
        }
        std::uint32_t key = virtual_key(event.key.keysym.sym);
        if (key)
            m_windows->input_key(event.type == SDL_KEYDOWN ? wm::key_down : wm::key_up, key, event.key.repeat != 0);
        break;
    }
    case SDL_TEXTINPUT:
        for (char16_t c : widen_utf8(event.text.text))
            m_windows->input_character(c);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            m_button_down = true;
            m_windows->input_pointer(wm::left_button_down, event.button.x, event.button.y);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_button_down) {
            m_button_down = false;
            m_windows->input_pointer(wm::left_button_up, event.button.x, event.button.y);
        }
        break;
    case SDL_MOUSEMOTION:
        // A stylus only moves while it touches the screen.
        if (m_button_down)
            m_windows->input_pointer(wm::mouse_move, event.motion.x, event.motion.y);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: m_windows->host_activation(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m_windows->host_activation(false); break;
        case SDL_WINDOWEVENT_EXPOSED: show_screen(m_windows->screen_surface()); break;
        default: break;
        }
        break;
    default:
        break;
    }
}

void SdlBackend::show_screen(const Surface& screen) {
    if (!m_texture || screen.empty())
        return;
    SDL_UpdateTexture(m_texture, nullptr, screen.pixels(), screen.pitch());
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    if (!m_dump_path.empty())
        dump_frame();
    SDL_RenderPresent(m_renderer);
}

// Reads back what the renderer drew, so a test can see that a frame really
// went through the window's path and what the window shows now. Every shown
// frame replaces the file whole (written beside it, then renamed), so a
// reader never sees half a picture.
void SdlBackend::dump_frame() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(m_renderer, &width, &height);
    Surface frame = Surface::create_memory(width, height);
    if (frame.empty() ||
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGB565, frame.pixels(), frame.pitch()) != 0)
        return;
    std::string part = m_dump_path + ".part";
    if (write_png(frame, part))
        std::rename(part.c_str(), m_dump_path.c_str());
}

void SdlBackend::window_state_changed(bool minimized, bool foreground) {
    if (minimized) {
        SDL_MinimizeWindow(m_window);
    } else {
        SDL_RestoreWindow(m_window);
        if (foreground)
            SDL_RaiseWindow(m_window);
    }
}

void SdlBackend::screen_resized(int width, int height) {
    SDL_SetWindowSize(m_window, static_cast<int>(width * m_zoom), static_cast<int>(height * m_zoom));
    make_texture(width, height);
}

void SdlBackend::set_text_input(bool on) {
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

}  // namespace parlex::platform

/*
 * Shows the emulated screen in an SDL window and turns SDL input into window-system input. create
 * checks for a display, initialises SDL, sizes the window by orientation and PARLEX_ZOOM, and
 * registers a private wake event. pump_events passes each SDL event to handle, which forwards
 * keys, text, left-button pointer input, focus and quit to the attached WindowSystem. show_screen
 * compares each frame with a kept copy of what was shown last and sends only the differing rows,
 * converting and scaling them when zoomed.
 */
#include "platform/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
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
    // The whole value must be a number from 0.25 to 8. Anything else, such as "2x" or "10",
    // silently gives 1.0.
    double zoom = std::strtod(value, &end);
    if (end == value || *end != '\0' || zoom < 0.25 || zoom > 8.0)
        return 1.0;
    return zoom;
}

// The handheld's virtual key for a host key; 0 for keys it does not have.
std::uint32_t virtual_key(SDL_Keycode key) {
    // Letters map to their upper-case ASCII codes and digits to theirs, so SDLK_q gives 'Q'.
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
    // No backend exists yet whose destructor would quit SDL, so a failed init quits it here.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Failure failure{std::string("cannot open a window: ") + SDL_GetError()};
        SDL_Quit();
        return failure;
    }
    // The frame is drawn by the program into memory; the window only shows
    // it. A plain window surface does that without bringing up a GL stack
    // and its threads for one picture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // From here on, a failure return destroys the backend, whose destructor closes the window and
    // quits SDL.
    std::unique_ptr<SdlBackend> backend(new SdlBackend(clock));
    // When SDL_VIDEODRIVER chose the driver, even one that shows nothing is accepted.
    if (!driver_chosen && shows_nothing(SDL_GetCurrentVideoDriver()))
        return Failure{"cannot open a window: no display answers (DISPLAY or WAYLAND_DISPLAY names none that runs)"};
    backend->m_zoom = zoom_from_environment();
    // Orientations 1 and 3 turn the screen on its side. A 480x800 screen at orientation 1 and zoom
    // 1.5 gives a 1200 by 720 window.
    int width = screen.orientation % 2 ? screen.height : screen.width;
    int height = screen.orientation % 2 ? screen.width : screen.height;
    backend->m_window = SDL_CreateWindow("Parlex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         static_cast<int>(width * backend->m_zoom),
                                         static_cast<int>(height * backend->m_zoom), SDL_WINDOW_SHOWN);
    if (!backend->m_window)
        return Failure{std::string("cannot open a window: ") + SDL_GetError()};
    if (!SDL_GetWindowSurface(backend->m_window))
        return Failure{std::string("cannot draw into the window: ") + SDL_GetError()};
    backend->m_wake_event = SDL_RegisterEvents(1);
    // Text events stay off until set_text_input turns them on.
    SDL_StopTextInput();
    if (const char* dump = std::getenv("PARLEX_SDL_FRAME_DUMP"))
        backend->m_dump_path = dump;
    return backend;
}

// The surface and the window are released before SDL_Quit.
SdlBackend::~SdlBackend() {
    if (m_converted)
        SDL_FreeSurface(m_converted);
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_Quit();
}

// Truncates after dividing, so at zoom 2 window x 301 becomes screen x 150.
int SdlBackend::to_screen(int window_coordinate) const { return static_cast<int>(window_coordinate / m_zoom); }

void SdlBackend::pump_events(std::uint32_t timeout_ms) {
    SDL_Event event;
    bool got;
    // Waits at most once, for up to timeout_ms, then takes only what is already queued. The
    // timeout is capped because SDL takes a signed int.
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
    // Pushing an event makes a pump blocked in SDL_WaitEvent return.
    SDL_Event event{};
    event.type = m_wake_event;
    SDL_PushEvent(&event);
}

void SdlBackend::handle(const SDL_Event& event) {
    // Events before a window system is attached are dropped, as is the wake event, whose only job
    // is to end a wait.
    if (!m_windows || event.type == m_wake_event)
        return;
    switch (event.type) {
    case SDL_QUIT:
        // Closing the host window asks each visible top-level window to close instead of ending
        // the program.
        for (WindowHandle window : m_windows->top_level_windows())
            if (m_windows->is_visible(window))
                m_windows->post_message(window, wm::close);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // F11 rotates the screen once per press, ignoring key repeat, and never reaches the
        // program as a key.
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
            m_windows->input_pointer(wm::left_button_down, to_screen(event.button.x), to_screen(event.button.y));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        // An up with no down seen before it is not forwarded, so the program never gets an
        // unmatched release.
        if (event.button.button == SDL_BUTTON_LEFT && m_button_down) {
            m_button_down = false;
            m_windows->input_pointer(wm::left_button_up, to_screen(event.button.x), to_screen(event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        // A stylus only moves while it touches the screen.
        if (m_button_down)
            m_windows->input_pointer(wm::mouse_move, to_screen(event.motion.x), to_screen(event.motion.y));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: m_windows->host_activation(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m_windows->host_activation(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            // A resize or an uncovered window loses what it showed, so the next show repaints
            // every row.
            m_show_all = true;
            show_whole_screen();
            break;
        default: break;
        }
        break;
    default:
        break;
    }
}

bool SdlBackend::changed_rows(const Surface& screen, Rect changed, int& top, int& bottom) {
    const int width = screen.width();
    const int height = screen.height();
    const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(std::uint16_t);
    auto shown_row = [&](int y) { return m_shown.data() + static_cast<std::size_t>(y) * width; };
    // A forced repaint or a new screen size resizes the kept copy and takes every row.
    if (m_show_all || m_shown_width != width || m_shown_height != height) {
        m_show_all = false;
        m_shown_width = width;
        m_shown_height = height;
        m_shown.resize(static_cast<std::size_t>(width) * height);
        top = 0;
        bottom = height;
    } else {
        // Rows outside the changed area are as shown last.
        top = std::max(0, changed.y);
        const int limit = std::min(height, changed.bottom());
        // Rows are compared within the changed area only. If that area is rows 100 to 199 and only
        // rows 120 to 129 differ, top becomes 120 and bottom 130.
        while (top < limit && std::memcmp(screen.row(top), shown_row(top), row_bytes) == 0)
            ++top;
        if (top >= limit)
            return false;
        bottom = limit;
        // No bound is needed here: row top is known to differ, so the loop stops there at the
        // latest.
        while (std::memcmp(screen.row(bottom - 1), shown_row(bottom - 1), row_bytes) == 0)
            --bottom;
    }
    // The kept copy is updated now, so the next call compares against what this one shows.
    for (int y = top; y < bottom; ++y)
        std::memcpy(shown_row(y), screen.row(y), row_bytes);
    return true;
}

void SdlBackend::show_whole_screen() {
    const Surface& screen = m_windows->screen_surface();
    show_screen(screen, Rect{0, 0, screen.width(), screen.height()});
}

void SdlBackend::show_screen(const Surface& screen, Rect changed) {
    SDL_Surface* window = SDL_GetWindowSurface(m_window);
    if (!window || screen.empty())
        return;
    // Only the rows that differ from the frame shown last reach the window:
    // a frame step that drew the same picture costs the window nothing.
    int top = 0;
    int bottom = 0;
    if (!changed_rows(screen, changed, top, bottom))
        return;
    const int width = screen.width();
    const int height = screen.height();
    // The SDL surface wraps the screen's pixels without copying them and is freed before
    // returning.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint16_t*>(screen.pixels()), width, height,
                                                            16, screen.pitch(), SDL_PIXELFORMAT_RGB565);
    if (!frame)
        return;
    SDL_Rect band{0, top, width, bottom - top};
    SDL_Rect window_band = band;
    // At zoom 1 the window has the screen's size, and the band is copied straight in.
    if (window->w == width && window->h == height) {
        SDL_BlitSurface(frame, &band, window, &window_band);
    } else {
        // A zoomed window: the changed rows are converted to the window's
        // format at the screen's size, then the whole picture is scaled, so
        // every row is sampled as it was the first time.
        if (!m_converted || m_converted->w != width || m_converted->h != height ||
            m_converted->format->format != window->format->format) {
            if (m_converted)
                SDL_FreeSurface(m_converted);
            m_converted = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, window->format->format);
            // A new conversion surface holds nothing yet, so the whole picture is converted into
            // it.
            band = SDL_Rect{0, 0, width, height};
        }
        if (m_converted) {
            SDL_Rect converted_band = band;
            SDL_BlitSurface(frame, &band, m_converted, &converted_band);
            SDL_BlitScaled(m_converted, nullptr, window, nullptr);
        }
        // The band is mapped to window rows and widened by one row on each side for the scaler's
        // rounding. Rows 120 to 129 of an 800-row screen in a 1200-row window give window rows 179
        // to 195.
        const int window_top = std::max(0, band.y * window->h / height - 1);
        const int window_bottom = std::min(window->h, ((band.y + band.h) * window->h + height - 1) / height + 1);
        window_band = SDL_Rect{0, window_top, window->w, window_bottom - window_top};
    }
    SDL_FreeSurface(frame);
    // Only the window rows of the band are pushed to the display.
    SDL_UpdateWindowSurfaceRects(m_window, &window_band, 1);
    if (!m_dump_path.empty())
        dump_frame();
}

// Reads back what the window shows, so a test can see that a frame really
// went through the window's path and what the window shows now. Every shown
// frame replaces the file whole (written beside it, then renamed), so a
// reader never sees half a picture.
void SdlBackend::dump_frame() {
    SDL_Surface* window = SDL_GetWindowSurface(m_window);
    if (!window)
        return;
    Surface frame = Surface::create_memory(window->w, window->h);
    if (frame.empty() || SDL_ConvertPixels(window->w, window->h, window->format->format, window->pixels,
                                           window->pitch, SDL_PIXELFORMAT_RGB565, frame.pixels(), frame.pitch()) != 0)
        return;
    std::string part = m_dump_path + ".part";
    // A failed write leaves the last complete dump in place.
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
    // The next show repaints every row, whatever the kept copy holds.
    SDL_SetWindowSize(m_window, static_cast<int>(width * m_zoom), static_cast<int>(height * m_zoom));
    m_show_all = true;
}

void SdlBackend::set_text_input(bool on) {
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

}  // namespace parlex::platform

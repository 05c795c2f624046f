#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace parlex::platform {

// A window is named by a small number, never by a pointer, so that a stale
// handle can be recognised instead of dereferenced.
using WindowHandle = std::uint32_t;
inline constexpr WindowHandle no_window = 0;

struct Point {
    int x = 0;
    int y = 0;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect&) const = default;
};

// The intersection of two rectangles; an empty rectangle has width or height 0.
inline Rect intersect(const Rect& a, const Rect& b) {
    int x0 = a.x > b.x ? a.x : b.x;
    int y0 = a.y > b.y ? a.y : b.y;
    int x1 = a.right() < b.right() ? a.right() : b.right();
    int y1 = a.bottom() < b.bottom() ? a.bottom() : b.bottom();
    if (x1 <= x0 || y1 <= y0)
        return Rect{x0, y0, 0, 0};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The smallest rectangle that holds both; an empty rectangle adds nothing.
inline Rect unite(const Rect& a, const Rect& b) {
    if (a.empty())
        return b.empty() ? Rect{} : b;
    if (b.empty())
        return a;
    int x0 = a.x < b.x ? a.x : b.x;
    int y0 = a.y < b.y ? a.y : b.y;
    int x1 = a.right() > b.right() ? a.right() : b.right();
    int y1 = a.bottom() > b.bottom() ? a.bottom() : b.bottom();
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// One queued or sent window message, as the handheld's window system carries it.
struct Message {
    WindowHandle window = no_window;
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    std::uint32_t time = 0;  // tick count when the message was queued
};

using WindowProc = std::function<std::intptr_t(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t)>;

// The payload of a copy-data message; lparam points at it for the time of the call.
struct CopyData {
    std::uintptr_t tag = 0;
    std::uint32_t byte_count = 0;
    const void* data = nullptr;
};

// Packs two signed 16-bit coordinates the way pointer messages carry them.
inline std::intptr_t make_point_param(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                      static_cast<std::uint16_t>(x));
}
inline int point_param_x(std::intptr_t lparam) { return static_cast<std::int16_t>(lparam & 0xFFFF); }
inline int point_param_y(std::intptr_t lparam) { return static_cast<std::int16_t>((lparam >> 16) & 0xFFFF); }

}  // namespace parlex::platform

#pragma once

#include <cstdint>
#include <string_view>

namespace parlex {

// The program's key codes. The names are the ones skins bind keys by.
enum class KeyCode : std::int32_t {
    None = 0, Shift, Ctrl, Alt, Left, Right, Up, Down, Esc, Enter, Space, Backspace, Del, Insert, Home, End,
    PageDown, PageUp, Tab, ContextMenu,
    A = 20, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0 = 46, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Star = 56, Hash, CallMake, CallEnd, Slide, SoftLeft, SoftRight, VolumeUp, VolumeDown,
};

inline constexpr std::int32_t key_code_count = 65;

// The key code of a virtual key; KeyCode::None for keys without one.
KeyCode key_code_for_virtual_key(std::uint32_t virtual_key);
// "Left", "A", "SOFT_LEFT", ...; "None" for codes out of range.
std::string_view key_name(KeyCode key);
// The key named exactly so; KeyCode::None when no key has that name.
KeyCode key_code_by_name(std::string_view name);

struct KeyEvent {
    KeyCode key = KeyCode::None;
    std::uint8_t down = 0;   // 1 pressed, 0 released
    std::uint8_t first = 1;  // 0 for an auto-repeat of a held key
};

struct PointerEvent {
    int x = 0;
    int y = 0;
    std::uint32_t time = 0;  // tick count of the window message
    int flags = 0;
    std::uint8_t pressed = 0;
    std::uint8_t cancelled = 0;
};

class LogStream;
LogStream& operator<<(LogStream& log, KeyCode key);

}  // namespace parlex

/*
 * Translates between platform virtual-key numbers, the program's KeyCode values and the names
 * skins bind keys by. The names table is indexed by KeyCode value, so its order must match the
 * enum exactly. key_name reads the table by index and key_code_by_name searches it in order, while
 * key_code_for_virtual_key maps numbers through ranges and a switch.
 */
#include "runtime/KeyCode.h"

#include <array>

#include "runtime/Log.h"

namespace parlex {

namespace {

// One entry per KeyCode, at the code's own value: 20 control keys, then A to Z from 20, digits
// from 46 and the handheld keys from 56, 65 in all.
constexpr std::array<std::string_view, key_code_count> names = {
    "None", "Shift", "Ctrl", "Alt", "Left", "Right", "Up", "Down", "Esc", "Enter", "Space", "Backspace", "Del",
    "Insert", "Home", "End", "PageDown", "PageUp", "Tab", "ContextMenu",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "*", "#", "CALL_MAKE", "CALL_END", "SLIDE", "SOFT_LEFT", "SOFT_RIGHT", "VOLUME_UP", "VOLUME_DOWN",
};

}  // namespace

KeyCode key_code_for_virtual_key(std::uint32_t virtual_key) {
    // Digit and letter keys arrive as their character codes, so they map by offset: '7' gives 46 +
    // 7 = 53, Digit7, and 'C' gives 20 + 2 = 22, KeyCode::C.
    if (virtual_key >= '0' && virtual_key <= '9')
        return static_cast<KeyCode>(46 + (virtual_key - '0'));
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return static_cast<KeyCode>(20 + (virtual_key - 'A'));
    switch (virtual_key) {
    case 8:
    case 27: return KeyCode::Backspace;  // escape is the handheld's back key too
    case 9: return KeyCode::Tab;
    case 13: return KeyCode::Enter;
    case 16: return KeyCode::Shift;
    case 17: return KeyCode::Ctrl;
    case 18: return KeyCode::Alt;
    case 32: return KeyCode::Space;
    case 33: return KeyCode::PageUp;
    case 34: return KeyCode::PageDown;
    case 35: return KeyCode::End;
    case 36: return KeyCode::Home;
    case 37: return KeyCode::Left;
    case 38: return KeyCode::Up;
    case 39: return KeyCode::Right;
    case 40: return KeyCode::Down;
    case 45: return KeyCode::Insert;
    case 46: return KeyCode::Del;
    case 93: return KeyCode::ContextMenu;
    case 112: return KeyCode::SoftLeft;
    case 113: return KeyCode::SoftRight;
    case 114: return KeyCode::CallMake;
    case 115: return KeyCode::CallEnd;
    case 117: return KeyCode::VolumeUp;
    case 118: return KeyCode::VolumeDown;
    case 119: return KeyCode::Star;
    case 120: return KeyCode::Hash;
    // No virtual key yields Esc or Slide; any number not listed above yields None.
    default: return KeyCode::None;
    }
}

std::string_view key_name(KeyCode key) {
    auto index = static_cast<std::int32_t>(key);
    // Guards the index against any value cast to KeyCode; anything outside 0..64 is named "None".
    if (index < 0 || index >= key_code_count)
        return names[0];
    return names[static_cast<std::size_t>(index)];
}

KeyCode key_code_by_name(std::string_view name) {
    // Exact, case-sensitive match in table order; the index found is the KeyCode, so "SOFT_LEFT"
    // gives SoftLeft (61).
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<KeyCode>(i);
    return KeyCode::None;
}

// Logs a key by its table name, so an out-of-range code prints as None.
LogStream& operator<<(LogStream& log, KeyCode key) { return log << std::string(key_name(key)); }

}  // namespace parlex

#pragma once

#include <cstdint>

// The handheld's window message numbers, so that window procedures read as
// they were designed.
namespace parlex::platform::wm {

inline constexpr std::uint32_t null = 0;
inline constexpr std::uint32_t create = 1;
inline constexpr std::uint32_t destroy = 2;
inline constexpr std::uint32_t move = 3;
inline constexpr std::uint32_t size = 5;
inline constexpr std::uint32_t activate = 6;
inline constexpr std::uint32_t set_focus = 7;
inline constexpr std::uint32_t kill_focus = 8;
inline constexpr std::uint32_t set_text = 12;
inline constexpr std::uint32_t get_text = 13;
inline constexpr std::uint32_t get_text_length = 14;
inline constexpr std::uint32_t paint = 15;
inline constexpr std::uint32_t close = 16;
inline constexpr std::uint32_t quit = 18;
inline constexpr std::uint32_t setting_change = 26;
inline constexpr std::uint32_t set_font = 48;
inline constexpr std::uint32_t copy_data = 74;
inline constexpr std::uint32_t help = 83;
inline constexpr std::uint32_t key_down = 256;
inline constexpr std::uint32_t key_up = 257;
inline constexpr std::uint32_t character = 258;
inline constexpr std::uint32_t command = 273;
inline constexpr std::uint32_t timer = 275;
inline constexpr std::uint32_t ctl_color_edit = 307;
inline constexpr std::uint32_t mouse_move = 512;
inline constexpr std::uint32_t left_button_down = 513;
inline constexpr std::uint32_t left_button_up = 514;
inline constexpr std::uint32_t capture_changed = 533;
inline constexpr std::uint32_t hot_key = 786;
inline constexpr std::uint32_t user = 1024;

// Edit control messages.
inline constexpr std::uint32_t edit_set_selection = 177;

// Notification code of an edit control whose text changed (high word of
// the command message's wparam).
inline constexpr std::uint32_t edit_notify_change = 0x0300;
// Notification code of the program's text box whose caret or selection moved
// while its text stayed the same.
inline constexpr std::uint32_t edit_notify_caret = 0x0700;

// Activation states carried in the low word of an activate message.
inline constexpr std::uintptr_t activation_inactive = 0;
inline constexpr std::uintptr_t activation_active = 1;

// Setting-change codes that mean the screen geometry may have changed.
inline constexpr std::uintptr_t setting_reset = 0x3002;
inline constexpr std::uintptr_t setting_work_area = 47;
inline constexpr std::uintptr_t setting_input_panel = 224;

// Key data bit set when a key-down repeats a key that was already down.
inline constexpr std::intptr_t key_previously_down = 1 << 30;
// Hot-key data bit set for the release of a soft key.
inline constexpr std::uintptr_t hot_key_up = 0x1000;

}  // namespace parlex::platform::wm

namespace parlex::platform::show_command {
inline constexpr int hide = 0;
inline constexpr int show_normal = 1;
inline constexpr int show = 5;
inline constexpr int minimize = 6;
inline constexpr int restore = 13;
}  // namespace parlex::platform::show_command

namespace parlex::platform::window_style {
inline constexpr std::uint32_t child = 0x40000000;
inline constexpr std::uint32_t visible = 0x10000000;
inline constexpr std::uint32_t popup = 0x80000000;
inline constexpr std::uint32_t multi_line = 0x0004;
inline constexpr std::uint32_t auto_vertical_scroll = 0x0040;
inline constexpr std::uint32_t auto_horizontal_scroll = 0x0080;
}  // namespace parlex::platform::window_style

// Virtual-key numbers that backends produce.
namespace parlex::platform::vk {
inline constexpr std::uint32_t back = 8;
inline constexpr std::uint32_t tab = 9;
inline constexpr std::uint32_t enter = 13;
inline constexpr std::uint32_t shift = 16;
inline constexpr std::uint32_t control = 17;
inline constexpr std::uint32_t menu = 18;
inline constexpr std::uint32_t escape = 27;
inline constexpr std::uint32_t space = 32;
inline constexpr std::uint32_t page_up = 33;
inline constexpr std::uint32_t page_down = 34;
inline constexpr std::uint32_t end = 35;
inline constexpr std::uint32_t home = 36;
inline constexpr std::uint32_t left = 37;
inline constexpr std::uint32_t up = 38;
inline constexpr std::uint32_t right = 39;
inline constexpr std::uint32_t down = 40;
inline constexpr std::uint32_t insert = 45;
inline constexpr std::uint32_t del = 46;
inline constexpr std::uint32_t apps = 93;
inline constexpr std::uint32_t f1 = 112;
inline constexpr std::uint32_t f2 = 113;
inline constexpr std::uint32_t f3 = 114;
inline constexpr std::uint32_t f4 = 115;
inline constexpr std::uint32_t f6 = 117;
inline constexpr std::uint32_t f7 = 118;
inline constexpr std::uint32_t f8 = 119;
inline constexpr std::uint32_t f9 = 120;
}  // namespace parlex::platform::vk

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/TextPainter.h"
#include "platform/WindowSystem.h"

namespace parlex::platform {

// The platform's own controls that the program borrows: the text box that
// stands over an edit while the user types (so host input methods work),
// the hidden window that asks for the input panel, and the menu bar that
// holds the soft keys. The text box draws itself over its parent's frames,
// takes typed text and editing keys, and tells its parent of each change
// with a command message carrying the edit-change code, and of each move of
// its caret or selection alone with the caret code. Shift with the arrows,
// Home and End selects; typing replaces the selection. Its text is laid
// out, drawn and stepped through by the painter it is given; without one
// it shows its background only.
namespace NativeEditBox {

WindowHandle create(WindowSystem& windows, WindowHandle parent, Rect rect, std::uint32_t style,
                    std::shared_ptr<TextPainter> painter);
WindowHandle create_input_panel_preference(WindowSystem& windows, WindowHandle parent);
// A hidden bar of the bottom band's height that looks like the input-panel
// bar (InputPanelBar); resource names its items. Its owner places and shows
// it.
WindowHandle create_menu_bar(WindowSystem& windows, WindowHandle parent, int resource);

void set_colours(WindowSystem& windows, WindowHandle edit, std::uint16_t text, std::uint16_t background);
void set_font_height(WindowSystem& windows, WindowHandle edit, int pixels);
std::u16string text(WindowSystem& windows, WindowHandle edit);
std::size_t caret(WindowSystem& windows, WindowHandle edit);
// Where the selection begins; the caret is its other end.
std::size_t anchor(WindowSystem& windows, WindowHandle edit);

}  // namespace NativeEditBox
}  // namespace parlex::platform

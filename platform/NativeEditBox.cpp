/*
 * Keeps each text box's state in one process-wide map keyed by window handle; create fills an
 * entry, and the box's destroy message removes it. edit_procedure is the Edit class's window
 * procedure and turns messages into changes of that state. Typed characters, Backspace and Delete
 * go through replace_selection and erase, arrows, Home and End through move_caret, and the
 * program's keys are passed on to the parent. After a change or a caret move it sends the parent a
 * command message and invalidates the parent. paint runs as the box's overlay and draws through
 * the painter, while the functions at the end read the map and give empty or zero answers for an
 * unknown handle.
 */
#include "platform/NativeEditBox.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/InputPanelBar.h"
#include "platform/MessageIds.h"
#include "platform/Unicode.h"

namespace parlex::platform::NativeEditBox {

namespace {

// Class names that register_classes registers and the creators below pass back to create_window.
constexpr std::u16string_view edit_class = u"Edit";
constexpr std::u16string_view sip_class = u"SIPPREF";
constexpr std::u16string_view menu_class = u"menu_worker";

// Caret and anchor are offsets in UTF-16 units into text; every path that sets them keeps them at
// most text.size().
struct EditState {
    std::u16string text;
    std::size_t caret = 0;
    std::size_t anchor = 0;  // the selection runs between the anchor and the caret
    std::uint16_t text_colour = 0;
    std::uint16_t background = 0xFFFF;
    int font_height = 16;
    bool multi_line = false;
    bool focused = false;
    bool control_held = false;             // Ctrl is down: Enter is the program's, not a line break
    bool shift_held = false;               // Shift is down: the arrows select
    std::shared_ptr<TextPainter> painter;  // null: no text is shown

    bool has_selection() const { return caret != anchor; }
    // For example, caret 2 and anchor 5 give the range from 2 to 5, whichever end the caret is at.
    std::size_t selection_start() const { return std::min(caret, anchor); }
    std::size_t selection_end() const { return std::max(caret, anchor); }
};

// The keys the box leaves to the program's window: moving between the rows
// of a list and out of the box, and Ctrl with its Enter (which sends).
bool is_program_key(const EditState& state, std::uintptr_t virtual_key) {
    switch (virtual_key) {
    case vk::up:
    case vk::down:
    case vk::page_up:
    case vk::page_down:
    case vk::control:
        return true;
    case vk::enter:
        return state.control_held;
    default:
        return false;
    }
}

// Without a painter the caret moves, and characters are deleted, a whole
// surrogate pair at a time, so an emoji is never cut in half; a painter
// takes whole grapheme clusters and knows which way the text reads.
bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Steps over two units only when a low surrogate follows a high one, so a text with "a" and then a
// pair, at caret 3, gives 2. An unpaired low surrogate gives 1, and the start of the text gives 0.
std::size_t units_before(const std::u16string& text, std::size_t at) {
    if (at >= 2 && is_low_surrogate(text[at - 1]) && is_high_surrogate(text[at - 2]))
        return 2;
    return at > 0 ? 1 : 0;
}

// The length in units of the code point that starts at the caret, as code_point_at measures it; 0
// at the end of the text.
std::size_t units_after(const std::u16string& text, std::size_t at) {
    return at < text.size() ? code_point_at(text, at).units : 0;
}

// Returns where one step would put the caret without moving it, and clamps a painter's answer to
// the text length. Without a painter, left and back count as backward and every other step counts
// as forward.
std::size_t stepped(const EditState& state, CaretStep step) {
    if (state.painter)
        return std::min(state.painter->step(state.text, state.caret, step), state.text.size());
    bool back = step == CaretStep::left || step == CaretStep::back;
    return back ? state.caret - units_before(state.text, state.caret)
                : state.caret + units_after(state.text, state.caret);
}

// A function-local static, so the map exists on first use; it is keyed only by handle and shared
// by every WindowSystem in the process.
std::map<WindowHandle, EditState>& edits() {
    static std::map<WindowHandle, EditState> states;
    return states;
}

// A box without a parent tells no one. The code goes in the high word of wparam and the box's
// handle goes in lparam, so the change code 0x0300 gives wparam 0x03000000.
void notify(WindowSystem& windows, WindowHandle edit, std::uint32_t code) {
    WindowHandle parent = windows.parent(edit);
    if (parent == no_window)
        return;
    windows.invalidate(parent);
    windows.send_message(parent, wm::command, static_cast<std::uintptr_t>(code) << 16,
                         static_cast<std::intptr_t>(edit));
}

// Puts typed text in the place of the selection (or at the caret).
void replace_selection(EditState& state, std::u16string_view with) {
    // With no selection, start is the caret and nothing is removed. For example, "abcd" with
    // anchor 1, caret 3 and "X" becomes "aXd", with caret and anchor at 2.
    std::size_t start = state.selection_start();
    state.text.replace(start, state.selection_end() - start, with);
    state.caret = state.anchor = start + with.size();
}

// Removes the selection, or else the cluster the step takes from the caret;
// false when there was nothing to remove.
bool erase(EditState& state, CaretStep step) {
    // Without a selection the anchor is moved one step away, so that cluster becomes the selection
    // and replace_selection removes it. Backspace at caret 0 steps nowhere and returns false.
    if (!state.has_selection()) {
        std::size_t other = stepped(state, step);
        if (other == state.caret)
            return false;
        state.anchor = other;
    }
    replace_selection(state, u"");
    return true;
}

// Gets the box's rectangle on screen. A handle whose state is gone draws nothing, and a box
// without a painter fills only its background colour.
void paint(WindowHandle edit, Surface& screen, Rect rect) {
    auto found = edits().find(edit);
    if (found == edits().end())
        return;
    EditState& state = found->second;
    if (!state.painter) {
        screen.fill(rect, state.background);
        return;
    }
    state.painter->paint(screen, rect, TextBoxContent{state.text, state.caret, state.anchor, state.focused});
}

// Moves the caret for an editing key; true when the key was one of them.
bool move_caret(EditState& state, std::uintptr_t virtual_key) {
    switch (virtual_key) {
    case vk::left: state.caret = stepped(state, CaretStep::left); break;
    case vk::right: state.caret = stepped(state, CaretStep::right); break;
    case vk::home: state.caret = 0; break;
    case vk::end: state.caret = state.text.size(); break;
    default: return false;
    }
    // Without Shift the selection collapses onto the caret; with Shift the anchor stays, so
    // repeated arrows widen the selection.
    if (!state.shift_held)
        state.anchor = state.caret;
    return true;
}

// Messages for a handle that has no state in the map go to the default procedure.
std::intptr_t edit_procedure(WindowSystem& windows, WindowHandle edit, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) {
    auto found = edits().find(edit);
    if (found == edits().end())
        return windows.default_window_proc(edit, message, wparam, lparam);
    EditState& state = found->second;
    switch (message) {
    case wm::destroy:
        // The state reference is invalid after this erase, so the procedure returns at once.
        edits().erase(found);
        return 0;
    case wm::set_text:
        // lparam is read as a null-terminated UTF-16 string and 0 clears the text. The caret goes
        // to the end and no change is reported to the parent.
        state.text = lparam ? std::u16string(reinterpret_cast<const char16_t*>(lparam)) : std::u16string();
        state.caret = state.anchor = state.text.size();
        return 1;
    case wm::get_text_length:
        return static_cast<std::intptr_t>(state.text.size());
    case wm::edit_set_selection:
        // wparam is the anchor and lparam the caret, each clamped to the text. On a five-unit
        // text, 2 and 99 select from 2 to 5.
        state.anchor = std::min(static_cast<std::size_t>(wparam), state.text.size());
        state.caret = std::min(static_cast<std::size_t>(lparam), state.text.size());
        return 0;
    case wm::set_focus:
    case wm::kill_focus:
        // The painter is given focused, so the parent is redrawn to show the box in its new look.
        state.focused = message == wm::set_focus;
        if (WindowHandle parent = windows.parent(edit))
            windows.invalidate(parent);
        return 0;
    case wm::left_button_down:
        // A click focuses the box and moves the caret to the end, dropping any selection; the
        // click position is not used.
        windows.set_focus(edit);
        state.caret = state.anchor = state.text.size();
        notify(windows, edit, wm::edit_notify_caret);
        return 0;
    case wm::character: {
        auto c = static_cast<char16_t>(wparam);
        // Code 8 erases backward. Code 13 is a line break only in a multi-line box without Ctrl,
        // and other codes below 32 are dropped. Only a real change reaches notify.
        if (c == 8) {
            if (!erase(state, CaretStep::back))
                return 0;
        } else if (c == 13) {
            if (!state.multi_line || state.control_held)
                return 0;  // Ctrl+Enter is the program's
            replace_selection(state, u"\n");
        } else if (c >= 32) {
            // Each character message inserts a single UTF-16 unit.
            replace_selection(state, std::u16string_view(&c, 1));
        } else {
            return 0;
        }
        notify(windows, edit, wm::edit_notify_change);
        return 0;
    }
    case wm::key_up: {
        // The program may end typing and with it the box: nothing of the
        // box is touched after the key has gone on.
        bool forward = is_program_key(state, wparam);
        // forward was decided before Ctrl's flag is cleared, so releasing Enter under Ctrl still
        // reaches the parent, as its press did.
        if (wparam == vk::control)
            state.control_held = false;
        if (wparam == vk::shift)
            state.shift_held = false;
        if (forward)
            if (WindowHandle parent = windows.parent(edit))
                windows.send_message(parent, message, wparam, lparam);
        return 0;
    }
    case wm::key_down:
        // The modifier flags are set before the program-key test, so a later Enter under Ctrl is
        // passed on rather than typed.
        if (wparam == vk::control)
            state.control_held = true;
        if (wparam == vk::shift)
            state.shift_held = true;
        if (is_program_key(state, wparam)) {
            if (WindowHandle parent = windows.parent(edit))
                windows.send_message(parent, message, wparam, lparam);
            return 0;
        }
        // Caret keys report a caret move even when the caret stays put, such as Home at 0. Delete
        // reports a change only when it erased something.
        if (move_caret(state, wparam))
            notify(windows, edit, wm::edit_notify_caret);
        else if (wparam == vk::del && erase(state, CaretStep::forward))
            notify(windows, edit, wm::edit_notify_change);
        return 0;
    default:
        return windows.default_window_proc(edit, message, wparam, lparam);
    }
}

// Runs before every creation. The Edit procedure captures windows by reference, so that
// WindowSystem must outlive the class, and the other two classes use only the default procedure.
void register_classes(WindowSystem& windows) {
    windows.register_class(WindowClass{std::u16string(edit_class), 0,
                                       [&windows](WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
                                           return edit_procedure(windows, w, m, wp, lp);
                                       }});
    auto plain = [&windows](WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
        return windows.default_window_proc(w, m, wp, lp);
    };
    windows.register_class(WindowClass{std::u16string(sip_class), 0, plain});
    windows.register_class(WindowClass{std::u16string(menu_class), 0, plain});
}

}  // namespace

WindowHandle create(WindowSystem& windows, WindowHandle parent, Rect rect, std::uint32_t style,
                    std::shared_ptr<TextPainter> painter) {
    register_classes(windows);
    // The box is created hidden and shown only after its state and overlay exist.
    WindowHandle edit = windows.create_window(std::u16string(edit_class), u"", style & ~window_style::visible, rect,
                                              parent);
    if (edit == no_window)
        return edit;
    EditState state;
    state.multi_line = (style & window_style::multi_line) != 0;
    state.painter = std::move(painter);
    // Replaces any state left under the same handle.
    edits()[edit] = std::move(state);
    windows.set_overlay(edit, [edit](Surface& screen, Rect on_screen) { paint(edit, screen, on_screen); });
    if (style & window_style::visible)
        windows.show_window(edit, show_command::show);
    return edit;
}

WindowHandle create_input_panel_preference(WindowSystem& windows, WindowHandle parent) {
    register_classes(windows);
    // A hidden child window of empty size.
    return windows.create_window(std::u16string(sip_class), u"", window_style::child, Rect{}, parent);
}

WindowHandle create_menu_bar(WindowSystem& windows, WindowHandle parent, int) {
    register_classes(windows);
    // The dpi is captured by value, so the bar keeps painting at the dpi it was made with, across
    // the full screen width.
    int dpi = windows.screen().dpi;
    WindowHandle bar = windows.create_window(std::u16string(menu_class), u"", window_style::child,
                                             Rect{0, 0, windows.screen().width, InputPanelBar::height(dpi)}, parent);
    windows.set_overlay(bar, [dpi](Surface& screen, Rect rect) { InputPanelBar::paint(screen, rect, dpi); });
    return bar;
}

// Handles with no state are ignored, as in the setters and getters below.
void set_colours(WindowSystem&, WindowHandle edit, std::uint16_t text, std::uint16_t background) {
    if (auto found = edits().find(edit); found != edits().end()) {
        found->second.text_colour = text;
        found->second.background = background;
    }
}

void set_font_height(WindowSystem&, WindowHandle edit, int pixels) {
    // For example, 4 becomes 6 and 120 becomes 96.
    if (auto found = edits().find(edit); found != edits().end())
        found->second.font_height = std::clamp(pixels, 6, 96);
}

std::u16string text(WindowSystem&, WindowHandle edit) {
    auto found = edits().find(edit);
    return found == edits().end() ? std::u16string() : found->second.text;
}

std::size_t caret(WindowSystem&, WindowHandle edit) {
    auto found = edits().find(edit);
    return found == edits().end() ? 0 : found->second.caret;
}

std::size_t anchor(WindowSystem&, WindowHandle edit) {
    auto found = edits().find(edit);
    return found == edits().end() ? 0 : found->second.anchor;
}

}  // namespace parlex::platform::NativeEditBox

#include "platform/NativeEditBox.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/MessageIds.h"

namespace parlex::platform::NativeEditBox {

namespace {

constexpr std::u16string_view edit_class = u"Edit";
constexpr std::u16string_view sip_class = u"SIPPREF";
constexpr std::u16string_view menu_class = u"menu_worker";
constexpr std::uint16_t menu_bar_colour = rgb565(32, 36, 44);
constexpr std::uint16_t menu_bar_line = rgb565(70, 76, 90);

struct EditState {
    std::u16string text;
    std::size_t caret = 0;
    std::uint16_t text_colour = 0;
    std::uint16_t background = 0xFFFF;
    int font_height = 16;
    bool multi_line = false;
    bool focused = false;
};

std::map<WindowHandle, EditState>& edits() {
    static std::map<WindowHandle, EditState> states;
    return states;
}

// A small glyph renderer of the platform's own, as the handheld's text box
// had its own font; the program's text drawing does not reach down here.
class BoxFont {
public:
    static BoxFont& instance() {
        static BoxFont font;
        return font;
    }

    bool ready() const { return m_face != nullptr; }

    // Draws one character with its left edge at x and its top at y; returns its advance.
    int draw(Surface& screen, Rect clip, int x, int y, char16_t c, int height, std::uint16_t colour) {
        if (!select(c, height))
            return height / 2;
        FT_GlyphSlot glyph = m_face->glyph;
        int baseline = y + static_cast<int>(m_face->size->metrics.ascender >> 6);
        int left = x + glyph->bitmap_left;
        int top = baseline - glyph->bitmap_top;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int sy = top + static_cast<int>(row);
            if (sy < std::max(0, clip.y) || sy >= std::min(clip.bottom(), screen.height()))
                continue;
            std::uint16_t* line = screen.row(sy);
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int sx = left + static_cast<int>(column);
                if (sx < std::max(0, clip.x) || sx >= std::min(clip.right(), screen.width()))
                    continue;
                unsigned coverage = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
                line[sx] = blend(line[sx], colour, coverage);
            }
        }
        return static_cast<int>(glyph->advance.x >> 6);
    }

    // The advance alone: the glyph is loaded without being rendered (its
    // advance is the same either way) and remembered for this pixel height.
    int advance(char16_t c, int height) {
        if (!m_face)
            return height / 2;
        set_height(height);
        if (auto known = m_advances.find(c); known != m_advances.end())
            return known->second;
        if (FT_Load_Char(m_face, c, FT_LOAD_DEFAULT) != 0)
            return height / 2;
        int width = static_cast<int>(m_face->glyph->advance.x >> 6);
        m_advances.emplace(c, width);
        return width;
    }

private:
    BoxFont() {
        if (FT_Init_FreeType(&m_library) != 0)
            return;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Tahoma"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            FT_New_Face(m_library, reinterpret_cast<const char*>(file), 0, &m_face);
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }

    void set_height(int height) {
        if (height == m_height)
            return;
        FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(std::max(6, height)));
        m_height = height;
        m_advances.clear();
    }

    bool select(char16_t c, int height) {
        if (!m_face)
            return false;
        set_height(height);
        return FT_Load_Char(m_face, c, FT_LOAD_RENDER) == 0;
    }

    static std::uint16_t blend(std::uint16_t under, std::uint16_t over, unsigned alpha) {
        auto mix = [alpha](unsigned a, unsigned b) { return (a * (255 - alpha) + b * alpha) / 255; };
        unsigned r = mix(under >> 11, over >> 11);
        unsigned g = mix((under >> 5) & 0x3F, (over >> 5) & 0x3F);
        unsigned b = mix(under & 0x1F, over & 0x1F);
        return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
    }

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    int m_height = 0;
    // Advances at m_height, by character.
    std::unordered_map<char16_t, int> m_advances;
};

void notify_change(WindowSystem& windows, WindowHandle edit) {
    WindowHandle parent = windows.parent(edit);
    if (parent == no_window)
        return;
    windows.invalidate(parent);
    windows.send_message(parent, wm::command, static_cast<std::uintptr_t>(wm::edit_notify_change) << 16,
                         static_cast<std::intptr_t>(edit));
}

void paint(WindowHandle edit, Surface& screen, Rect rect) {
    auto found = edits().find(edit);
    if (found == edits().end())
        return;
    EditState& state = found->second;
    screen.fill(rect, state.background);
    BoxFont& font = BoxFont::instance();
    const int margin = 3;
    const int line_height = state.font_height + state.font_height / 4;
    // Lines as they wrap, each with the text offset where it starts.
    int width = rect.width - 2 * margin;
    std::vector<std::size_t> starts{0};
    int x = 0;
    for (std::size_t i = 0; i < state.text.size(); ++i) {
        char16_t c = state.text[i];
        if (state.multi_line && c == u'\n') {
            starts.push_back(i + 1);
            x = 0;
            continue;
        }
        int advance = font.advance(c, state.font_height);
        if (state.multi_line && x + advance > width && x > 0) {
            starts.push_back(i);
            x = 0;
        }
        x += advance;
    }
    std::size_t caret_line = 0;
    for (std::size_t l = 0; l < starts.size(); ++l)
        if (starts[l] <= state.caret)
            caret_line = l;
    // Keep the caret in sight: scroll whole lines, or pixels on one line.
    int visible_lines = std::max(1, (rect.height - 2 * margin) / line_height);
    std::size_t first_line = caret_line + 1 > static_cast<std::size_t>(visible_lines)
                                 ? caret_line + 1 - static_cast<std::size_t>(visible_lines)
                                 : 0;
    int caret_x = 0;
    for (std::size_t i = starts[caret_line]; i < state.caret; ++i)
        caret_x += font.advance(state.text[i], state.font_height);
    int scroll_x = state.multi_line ? 0 : std::max(0, caret_x - width + 2);
    Rect clip{rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2};
    for (std::size_t l = first_line; l < starts.size(); ++l) {
        int y = rect.y + margin + static_cast<int>(l - first_line) * line_height;
        if (y >= rect.bottom())
            break;
        std::size_t end = l + 1 < starts.size() ? starts[l + 1] : state.text.size();
        int pen = rect.x + margin - scroll_x;
        for (std::size_t i = starts[l]; i < end; ++i) {
            if (state.text[i] == u'\n')
                continue;
            pen += font.draw(screen, clip, pen, y, state.text[i], state.font_height, state.text_colour);
        }
        if (state.focused && l == caret_line) {
            int cx = rect.x + margin - scroll_x + caret_x;
            for (int cy = y; cy < std::min(y + line_height, rect.bottom() - 1); ++cy)
                if (cy >= 0 && cy < screen.height() && cx >= clip.x && cx < std::min(clip.right(), screen.width()))
                    screen.row(cy)[cx] = state.text_colour;
        }
    }
}

std::intptr_t edit_procedure(WindowSystem& windows, WindowHandle edit, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) {
    auto found = edits().find(edit);
    if (found == edits().end())
        return windows.default_window_proc(edit, message, wparam, lparam);
    EditState& state = found->second;
    switch (message) {
    case wm::destroy:
        edits().erase(found);
        return 0;
    case wm::set_text:
        state.text = lparam ? std::u16string(reinterpret_cast<const char16_t*>(lparam)) : std::u16string();
        state.caret = state.text.size();
        return 1;
    case wm::get_text_length:
        return static_cast<std::intptr_t>(state.text.size());
    case wm::edit_set_selection:
        state.caret = std::min(static_cast<std::size_t>(lparam), state.text.size());
        return 0;
    case wm::set_focus:
    case wm::kill_focus:
        state.focused = message == wm::set_focus;
        if (WindowHandle parent = windows.parent(edit))
            windows.invalidate(parent);
        return 0;
    case wm::left_button_down:
        windows.set_focus(edit);
        state.caret = state.text.size();
        return 0;
    case wm::character: {
        auto c = static_cast<char16_t>(wparam);
        if (c == 8) {
            if (state.caret == 0)
                return 0;
            state.text.erase(--state.caret, 1);
        } else if (c == 13) {
            if (!state.multi_line)
                return 0;
            state.text.insert(state.caret++, 1, u'\n');
        } else if (c >= 32) {
            state.text.insert(state.caret++, 1, c);
        } else {
            return 0;
        }
        notify_change(windows, edit);
        return 0;
    }
    case wm::key_down:
        switch (wparam) {
        case vk::left: state.caret = state.caret > 0 ? state.caret - 1 : 0; break;
        case vk::right: state.caret = std::min(state.caret + 1, state.text.size()); break;
        case vk::home: state.caret = 0; break;
        case vk::end: state.caret = state.text.size(); break;
        case vk::del:
            if (state.caret < state.text.size()) {
                state.text.erase(state.caret, 1);
                notify_change(windows, edit);
            }
            break;
        default: break;
        }
        if (WindowHandle parent = windows.parent(edit))
            windows.invalidate(parent);
        return 0;
    default:
        return windows.default_window_proc(edit, message, wparam, lparam);
    }
}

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

WindowHandle create(WindowSystem& windows, WindowHandle parent, Rect rect, std::uint32_t style) {
    register_classes(windows);
    WindowHandle edit = windows.create_window(std::u16string(edit_class), u"", style & ~window_style::visible, rect,
                                              parent);
    if (edit == no_window)
        return edit;
    EditState state;
    state.multi_line = (style & window_style::multi_line) != 0;
    edits()[edit] = state;
    windows.set_overlay(edit, [edit](Surface& screen, Rect on_screen) { paint(edit, screen, on_screen); });
    if (style & window_style::visible)
        windows.show_window(edit, show_command::show);
    return edit;
}

WindowHandle create_input_panel_preference(WindowSystem& windows, WindowHandle parent) {
    register_classes(windows);
    return windows.create_window(std::u16string(sip_class), u"", window_style::child, Rect{}, parent);
}

WindowHandle create_menu_bar(WindowSystem& windows, WindowHandle parent, int) {
    register_classes(windows);
    int height = windows.screen().dpi < 97 ? 26 : 52;
    WindowHandle bar = windows.create_window(std::u16string(menu_class), u"", window_style::child,
                                             Rect{0, 0, windows.screen().width, height}, parent);
    windows.set_overlay(bar, [](Surface& screen, Rect rect) {
        screen.fill(rect, menu_bar_colour);
        screen.fill(Rect{rect.x, rect.y, rect.width, std::min(rect.height, 1)}, menu_bar_line);
    });
    return bar;
}

void set_colours(WindowSystem&, WindowHandle edit, std::uint16_t text, std::uint16_t background) {
    if (auto found = edits().find(edit); found != edits().end()) {
        found->second.text_colour = text;
        found->second.background = background;
    }
}

void set_font_height(WindowSystem&, WindowHandle edit, int pixels) {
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

}  // namespace parlex::platform::NativeEditBox

/*
 * Holds the fixed word lists a skin value may use, and a table describing each property, sorted by
 * name. find_property looks a name up in the table. property_words gives the list for a kind of
 * word, and property_accepts_word uses that list to check a value. make_visibility_animation turns
 * a word's position in its list into an animation kind, so the order of the lists carries meaning.
 */
#include "skin/file/PropertyTable.h"

#include <algorithm>
#include <array>
#include <string>

#include "runtime/KeyCode.h"

namespace parlex {

namespace {

using S = SkinSection;
using W = PropertyWords;

// Handed out by widget_type_names and checked by property_accepts_word for the "type" property.
constexpr std::array<std::u16string_view, 14> widget_types = {
    widget_type::node,  widget_type::text,   widget_type::color,    widget_type::image,    widget_type::edit,
    widget_type::htable, widget_type::vtable, widget_type::button,  widget_type::vlist,    widget_type::checkbox,
    widget_type::progress, widget_type::oldtext, widget_type::label_edit, widget_type::clip,
};

// Words are matched exactly and are case-sensitive.
constexpr std::array<std::u16string_view, 7> anchor_modes = {
    u"MIN_SIDE", u"BOTH_SIDE", u"MAX_SIDE", u"RATIO", u"CENTER", u"MIN_SIDE_NO_SIZE", u"MAX_SIDE_NO_SIZE",
};

// "CENTER" is also an anchor mode; the vertical list uses "VCENTER" instead, so "CENTER" is
// rejected for valign.
constexpr std::array<std::u16string_view, 4> horizontal_aligns = {u"LEFT", u"CENTER", u"RIGHT", u"JUSTIFY"};
constexpr std::array<std::u16string_view, 3> vertical_aligns = {u"TOP", u"VCENTER", u"BOTTOM"};

// Slides are in their direction numbers' order, after the two scalings.
constexpr std::array<std::u16string_view, 7> visibility_animations = {
    u"scale", u"pop", u"right", u"bottom", u"left", u"top", u"flip",
};

// Kept in the skin's name order, so a lookup is a binary search as in a
// skin file's own sections.
constexpr std::array<PropertyInfo, 30> table = {{
    {property::alpha, S::Integer, W::Any, "image: translucency of its picture, -1 opaque, 0-255 (a / 64 picks the mode)"},
    {property::anchor_x, S::String, W::AnchorMode, "every widget: horizontal anchoring in the parent"},
    {property::anchor_y, S::String, W::AnchorMode, "every widget: vertical anchoring in the parent"},
    {property::background_color, S::Colour, W::Any, "edit: colour behind the text"},
    {property::bind_key, S::String, W::KeyName, "button: the key that presses it"},
    {property::border_max, S::Point, W::Any, "every widget: margins toward the right and bottom edges"},
    {property::border_min, S::Point, W::Any, "every widget: margins toward the left and top edges"},
    {property::cache, S::Integer, W::Any, "every widget: non-zero draws the subtree once into its own surface"},
    {property::cache_alpha, S::Integer, W::Any, "every widget with a cache: translucency of the copy, -1 opaque"},
    {property::color, S::Colour, W::Any, "color, oldtext, text: the fill or text colour"},
    {property::design_size, S::Point, W::Any, "every widget: the smallest size it asks for"},
    {property::ellipsis, S::Integer, W::Any, "oldtext: non-zero ends a line too long for the widget with \"...\""},
    {property::font, S::Font, W::Any, "oldtext, text: the font of the caption"},
    {property::grow, S::Integer, W::Any, "image, oldtext, text, vlist: non-zero sizes the widget by its content"},
    {property::grow_min, S::Integer, W::Any, "text: non-zero makes the text's width its minimum too"},
    {property::halign, S::String, W::HorizontalAlign, "oldtext, text: horizontal alignment"},
    {property::id, S::String, W::Any, "every widget: the name code finds it by"},
    {property::locked, S::Integer, W::Any, "vlist: non-zero stops stylus scrolling"},
    {property::max_lines, S::Integer, W::Any, "edit: lines a wrapped edit grows to with its text, then scrolls; 1 keeps its size"},
    {property::outside_color, S::Colour, W::Any, "form: colour of the screen outside the form"},
    {property::scroll_border_max, S::Point, W::Any, "vlist: room kept below the last item (y)"},
    {property::scroll_border_min, S::Point, W::Any, "vlist: room kept above the first item (y)"},
    {property::src, S::Picture, W::Any, "image: the picture drawn"},
    {property::states, S::Integer, W::Any, "checkbox: the number of states"},
    {property::table_ratio, S::Integer, W::Any, "every widget: its weight in a table's share of room"},
    {property::text, S::String, W::Any, "button, checkbox, oldtext, text: the caption's language key"},
    {property::type, S::String, W::WidgetType, "every child element: the widget type to create"},
    {property::valign, S::String, W::VerticalAlign, "oldtext, text: vertical alignment"},
    {property::visibility_animation, S::String, W::VisibilityAnimation, "every widget: transition when shown or hidden"},
    {property::wrap, S::Integer, W::Any, "oldtext, text: non-zero wraps the caption into lines"},
}};

// Serves as the comparison find_property uses for its binary search.
bool name_less(std::u16string_view a, std::u16string_view b) {
    // char16_t compares as an unsigned 16-bit value, shorter prefix first:
    // the skin's name order.
    return a < b;
}

}  // namespace

// Each span views a static array, so it stays valid for the whole run.
std::span<const std::u16string_view> widget_type_names() { return widget_types; }
std::span<const std::u16string_view> anchor_mode_names() { return anchor_modes; }
std::span<const std::u16string_view> horizontal_align_names() { return horizontal_aligns; }
std::span<const std::u16string_view> vertical_align_names() { return vertical_aligns; }
// make_visibility_animation casts a word's index in this list to TransitionAnimation::Kind. The
// words must therefore stay in the order Scale, Pop, SlideRight, SlideBottom, SlideLeft, SlideTop,
// Flip: "left" at index 4 becomes SlideLeft.
std::span<const std::u16string_view> visibility_animation_names() { return visibility_animations; }

std::span<const PropertyInfo> property_table() { return table; }

// lower_bound gives the first entry not less than the name, so the exact comparison decides
// whether it was found. The table must stay sorted by name_less; an entry out of order can be
// missed.
const PropertyInfo* find_property(std::u16string_view name) {
    auto found = std::lower_bound(table.begin(), table.end(), name,
                                  [](const PropertyInfo& info, std::u16string_view key) { return name_less(info.name, key); });
    return found != table.end() && found->name == name ? &*found : nullptr;
}

// Any and KeyName have no fixed list and get an empty span.
std::span<const std::u16string_view> property_words(PropertyWords words) {
    switch (words) {
    case W::WidgetType: return widget_types;
    case W::AnchorMode: return anchor_modes;
    case W::HorizontalAlign: return horizontal_aligns;
    case W::VerticalAlign: return vertical_aligns;
    case W::VisibilityAnimation: return visibility_animations;
    case W::Any:
    case W::KeyName: break;
    }
    return {};
}

// Any accepts every text, the empty one included. KeyName is checked against the key codes. Every
// other kind needs an exact match in its list.
bool property_accepts_word(const PropertyInfo& info, std::u16string_view text) {
    if (info.words == W::Any)
        return true;
    if (info.words == W::KeyName) {
        // Key names are ASCII; anything else names no key.
        std::string narrow;
        for (char16_t c : text) {
            if (c > 0x7F)
                return false;
            narrow.push_back(static_cast<char>(c));
        }
        // A result of KeyCode::None counts as an unknown name, so the literal "None" is accepted
        // separately.
        return key_code_by_name(narrow) != KeyCode::None || narrow == "None";
    }
    // Empty text matches nothing, because no listed word is empty.
    auto words = property_words(info.words);
    return std::find(words.begin(), words.end(), text) != words.end();
}

}  // namespace parlex

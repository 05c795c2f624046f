#pragma once

#include <span>
#include <string_view>

#include "skin/file/SkinFormat.h"

namespace parlex {

// The names of every skin property the framework reads. Widgets look their
// properties up through these constants and the skin compiler checks a
// source against the same table, so a name exists in one place only.
namespace property {
inline constexpr std::u16string_view type = u"type";
inline constexpr std::u16string_view id = u"id";
inline constexpr std::u16string_view anchor_x = u"anchor_x";
inline constexpr std::u16string_view anchor_y = u"anchor_y";
inline constexpr std::u16string_view border_min = u"border_min";
inline constexpr std::u16string_view design_size = u"design_size";
inline constexpr std::u16string_view border_max = u"border_max";
inline constexpr std::u16string_view table_ratio = u"table_ratio";
inline constexpr std::u16string_view cache = u"cache";
inline constexpr std::u16string_view cache_alpha = u"cache_alpha";
inline constexpr std::u16string_view visibility_animation = u"visibility_animation";
inline constexpr std::u16string_view outside_color = u"outside_color";
inline constexpr std::u16string_view text = u"text";
inline constexpr std::u16string_view bind_key = u"bind_key";
inline constexpr std::u16string_view states = u"states";
inline constexpr std::u16string_view src = u"src";
inline constexpr std::u16string_view alpha = u"alpha";
inline constexpr std::u16string_view grow = u"grow";
inline constexpr std::u16string_view grow_min = u"grow_min";
inline constexpr std::u16string_view color = u"color";
inline constexpr std::u16string_view font = u"font";
inline constexpr std::u16string_view halign = u"halign";
inline constexpr std::u16string_view valign = u"valign";
inline constexpr std::u16string_view wrap = u"wrap";
inline constexpr std::u16string_view ellipsis = u"ellipsis";
inline constexpr std::u16string_view scroll_border_min = u"scroll_border_min";
inline constexpr std::u16string_view scroll_border_max = u"scroll_border_max";
inline constexpr std::u16string_view locked = u"locked";
inline constexpr std::u16string_view background_color = u"background_color";
inline constexpr std::u16string_view max_lines = u"max_lines";
}  // namespace property

// The widget type names an element's "type" may give, in the order the
// type registry is filled.
namespace widget_type {
inline constexpr std::u16string_view node = u"node";
inline constexpr std::u16string_view text = u"text";
inline constexpr std::u16string_view color = u"color";
inline constexpr std::u16string_view image = u"image";
inline constexpr std::u16string_view edit = u"edit";
inline constexpr std::u16string_view htable = u"htable";
inline constexpr std::u16string_view vtable = u"vtable";
inline constexpr std::u16string_view button = u"button";
inline constexpr std::u16string_view vlist = u"vlist";
inline constexpr std::u16string_view checkbox = u"checkbox";
inline constexpr std::u16string_view progress = u"progress";
inline constexpr std::u16string_view oldtext = u"oldtext";
inline constexpr std::u16string_view label_edit = u"label_edit";
inline constexpr std::u16string_view clip = u"clip";
}  // namespace widget_type

// The words some string properties are made of. Each list is in the order
// of the values the words stand for (an anchor word's index is its
// AnchorMode), so the widgets parse them from here too.
std::span<const std::u16string_view> widget_type_names();
std::span<const std::u16string_view> anchor_mode_names();
std::span<const std::u16string_view> horizontal_align_names();
std::span<const std::u16string_view> vertical_align_names();
std::span<const std::u16string_view> visibility_animation_names();

// The values a string property may take: any text, one word of a list
// above, or a key name of the key code table.
enum class PropertyWords { Any, WidgetType, AnchorMode, HorizontalAlign, VerticalAlign, VisibilityAnimation, KeyName };

struct PropertyInfo {
    std::u16string_view name;
    SkinSection section;       // where the property's value is kept in a skin file
    PropertyWords words;       // for strings: which words are meaningful
    std::string_view meaning;  // one line for designers and the compiler's messages
};

// Every property, in the skin's name order.
std::span<const PropertyInfo> property_table();
// The entry of a name; null when the framework reads no property so named.
const PropertyInfo* find_property(std::u16string_view name);
// The word list of a kind of words; empty for Any and KeyName.
std::span<const std::u16string_view> property_words(PropertyWords words);
// True when text is a meaningful value for the property.
bool property_accepts_word(const PropertyInfo& info, std::u16string_view text);

}  // namespace parlex

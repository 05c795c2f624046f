#pragma once

#include <cstdint>
#include <string>

namespace parlex {

// One entry of a menu, filled by the menu's owner.
struct MenuEntry {
    std::u16string name;   // the command; looked up in the language dictionary when text is empty
    std::u16string text;   // shown text; empty for the translation of name
    std::u16string extra;  // the owner's own (the number or address an entry acts on)
    std::u16string style;  // entry element; empty for the menu's default
    std::uint8_t enabled = 1;
    std::uint8_t separator = 0;  // shows the entry's "separator" child
    std::uint8_t checked = 0;    // shows the entry's "checked" child
};

}  // namespace parlex

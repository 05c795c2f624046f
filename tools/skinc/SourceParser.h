#pragma once

#include <string>
#include <string_view>

#include "tools/skinc/SkinSource.h"

namespace parlex::skinc {

// Elements nest deeper than this only in a broken or hostile source.
inline constexpr int max_element_depth = 64;
// A picture is referred to by an 8-bit index.
inline constexpr std::size_t max_pictures = 256;

// Reads a skin source (UTF-8 text, see docs/skin-source.md): picture
// declarations and top-level elements with their properties and children.
// Every property is checked against the framework's property table: its
// name, the kind of its value, the words it may take, the ranges of the
// binary format, and that an element names it once. Top-level element
// names and picture names are unique, and every picture a property uses is
// declared. The first error stops the reading.
SourceResult<SkinSource> parse_skin_source(std::string_view text, std::string file);

// Whether a picture name may name a bitmap beside the skin: not empty, no
// leading dot, no slash, backslash, colon, percent sign or control
// character. The skin reader refuses a skin with any other name.
bool plain_picture_name(const std::u16string& name);

}  // namespace parlex::skinc

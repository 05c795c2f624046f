#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace parlex {

// The fixed numbers of the binary skin file: everything the reader and the
// skin compiler must agree on about sizes and places. All integers in the
// file are little-endian; strings are NUL-terminated UTF-16LE.
namespace skin_format {

inline constexpr std::size_t header_size = 92;
// The magic: four UTF-16 code units at offset 0.
inline constexpr std::array<char16_t, 4> magic = {u'\u0421', u'\u043A', u'\u0438', u'\u043D'};
// Header fields after the magic and the 64 bytes nobody reads.
inline constexpr std::size_t root_offset_field = 72;     // signed, -1 for an empty tree
inline constexpr std::size_t picture_count_field = 76;
inline constexpr std::size_t font_count_field = 80;
inline constexpr std::size_t string_table_field = 84;
inline constexpr std::size_t string_count_field = 88;

// A name-tree entry: left, right, name offset, then the element record.
inline constexpr std::size_t tree_entry_size = 12;
// An element record: seven 16-bit section bounds, the child count, then
// 4 bytes per child.
inline constexpr std::size_t record_fixed_size = 16;
inline constexpr std::size_t child_offset_size = 4;

}  // namespace skin_format

// The six typed sections of an element record, in file order.
enum class SkinSection : int { Integer = 0, Font = 1, Point = 2, String = 3, Picture = 4, Colour = 5 };

inline constexpr int skin_section_count = 6;

// The size of one entry of a section, its 2-byte name offset included.
constexpr std::size_t skin_entry_size(SkinSection section) {
    constexpr std::array<std::size_t, skin_section_count> sizes = {8, 8, 8, 4, 20, 8};
    return sizes[static_cast<std::size_t>(section)];
}

}  // namespace parlex

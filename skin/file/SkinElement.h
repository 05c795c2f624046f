#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "skin/file/SkinFormat.h"

namespace parlex {

class SkinFile;

// A point value as the file holds it, before any scaling.
struct SkinPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const SkinPoint&) const = default;
};

// A picture value as the file holds it: x0, y0, x1, y1, x2, y2, x3, y3 in
// bitmap pixels, the index of the picture file and the flag byte.
struct SkinPictureRef {
    std::array<std::uint16_t, 8> coordinates{};
    std::uint8_t index = 0;
    std::uint8_t flag = 0;
    bool operator==(const SkinPictureRef&) const = default;
};

// A colour value as the file holds it; colours are always opaque.
struct SkinColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const SkinColour&) const = default;
};

// One element record inside a checked skin file buffer: a position, not a
// copy. Only a SkinFile hands these out, and only for records it checked
// when it was opened, so every read here stays inside the buffer without
// checking again. An element is valid while its file's buffer lives; the
// default one is "none".
class SkinElement {
public:
    SkinElement() = default;

    explicit operator bool() const { return m_file != nullptr; }
    bool operator==(const SkinElement&) const = default;
    // Byte offset of the record from the start of the file.
    std::uint32_t offset() const { return m_offset; }

    std::size_t child_count() const;
    std::uint32_t child_offset(std::size_t index) const;
    SkinElement child(std::size_t index) const;

    // Start of a section relative to the record, and its entry count.
    std::uint16_t section_start(SkinSection section) const;
    std::size_t entry_count(SkinSection section) const;
    bool has_entries(SkinSection section) const { return entry_count(section) != 0; }

    // Index of the entry named `name` in the section (binary search in the
    // name order), or -1 when the element has no such property.
    std::ptrdiff_t find(SkinSection section, std::u16string_view name) const;
    // Offset of the name string of entry `index` of a section.
    std::uint16_t name_offset(SkinSection section, std::size_t index) const;

    // The values of entry `index` of their sections; the index must be below
    // entry_count. The font section holds font indexes, the string section
    // string indexes.
    std::int32_t integer_at(std::size_t index) const;
    std::int32_t font_at(std::size_t index) const;
    SkinPoint point_at(std::size_t index) const;
    std::uint16_t string_at(std::size_t index) const;
    SkinPictureRef picture_at(std::size_t index) const;
    SkinColour colour_at(std::size_t index) const;

private:
    friend class SkinFile;
    SkinElement(const std::uint8_t* file, std::uint32_t offset) : m_file(file), m_offset(offset) {}

    const std::uint8_t* entry(SkinSection section, std::size_t index) const;

    const std::uint8_t* m_file = nullptr;
    std::uint32_t m_offset = 0;
};

}  // namespace parlex

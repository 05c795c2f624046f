/*
 * Reads the fields of one element record straight from the file buffer at fixed byte positions.
 * The record starts with a run of 16-bit section bounds, keeps its child count at byte 14 and
 * lists 32-bit child offsets after its fixed part. Each section is an array of equal-sized entries
 * whose first two bytes give the file offset of the property name. Section bounds count from the
 * record, name offsets from the start of the file.
 */
#include "skin/file/SkinElement.h"

#include "skin/file/SkinBytes.h"

namespace parlex {

using skin_bytes::u16;
using skin_bytes::u32;

std::size_t SkinElement::child_count() const { return u16(m_file + m_offset + 14); }

std::uint32_t SkinElement::child_offset(std::size_t index) const {
    return u32(m_file + m_offset + skin_format::record_fixed_size + skin_format::child_offset_size * index);
}

SkinElement SkinElement::child(std::size_t index) const { return SkinElement(m_file, child_offset(index)); }

std::uint16_t SkinElement::section_start(SkinSection section) const {
    return u16(m_file + m_offset + 2 * static_cast<std::size_t>(section));
}

std::size_t SkinElement::entry_count(SkinSection section) const {
    const std::uint8_t* bounds = m_file + m_offset + 2 * static_cast<std::size_t>(section);
    // Bounds s and s+1 are neighbouring 16-bit fields, so the section spans their difference:
    // bounds 40 and 64 with an entry size of 8 give 3 entries. The check at open made every
    // difference a whole multiple.
    return static_cast<std::size_t>(u16(bounds + 2) - u16(bounds)) / skin_entry_size(section);
}

const std::uint8_t* SkinElement::entry(SkinSection section, std::size_t index) const {
    return m_file + m_offset + section_start(section) + index * skin_entry_size(section);
}

std::ptrdiff_t SkinElement::find(SkinSection section, std::u16string_view name) const {
    const std::size_t size = skin_entry_size(section);
    const std::uint8_t* first = entry(section, 0);
    std::size_t lo = 0;
    std::size_t hi = entry_count(section);
    while (lo != hi) {
        std::size_t mid = (lo + hi) / 2;
        // Entries were checked to be in strictly increasing name order, so halving finds the name.
        // The name offset counts from the file start, not from the record.
        int order = skin_bytes::compare_with_stored(name, m_file + u16(first + mid * size));
        if (order == 0)
            return static_cast<std::ptrdiff_t>(mid);
        if (order < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return -1;
}

std::uint16_t SkinElement::name_offset(SkinSection section, std::size_t index) const {
    return u16(entry(section, index));
}

std::int32_t SkinElement::integer_at(std::size_t index) const {
    return skin_bytes::i32(entry(SkinSection::Integer, index) + 4);
}

std::int32_t SkinElement::font_at(std::size_t index) const {
    return skin_bytes::i32(entry(SkinSection::Font, index) + 4);
}

SkinPoint SkinElement::point_at(std::size_t index) const {
    const std::uint8_t* p = entry(SkinSection::Point, index);
    return {static_cast<std::int16_t>(u16(p + 4)), static_cast<std::int16_t>(u16(p + 6))};
}

std::uint16_t SkinElement::string_at(std::size_t index) const { return u16(entry(SkinSection::String, index) + 2); }

SkinPictureRef SkinElement::picture_at(std::size_t index) const {
    const std::uint8_t* p = entry(SkinSection::Picture, index);
    SkinPictureRef picture;
    for (std::size_t i = 0; i < picture.coordinates.size(); ++i)
        picture.coordinates[i] = u16(p + 2 + 2 * i);
    // Bytes 2 to 17 hold the eight coordinates. The index byte was checked against the picture
    // count when the file opened.
    picture.index = p[18];
    picture.flag = p[19];
    return picture;
}

SkinColour SkinElement::colour_at(std::size_t index) const {
    const std::uint8_t* p = entry(SkinSection::Colour, index);
    return {p[4], p[5], p[6]};
}

}  // namespace parlex

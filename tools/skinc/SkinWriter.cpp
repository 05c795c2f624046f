/*
 * Turns a SkinSource into skin-file bytes in two passes. `Layout` first sorts the top-level
 * elements by name and places each record and its depth-first descendants at offsets counted from
 * a tree start. While placing, it orders properties by section then name and numbers fonts and
 * strings by first use. It then writes the header, the names, the string table and every record.
 * Once the tree start is known it shifts the offsets. Finally it patches the balanced name tree
 * that links the top-level entries.
 */
#include "tools/skinc/SkinWriter.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "skin/file/SkinFile.h"
#include "skin/file/SkinFormat.h"

namespace parlex::skinc {

namespace {

namespace fmt = skin_format;

// Record section bounds are written as 16-bit values, so a record cannot pass this size.
constexpr std::size_t max_record_size = 0xFFFF;
// Entries hold property-name offsets in 16 bits, so every name must end within the first 64 KiB.
constexpr std::size_t max_name_end = 0x10000;
// String indexes are written as 16 bits, so at most this many distinct strings fit.
constexpr std::size_t max_strings = 0x10000;
// Record and name offsets are written as u32 and kept at or below this.
constexpr std::size_t max_file_size = 0x7FFFFFFF;

// Both the property sort and the top-level sort use the skin file's own name comparison.
bool name_less(const std::u16string& a, const std::u16string& b) { return SkinFile::compare_names(a, b) < 0; }

// The variant's alternatives follow the section order, so its index is the section number.
std::size_t section_of(const SourceProperty& property) { return property.value.index(); }

// Appends little-endian values to a growing byte buffer and can overwrite earlier bytes in place.
class ByteWriter {
public:
    std::size_t size() const { return m_bytes.size(); }
    void u8(std::uint8_t value) { m_bytes.push_back(value); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    // UTF-16 code units followed by a zero unit as terminator.
    void text(const std::u16string& value) {
        for (char16_t unit : value)
            u16(unit);
        u16(0);
    }
    void align4() {
        while (m_bytes.size() % 4)
            u8(0);
    }
    // Overwrites four bytes already written; `at + 3` must be below `size()`.
    void patch_u32(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// An element with its properties in record order (by section, then by name)
// and the place its record gets in the file.
struct PlacedElement {
    const SourceElement* source = nullptr;
    std::vector<const SourceProperty*> properties;
    std::vector<std::size_t> children;  // indexes into the placement list
    // Relative to the tree start until `run` adds the start's file offset.
    std::size_t record = 0;             // file offset of the record
    std::size_t size = 0;               // record with its sections
};

// Holds the state of one conversion: it places and numbers everything first, then writes.
class Layout {
public:
    explicit Layout(const SkinSource& source) : m_source(source) {}
    SourceResult<std::vector<std::uint8_t>> run();

private:
    SourceError error(SourcePosition where, std::string message) const {
        return SourceError{m_source.file, where, std::move(message)};
    }
    SourceResult<std::size_t> place(const SourceElement& element, std::size_t at);
    SourceResult<bool> collect_values(const PlacedElement& element);
    void write_names_and_strings();
    void write_tree(std::size_t first, std::size_t last, std::size_t parent_field);
    void write_record(const PlacedElement& element);
    void write_entry(const SourceProperty& property);

    const SkinSource& m_source;
    ByteWriter m_out;
    std::vector<const SourceElement*> m_tops;         // top-level elements in name order
    std::vector<std::size_t> m_top_places;            // their placement indexes
    std::vector<PlacedElement> m_placed;              // every element in file order
    std::map<std::u16string, std::size_t> m_property_names;  // name -> file offset
    std::map<std::u16string, std::size_t> m_element_names;
    std::vector<std::u16string> m_fonts;
    std::map<std::u16string, std::uint32_t> m_font_index;
    std::vector<std::u16string> m_strings;
    std::map<std::u16string, std::uint32_t> m_string_index;
    std::map<std::u16string, std::uint32_t> m_picture_index;
};

// Gives the element and its descendants their places from `at` onward, in
// depth-first order, and returns the offset after the last of them.
SourceResult<std::size_t> Layout::place(const SourceElement& element, std::size_t at) {
    // The index is kept because recursive `place` calls push to `m_placed`, which can reallocate
    // and leave `placed` dangling. Code after the recursion uses `m_placed[index]`.
    std::size_t index = m_placed.size();
    m_placed.push_back(PlacedElement{&element});
    PlacedElement& placed = m_placed.back();
    for (const auto& property : element.properties)
        placed.properties.push_back(&property);
    // A stable sort keeps source order among properties with the same section and name.
    std::stable_sort(placed.properties.begin(), placed.properties.end(),
                     [](const SourceProperty* a, const SourceProperty* b) {
                         if (section_of(*a) != section_of(*b))
                             return section_of(*a) < section_of(*b);
                         return name_less(a->name, b->name);
                     });
    // For example, an element with 2 children, one integer and one colour takes record_fixed_size
    // + 2 × child_offset_size + the integer section's entry size + the colour section's entry
    // size.
    std::size_t size = fmt::record_fixed_size + fmt::child_offset_size * element.children.size();
    for (const auto* property : placed.properties)
        size += skin_entry_size(static_cast<SkinSection>(section_of(*property)));
    if (size > max_record_size)
        return error(element.where, "the element's record takes " + std::to_string(size) +
                                        " bytes; a record holds at most 65535 (split its children)");
    placed.record = at;
    placed.size = size;
    if (auto collected = collect_values(placed); !collected)
        return collected.error();
    // Each child's whole subtree follows its parent's record before the next sibling begins.
    std::size_t next = at + size;
    for (const auto& child : element.children) {
        // The child's placement index is recorded before recursing, because the child takes
        // exactly this next slot.
        m_placed[index].children.push_back(m_placed.size());
        auto after = place(child, next);
        if (!after)
            return after.error();
        next = *after;
    }
    if (next > max_file_size)
        return error(element.where, "the skin file grows beyond 2 GiB");
    return next;
}

// Numbers the fonts and plain strings in the order the records use them.
SourceResult<bool> Layout::collect_values(const PlacedElement& element) {
    // Names are stored with offset 0 for now; `write_names_and_strings` fills in the real offsets.
    // A repeated font or string keeps the index of its first use.
    for (const auto* property : element.properties) {
        m_property_names.emplace(property->name, 0);
        if (const auto* font = std::get_if<FontValue>(&property->value)) {
            if (m_font_index.emplace(font->description, static_cast<std::uint32_t>(m_fonts.size())).second)
                m_fonts.push_back(font->description);
        } else if (const auto* text = std::get_if<std::u16string>(&property->value)) {
            if (m_string_index.emplace(*text, static_cast<std::uint32_t>(m_strings.size())).second) {
                // The check runs before the push, so indexes stay in 0..65535.
                if (m_strings.size() >= max_strings)
                    return error(property->where, "more than 65536 different strings");
                m_strings.push_back(*text);
            }
        }
    }
    return true;
}

// Property names are written in map order (plain UTF-16 order), each getting its offset as it is
// written, followed by the top-level names in sorted order. The string table's offset goes into
// the header. Pictures, fonts and strings follow, each group in index order, so an entry's index
// counts within its own group.
void Layout::write_names_and_strings() {
    // Property names come first so that their 16-bit offsets reach them.
    for (auto& [name, offset] : m_property_names) {
        offset = m_out.size();
        m_out.text(name);
    }
    for (const auto* top : m_tops) {
        m_element_names[top->name] = m_out.size();
        m_out.text(top->name);
    }
    m_out.align4();
    m_out.patch_u32(fmt::string_table_field, static_cast<std::uint32_t>(m_out.size()));
    for (const auto& picture : m_source.pictures)
        m_out.text(picture.name);
    for (const auto& font : m_fonts)
        m_out.text(font);
    for (const auto& text : m_strings)
        m_out.text(text);
    m_out.align4();
}

// Writes the name-tree entries of the top-level elements first..last-1 as a
// balanced tree, its root's offset going into the field at parent_field.
void Layout::write_tree(std::size_t first, std::size_t last, std::size_t parent_field) {
    // The middle element becomes the root, the left half hangs off the entry's first link and the
    // right half off the link four bytes on. With 5 elements, 2 is the root, 1 (with 0 below it)
    // is on the left and 4 (with 3 below it) is on the right.
    if (first >= last)
        return;
    std::size_t middle = first + (last - first) / 2;
    const PlacedElement& root = m_placed[m_top_places[middle]];
    // The tree entry sits directly before the element's record, where `run` left room for it.
    std::size_t entry = root.record - fmt::tree_entry_size;
    m_out.patch_u32(parent_field, static_cast<std::uint32_t>(entry));
    write_tree(first, middle, entry);
    write_tree(middle + 1, last, entry + 4);
}

// Each entry starts with the name's 16-bit offset. Integer, font, point and colour values get a
// zero pad unit before their data; string and picture values do not.
void Layout::write_entry(const SourceProperty& property) {
    m_out.u16(static_cast<std::uint16_t>(m_property_names.at(property.name)));
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::int32_t>) {
                m_out.u16(0);
                m_out.u32(static_cast<std::uint32_t>(value));
            } else if constexpr (std::is_same_v<T, FontValue>) {
                m_out.u16(0);
                m_out.u32(m_font_index.at(value.description));
            } else if constexpr (std::is_same_v<T, PointValue>) {
                m_out.u16(0);
                m_out.u16(static_cast<std::uint16_t>(value.x));
                m_out.u16(static_cast<std::uint16_t>(value.y));
            } else if constexpr (std::is_same_v<T, std::u16string>) {
                m_out.u16(static_cast<std::uint16_t>(m_string_index.at(value)));
            } else if constexpr (std::is_same_v<T, PictureValue>) {
                for (std::uint16_t guide : value.guides)
                    m_out.u16(guide);
                m_out.u8(static_cast<std::uint8_t>(m_picture_index.at(value.picture)));
                m_out.u8(value.flag);
            } else {
                m_out.u16(0);
                m_out.u8(value.red);
                m_out.u8(value.green);
                m_out.u8(value.blue);
                m_out.u8(0);
            }
        },
        property.value);
}

// The bounds hold each section's start offset within the record plus the end offset. With base B,
// one integer and two points: bounds[0] = B, bounds[1] = bounds[2] = B + integer size, bounds[3] =
// bounds[2] + 2 × point size, and it stays there to the end. This relies on the properties being
// sorted by section.
void Layout::write_record(const PlacedElement& element) {
    // Each section starts where the entries of the sections before it end.
    std::size_t bounds[skin_section_count + 1];
    std::size_t at = fmt::record_fixed_size + fmt::child_offset_size * element.children.size();
    std::size_t next_property = 0;
    for (int section = 0; section < skin_section_count; ++section) {
        bounds[section] = at;
        while (next_property < element.properties.size() &&
               section_of(*element.properties[next_property]) == static_cast<std::size_t>(section)) {
            at += skin_entry_size(static_cast<SkinSection>(section));
            ++next_property;
        }
    }
    bounds[skin_section_count] = at;
    for (std::size_t bound : bounds)
        m_out.u16(static_cast<std::uint16_t>(bound));
    m_out.u16(static_cast<std::uint16_t>(element.children.size()));
    // Children are referred to by absolute record offsets, which are final only after `run` shifts
    // them.
    for (std::size_t child : element.children)
        m_out.u32(static_cast<std::uint32_t>(m_placed[child].record));
    for (const auto* property : element.properties)
        write_entry(*property);
}

SourceResult<std::vector<std::uint8_t>> Layout::run() {
    for (const auto& element : m_source.elements)
        m_tops.push_back(&element);
    std::sort(m_tops.begin(), m_tops.end(),
              [](const SourceElement* a, const SourceElement* b) { return name_less(a->name, b->name); });
    // Picture indexes follow declaration order, matching the order in which the string table lists
    // them.
    for (std::size_t i = 0; i < m_source.pictures.size(); ++i)
        m_picture_index.emplace(m_source.pictures[i].name, static_cast<std::uint32_t>(i));

    // Records are placed relative to the start of the tree; the strings
    // before them are only known once every record has been visited.
    std::size_t at = 0;
    for (const auto* top : m_tops) {
        m_top_places.push_back(m_placed.size());
        // Each top-level record starts one tree entry past the running offset, leaving room for
        // its entry.
        auto after = place(*top, at + fmt::tree_entry_size);
        if (!after)
            return after.error();
        at = *after;
    }

    m_out = ByteWriter();
    for (char16_t unit : fmt::magic)
        m_out.u16(unit);
    // The header is zero-filled; its fields are patched once their values are known.
    while (m_out.size() < fmt::header_size)
        m_out.u8(0);
    write_names_and_strings();
    // `name_end` is the byte just after the last property name in the file.
    std::size_t name_end = 0;
    for (const auto& [name, offset] : m_property_names)
        name_end = std::max(name_end, offset + (name.size() + 1) * 2);
    if (name_end > max_name_end)
        return error(SourcePosition{1, 1}, "the property names end beyond the first 64 KiB of the file");
    std::size_t tree_start = m_out.size();
    if (tree_start + at > max_file_size)
        return error(SourcePosition{1, 1}, "the skin file grows beyond 2 GiB");
    for (auto& placed : m_placed)
        placed.record += tree_start;

    // Stays 0xFFFFFFFF only when there are no top-level elements; otherwise `write_tree`
    // overwrites it.
    m_out.patch_u32(fmt::root_offset_field, 0xFFFFFFFF);
    m_out.patch_u32(fmt::picture_count_field, static_cast<std::uint32_t>(m_source.pictures.size()));
    m_out.patch_u32(fmt::font_count_field, static_cast<std::uint32_t>(m_fonts.size()));
    m_out.patch_u32(fmt::string_count_field, static_cast<std::uint32_t>(m_strings.size()));

    std::size_t next_top = 0;
    // `m_placed` is in file order with each top's subtree contiguous and the tops sorted, so
    // `next_top` advances in step. Each top record is preceded by its left link, right link and
    // name offset.
    for (const auto& placed : m_placed) {
        if (next_top < m_top_places.size() && &placed == &m_placed[m_top_places[next_top]]) {
            // The tree links are patched once every entry has its place.
            m_out.u32(0xFFFFFFFF);
            m_out.u32(0xFFFFFFFF);
            m_out.u32(static_cast<std::uint32_t>(m_element_names.at(placed.source->name)));
            ++next_top;
        }
        write_record(placed);
    }
    write_tree(0, m_tops.size(), fmt::root_offset_field);
    return m_out.take();
}

}  // namespace

// Each call uses a fresh Layout, so no numbering carries over between skins.
SourceResult<std::vector<std::uint8_t>> write_skin(const SkinSource& source) { return Layout(source).run(); }

}  // namespace parlex::skinc

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "skin/file/SkinElement.h"

namespace parlex {

// The header fields the reader uses.
struct SkinHeader {
    std::int32_t root_offset = -1;  // first name-tree entry, -1 for an empty tree
    std::uint32_t picture_count = 0;
    std::uint32_t font_count = 0;
    std::uint32_t string_table = 0;  // offset of the first string
    std::uint32_t string_count = 0;
};

// One entry of the name tree, for walking the tree.
struct SkinTreeEntry {
    std::int32_t left = -1;   // entry offset, -1 when none
    std::int32_t right = -1;  // entry offset, -1 when none
    std::uint32_t name = 0;   // offset of the element's name string
    SkinElement element;
};

// A binary skin file held whole in one shared, read-only buffer, and looked
// at in place. The whole structure is checked once when the file is opened:
// the string table, the name tree and every element record reachable from
// it (sections, entries, indexes, name strings, children), with a bound on
// depth and visits so that a cycle or a hostile fan-out is refused rather
// than followed. Skins are files a user can replace; after that check, the
// lookups that widgets make while loading read the buffer without checking
// again. Strings of the table are turned into objects only on request.
class SkinFile {
public:
    enum class Status {
        Valid,     // the structure was checked and holds
        NotASkin,  // shorter than a header or without the magic
        Damaged,   // a skin whose offsets, counts, indexes or strings break the format
    };

    // Nesting deeper than this is taken for a cycle in the records.
    static constexpr int max_depth = 128;
    // Elements visited through the name tree and the children, counting a
    // record shared by several parents each time it is reached.
    static constexpr std::size_t max_visits = std::size_t{1} << 20;

    // An empty file: NotASkin, no header.
    SkinFile() = default;
    explicit SkinFile(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
    explicit SkinFile(std::vector<std::uint8_t> bytes);

    Status status() const { return m_status; }
    bool valid() const { return m_status == Status::Valid; }
    // What broke the structure, for tools and tests; empty when valid.
    const std::string& problem() const { return m_problem; }

    std::span<const std::uint8_t> bytes() const;
    const std::shared_ptr<const std::vector<std::uint8_t>>& buffer() const { return m_bytes; }
    const SkinHeader& header() const { return m_header; }

    // The three groups of the string table, each indexed from 0.
    std::u16string picture_name(std::size_t index) const;
    std::u16string font_description(std::size_t index) const;
    std::u16string plain_string(std::size_t index) const;
    // A name string anywhere in the file (element and property names); the
    // offset must be one the file itself gives.
    std::u16string text_at(std::uint32_t offset) const;

    // Search of the name tree; none when absent or when the file is not valid.
    SkinElement find_element(std::u16string_view name) const;
    // The name tree for walking it, from the header's root offset through
    // the entries' left and right offsets; an offset that is no entry of
    // the tree gives an entry without element.
    SkinTreeEntry tree_entry(std::int32_t offset) const;

    // The skin's name order: negative when a sorts before b. Code units
    // compare as unsigned 16-bit values over the shorter length; when that
    // part is equal the shorter name comes first.
    static int compare_names(std::u16string_view a, std::u16string_view b);

private:
    class Checker;

    void open();
    std::u16string string_from(std::uint32_t offset) const;

    std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
    Status m_status = Status::NotASkin;
    std::string m_problem;
    SkinHeader m_header;
    // Offset of every string of the table: pictures, fonts, then plain strings.
    std::vector<std::uint32_t> m_string_offsets;
    // Offsets of the name-tree entries, sorted.
    std::vector<std::uint32_t> m_tree_entries;
};

}  // namespace parlex

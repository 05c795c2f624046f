/*
 * Opens a skin buffer with one pass of checks, then serves reads from it without further checks.
 * The constructors hand the buffer to open(), which tests the size and magic, copies the header
 * fields and runs a Checker over the string table and the name tree. The Checker gathers the
 * offset of every table string and every tree entry it accepts. The string getters, find_element
 * and tree_entry rely on those lists and on the checked structure to stay in bounds.
 */
#include "skin/file/SkinFile.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "skin/file/SkinBytes.h"

namespace parlex {

using skin_bytes::i32;
using skin_bytes::u16;
using skin_bytes::u32;

namespace {

// Suffix naming the byte offset of a problem; every Checker message ends with it.
std::string at(std::uint64_t offset) { return " at " + std::to_string(offset); }

}  // namespace

// Walks the whole structure of a file once. Every read it makes is checked
// against the buffer first; what it accepts, SkinElement and the lookups may
// read without checks.
class SkinFile::Checker {
public:
    Checker(std::span<const std::uint8_t> bytes, const SkinHeader& header)
        : m_bytes(bytes), m_header(header), m_string_ends(bytes.size(), false) {
        // m_string_ends[o]: a string starting at byte o ends inside the
        // buffer. One backward pass answers it for every offset, so that a
        // hostile file naming one long string many times costs no rescans.
        for (std::size_t o = bytes.size() > 0 ? bytes.size() - 1 : 0; o-- > 0;) {
            // A string may start at any offset, so even and odd offsets form separate chains two
            // bytes apart. Example with bytes 41 00 00 00: offsets 2 and 1 see a zero unit, offset
            // 0 inherits from offset 2, and offset 3 stays false.
            bool terminator = bytes[o] == 0 && bytes[o + 1] == 0;
            m_string_ends[o] = terminator || (o + 2 < bytes.size() && m_string_ends[o + 2]);
        }
    }

    bool check(std::vector<std::uint32_t>& string_offsets, std::vector<std::uint32_t>& tree_entries) {
        // Stops at the first failure and keeps its message; open() then drops whatever the two
        // lists gathered.
        return check_string_table(string_offsets) && check_name_tree(tree_entries);
    }

    const std::string& problem() const { return m_problem; }

private:
    bool fail(std::string problem) {
        m_problem = std::move(problem);
        return false;
    }

    bool string_ends(std::uint64_t offset) const { return offset < m_bytes.size() && m_string_ends[offset]; }
    // Written as a subtraction so that offset plus length can never overflow.
    bool fits(std::uint64_t offset, std::uint64_t length) const {
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }

    bool check_string_table(std::vector<std::uint32_t>& offsets) {
        // The three counts are summed in 64 bits so that large header values cannot wrap around.
        std::uint64_t count = std::uint64_t{m_header.picture_count} + m_header.font_count + m_header.string_count;
        std::uint64_t offset = m_header.string_table;
        if (count == 0)
            return true;
        // Every string takes at least its terminator, 2 bytes.
        if (offset >= m_bytes.size() || count > (m_bytes.size() - offset) / 2)
            return fail("string table of " + std::to_string(count) + " strings does not fit" + at(offset));
        // The bound above caps this at half the remaining bytes, so a huge count cannot request a
        // huge allocation.
        offsets.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            // Knowing the string ends lets the scan below run unchecked. Strings lie back to back,
            // and the first picture_count are picture names.
            if (!string_ends(offset))
                return fail("string " + std::to_string(i) + " of the table has no terminator" + at(offset));
            offsets.push_back(static_cast<std::uint32_t>(offset));
            std::uint64_t start = offset;
            while (u16(m_bytes.data() + offset) != 0)
                offset += 2;
            if (i < m_header.picture_count && !plain_file_name(start, offset))
                return fail("picture " + std::to_string(i) + " is not a plain file name" + at(start));
            // Skips the terminator: a five-unit string at 100 has its terminator at 110, and the
            // next string starts at 112.
            offset += 2;
        }
        return true;
    }

    // A picture names a bitmap beside the skin. The skin is a file a user
    // may replace, so the name must stay in that folder: no separator of
    // either kind, no drive or path macro, no "..", not empty (which would
    // name the folder itself).
    bool plain_file_name(std::uint64_t start, std::uint64_t end) const {
        if (start == end)
            return false;
        bool all_dots = true;
        for (std::uint64_t o = start; o < end; o += 2) {
            std::uint16_t unit = u16(m_bytes.data() + o);
            if (unit == u'\\' || unit == u'/' || unit == u':' || unit == u'%')
                return false;
            all_dots = all_dots && unit == u'.';
        }
        // Only names made wholly of dots are refused, so "." and ".." fail while "a..b" passes.
        return !all_dots;
    }

    bool check_name_tree(std::vector<std::uint32_t>& entries) {
        if (m_header.root_offset == -1)
            return true;
        std::unordered_set<std::uint32_t> seen;
        // Uses an explicit stack instead of recursion over left and right offsets, so a long chain
        // of entries cannot exhaust the call stack.
        std::vector<std::int32_t> pending{m_header.root_offset};
        while (!pending.empty()) {
            std::int32_t entry = pending.back();
            pending.pop_back();
            // Any negative offset other than -1 fails here (-1 is never pushed), as does an entry
            // whose fixed part runs past the end.
            if (entry < 0 || !fits(static_cast<std::uint32_t>(entry), skin_format::tree_entry_size))
                return fail("name-tree entry outside the file" + at(static_cast<std::uint32_t>(entry)));
            auto offset = static_cast<std::uint32_t>(entry);
            // Each entry may be reached only once. This refuses cycles and entries shared by two
            // parents, and it also guarantees that the descent in find_element ends.
            if (!seen.insert(offset).second)
                return fail("name tree reaches an entry twice (a cycle)" + at(offset));
            const std::uint8_t* p = m_bytes.data() + offset;
            if (!string_ends(u32(p + 8)))
                return fail("element name without terminator" + at(u32(p + 8)));
            // The element record starts right after the tree entry's fixed part, at depth 1.
            if (!check_element(offset + skin_format::tree_entry_size, 1))
                return false;
            for (std::int32_t next : {i32(p), i32(p + 4)})
                if (next != -1)
                    pending.push_back(next);
        }
        entries.assign(seen.begin(), seen.end());
        std::sort(entries.begin(), entries.end());
        return true;
    }

    bool check_element(std::uint64_t offset, int depth) {
        if (depth > max_depth)
            return fail("elements nest deeper than " + std::to_string(max_depth) + " (a cycle?)" + at(offset));
        // Counted per visit, not per record, because a record listed as a child by many parents is
        // walked again each time. The cap bounds the total work that such sharing could multiply.
        if (++m_visits > max_visits)
            return fail("more than " + std::to_string(max_visits) + " elements reached" + at(offset));
        if (!fits(offset, skin_format::record_fixed_size))
            return fail("element record outside the file" + at(offset));
        auto record = static_cast<std::uint32_t>(offset);
        std::size_t children = u16(m_bytes.data() + record + 14);
        // The child count is read only once the fixed part fits, and the whole child list must fit
        // before any offset in it is read.
        if (!fits(record, skin_format::record_fixed_size + skin_format::child_offset_size * children))
            return fail("child list runs past the end of the file" + at(record));
        // A record's sections are checked on its first visit only. Its children are still walked
        // on every visit, so the depth bound holds along every path.
        if (m_checked_records.insert(record).second && !check_sections(record))
            return false;
        for (std::size_t i = 0; i < children; ++i) {
            std::uint32_t child =
                u32(m_bytes.data() + record + skin_format::record_fixed_size + skin_format::child_offset_size * i);
            if (!check_element(child, depth + 1))
                return false;
        }
        return true;
    }

    bool check_sections(std::uint32_t record) {
        const std::uint8_t* p = m_bytes.data() + record;
        std::array<std::uint16_t, skin_section_count + 1> bounds{};
        for (std::size_t i = 0; i < bounds.size(); ++i)
            bounds[i] = u16(p + 2 * i);
        // All bounds in order first: then the last one inside the file holds
        // every section inside it.
        for (int s = 0; s < skin_section_count; ++s) {
            std::size_t size = skin_entry_size(static_cast<SkinSection>(s));
            // Bounds must not decrease, and each section must hold whole entries: with an entry
            // size of 8, bounds 40 and 60 fail.
            if (bounds[s + 1] < bounds[s] || (bounds[s + 1] - bounds[s]) % size != 0)
                return fail("section " + std::to_string(s) + " has bad bounds" + at(record));
        }
        if (!fits(record, bounds.back()))
            return fail("sections run past the end of the file" + at(record));
        for (int s = 0; s < skin_section_count; ++s) {
            auto section = static_cast<SkinSection>(s);
            std::size_t size = skin_entry_size(section);
            const std::uint8_t* previous = nullptr;
            for (std::size_t e = bounds[s]; e < bounds[s + 1]; e += size) {
                const std::uint8_t* entry = p + e;
                if (!string_ends(u16(entry)))
                    return fail("property name without terminator" + at(record + e));
                const std::uint8_t* name = m_bytes.data() + u16(entry);
                // Names must strictly increase, so a duplicate compares as 0 and is refused.
                // SkinElement::find's binary search depends on this order.
                if (previous != nullptr && compare_stored(previous, name) >= 0)
                    return fail("properties not in name order or named twice" + at(record + e));
                previous = name;
                if (!check_value(section, entry))
                    return fail("property value refers past its table" + at(record + e));
            }
        }
        return true;
    }

    // Font, String and Picture entries hold indexes into the groups of the string table, and each
    // must lie below its header count. The other sections hold plain values with nothing to bound.
    bool check_value(SkinSection section, const std::uint8_t* entry) const {
        switch (section) {
        case SkinSection::Font: {
            std::int32_t index = i32(entry + 4);
            return index >= 0 && static_cast<std::uint32_t>(index) < m_header.font_count;
        }
        case SkinSection::String:
            return u16(entry + 2) < m_header.string_count;
        case SkinSection::Picture:
            return entry[18] < m_header.picture_count;
        default:
            return true;
        }
    }

    // Two stored names in the name order; both are known to end.
    static int compare_stored(const std::uint8_t* a, const std::uint8_t* b) {
        // Same order as compare_with_stored: at the first difference a terminator (0) sorts below
        // any unit, so the shorter name comes first.
        for (;; a += 2, b += 2) {
            std::uint16_t x = u16(a);
            std::uint16_t y = u16(b);
            if (x != y)
                return x < y ? -1 : 1;
            if (x == 0)
                return 0;
        }
    }

    std::span<const std::uint8_t> m_bytes;
    const SkinHeader& m_header;
    std::vector<bool> m_string_ends;
    std::unordered_set<std::uint32_t> m_checked_records;
    std::size_t m_visits = 0;
    std::string m_problem;
};

// Elements point into this buffer and stay valid while it lives. A null pointer gives an empty
// span and so NotASkin.
SkinFile::SkinFile(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : m_bytes(std::move(bytes)) { open(); }

SkinFile::SkinFile(std::vector<std::uint8_t> bytes)
    : m_bytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {
    open();
}

void SkinFile::open() {
    std::span<const std::uint8_t> data = bytes();
    if (data.size() < skin_format::header_size)
        return;
    for (std::size_t i = 0; i < skin_format::magic.size(); ++i)
        if (u16(data.data() + 2 * i) != skin_format::magic[i])
            return;
    m_header.root_offset = i32(data.data() + skin_format::root_offset_field);
    m_header.picture_count = u32(data.data() + skin_format::picture_count_field);
    m_header.font_count = u32(data.data() + skin_format::font_count_field);
    m_header.string_table = u32(data.data() + skin_format::string_table_field);
    m_header.string_count = u32(data.data() + skin_format::string_count_field);
    Checker checker(data, m_header);
    if (checker.check(m_string_offsets, m_tree_entries)) {
        m_status = Status::Valid;
        return;
    }
    m_status = Status::Damaged;
    m_problem = checker.problem();
    // Partly filled lists are dropped, so a damaged file answers every lookup as empty or out of
    // range.
    m_string_offsets.clear();
    m_tree_entries.clear();
}

std::span<const std::uint8_t> SkinFile::bytes() const {
    if (!m_bytes)
        return {};
    return {m_bytes->data(), m_bytes->size()};
}

std::u16string SkinFile::string_from(std::uint32_t offset) const {
    std::u16string text;
    // No bounds check here: every offset comes from m_string_offsets, whose strings were found to
    // end inside the buffer.
    for (const std::uint8_t* p = m_bytes->data() + offset; u16(p) != 0; p += 2)
        text.push_back(static_cast<char16_t>(u16(p)));
    return text;
}

std::u16string SkinFile::picture_name(std::size_t index) const { return string_from(m_string_offsets.at(index)); }

std::u16string SkinFile::font_description(std::size_t index) const {
    return string_from(m_string_offsets.at(m_header.picture_count + index));
}

std::u16string SkinFile::plain_string(std::size_t index) const {
    // The table holds pictures, then fonts, then plain strings. With 3 pictures and 2 fonts,
    // plain_string(0) is table string 5. at() throws for an index past the table, which is every
    // index when the file is not valid.
    return string_from(m_string_offsets.at(std::size_t{m_header.picture_count} + m_header.font_count + index));
}

std::u16string SkinFile::text_at(std::uint32_t offset) const {
    if (!valid() || offset >= m_bytes->size())
        return {};
    // Offsets given by a checked file end inside it; for any other offset
    // stop at the end of the buffer rather than read past it.
    std::u16string text;
    // The bound o + 1 < size stops before a trailing half unit, so an offset at the last byte
    // gives an empty string.
    for (std::size_t o = offset; o + 1 < m_bytes->size() && u16(m_bytes->data() + o) != 0; o += 2)
        text.push_back(static_cast<char16_t>(u16(m_bytes->data() + o)));
    return text;
}

SkinElement SkinFile::find_element(std::u16string_view name) const {
    if (!valid())
        return {};
    const std::uint8_t* data = m_bytes->data();
    std::int32_t offset = m_header.root_offset;
    while (offset != -1) {
        const std::uint8_t* entry = data + offset;
        // Goes left when the name sorts first and right otherwise. Only checked entries are
        // reachable from the root, so each name ends and the walk stops at -1 or a match.
        int order = skin_bytes::compare_with_stored(name, data + u32(entry + 8));
        if (order == 0)
            return SkinElement(data, static_cast<std::uint32_t>(offset) + skin_format::tree_entry_size);
        offset = order < 0 ? i32(entry) : i32(entry + 4);
    }
    return {};
}

SkinTreeEntry SkinFile::tree_entry(std::int32_t offset) const {
    // The default entry has left and right at -1 and no element. It is returned for any offset the
    // check did not accept, and for every offset when the file is not valid.
    SkinTreeEntry entry;
    // Only entries the check walked are handed out: their records were checked.
    if (offset < 0 || !std::binary_search(m_tree_entries.begin(), m_tree_entries.end(),
                                          static_cast<std::uint32_t>(offset)))
        return entry;
    const std::uint8_t* p = m_bytes->data() + offset;
    entry.left = i32(p);
    entry.right = i32(p + 4);
    entry.name = u32(p + 8);
    entry.element = SkinElement(m_bytes->data(), static_cast<std::uint32_t>(offset) + skin_format::tree_entry_size);
    return entry;
}

// Same order as the stored comparisons: "ab" sorts before "abc", and "b" sorts after "abc".
int SkinFile::compare_names(std::u16string_view a, std::u16string_view b) {
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return static_cast<std::uint16_t>(a[i]) < static_cast<std::uint16_t>(b[i]) ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace parlex

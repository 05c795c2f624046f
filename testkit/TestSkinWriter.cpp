/*
 * Builds a skin file in one growing byte vector. It writes a 92-byte header, then the picture,
 * font and string names as zero-terminated UTF-16LE strings, then every distinct element and
 * property name once. After that, each top-level element gets a tree entry followed by its record,
 * with its children's records written depth first. Names are referenced by the byte offset m_names
 * recorded for them. Entries form an unbalanced binary search tree by name, rooted at header
 * offset 72, and m_entry_names keeps each entry's name for the descent. write moves its buffers
 * out, so it runs once per Writer.
 */
#include "testkit/TestSkinWriter.h"

#include <algorithm>
#include <map>

namespace parlex::testkit {
namespace {

class Writer {
public:
    explicit Writer(const TestSkin& skin) : m_skin(skin) {}

    TestSkinLayout write() {
        // Header: magic "Скин", 64 zero bytes, then five 32-bit fields.
        m_out.assign(92, 0);
        const char16_t magic[4] = {0x0421, 0x043A, 0x0438, 0x043D};
        for (int i = 0; i < 4; ++i)
            patch16(m_out, 2 * static_cast<std::size_t>(i), magic[i]);
        patch32(m_out, 76, static_cast<std::uint32_t>(m_skin.pictures.size()));
        patch32(m_out, 80, static_cast<std::uint32_t>(m_skin.fonts.size()));
        // The table starts right after the header, and its three groups follow one another with no
        // separator: only the counts at 76, 80 and 88 divide them.
        patch32(m_out, 84, 92);
        patch32(m_out, 88, static_cast<std::uint32_t>(m_skin.strings.size()));
        m_layout.string_table = 92;
        for (const auto* group : {&m_skin.pictures, &m_skin.fonts, &m_skin.strings})
            for (const std::u16string& text : *group)
                put_string(text);
        // Property and element names follow the table, early in the file.
        for (const TestElement& element : m_skin.elements)
            collect_names(element);
        // No root yet; insert patches offset 72 when the first entry goes in.
        patch32(m_out, 72, 0xFFFFFFFF);
        for (const TestElement& element : m_skin.elements)
            insert(element);
        m_layout.bytes = std::move(m_out);
        return std::move(m_layout);
    }

private:
    void put_string(const std::u16string& text) {
        for (char16_t unit : text)
            put16(unit);
        put16(0);
    }
    void put16(std::uint16_t value) {
        m_out.push_back(static_cast<std::uint8_t>(value));
        m_out.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void put32(std::uint32_t value) {
        put16(static_cast<std::uint16_t>(value));
        put16(static_cast<std::uint16_t>(value >> 16));
    }

    void name(const std::u16string& text) {
        // The first occurrence fixes the offset where the string is written, and later duplicates
        // reuse it.
        if (!m_names.count(text)) {
            m_names[text] = static_cast<std::uint32_t>(m_out.size());
            put_string(text);
        }
    }
    void collect_names(const TestElement& element) {
        name(element.name);
        for (const auto& p : element.integers) name(p.first);
        for (const auto& p : element.fonts) name(p.first);
        for (const auto& p : element.points) name(p.first);
        for (const auto& p : element.strings) name(p.first);
        for (const auto& p : element.pictures) name(p.first);
        for (const auto& p : element.colours) name(p.first);
        for (const TestElement& child : element.children)
            collect_names(child);
    }

    // Adds an entry (left, right, name, record) and links it into the tree.
    void insert(const TestElement& element) {
        // An entry is a left link, a right link and a name offset, each 32 bits, with the
        // element's record directly after it.
        auto entry = static_cast<std::uint32_t>(m_out.size());
        m_layout.tree_entries.push_back(entry);
        put32(0xFFFFFFFF);
        put32(0xFFFFFFFF);
        put32(m_names.at(element.name));
        write_record(element);
        // The descent starts at the header's root slot, so the first entry is linked there.
        std::size_t link = 72;
        std::uint32_t at = m_root;
        while (at != 0xFFFFFFFF) {
            bool less = element.name < m_entry_names.at(at);  // std::u16string order is the file's name order
            // Smaller names follow the left link (at + 0), while equal or greater names follow the
            // right link (at + 4). For example, inserting "b", "a", "c" links "a" at b + 0 and "c"
            // at b + 4.
            link = at + (less ? 0 : 4);
            at = read32(link);
        }
        // The link reached still holds 0xFFFFFFFF, and it now points to the new entry.
        patch32(m_out, link, entry);
        if (m_root == 0xFFFFFFFF)
            m_root = entry;
        m_entry_names[entry] = element.name;
    }

    template <typename Value>
    static std::vector<std::pair<std::u16string, Value>> sorted(std::vector<std::pair<std::u16string, Value>> entries) {
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return entries;
    }

    // Record: seven 16-bit section bounds relative to the record, the child
    // count, child offsets; sections follow; then the children's records.
    std::uint32_t write_record(const TestElement& element) {
        auto record = static_cast<std::uint32_t>(m_out.size());
        std::size_t children = element.children.size();
        // Reserves the 14 bytes of bounds, the 2-byte child count and 4 bytes per child offset, to
        // be patched once the sections are written.
        m_out.resize(m_out.size() + 16 + 4 * children, 0);
        std::uint16_t bounds[7];
        // Each bound is the section's start relative to the record, so records must stay under
        // 65536 bytes. One integer and one colour give the bounds 16, 24, 24, 24, 24, 24, 32.
        auto mark = [&](int i) { bounds[i] = static_cast<std::uint16_t>(m_out.size() - record); };
        mark(0);
        for (const auto& [key, value] : sorted(element.integers)) {
            // Property names are stored as 16-bit offsets, so they must lie in the first 65536
            // bytes of the file; collect_names running before any record keeps them early.
            put16(static_cast<std::uint16_t>(m_names.at(key)));
            put16(0);
            put32(static_cast<std::uint32_t>(value));
        }
        mark(1);
        for (const auto& [key, value] : sorted(element.fonts)) {
            put16(static_cast<std::uint16_t>(m_names.at(key)));
            put16(0);
            put32(static_cast<std::uint32_t>(value));
        }
        mark(2);
        for (const auto& [key, value] : sorted(element.points)) {
            put16(static_cast<std::uint16_t>(m_names.at(key)));
            put16(0);
            put16(static_cast<std::uint16_t>(value.first));
            put16(static_cast<std::uint16_t>(value.second));
        }
        mark(3);
        for (const auto& [key, value] : sorted(element.strings)) {
            put16(static_cast<std::uint16_t>(m_names.at(key)));
            put16(value);
        }
        mark(4);
        for (const auto& [key, value] : sorted(element.pictures)) {
            put16(static_cast<std::uint16_t>(m_names.at(key)));
            for (std::uint16_t c : value.coordinates)
                put16(c);
            m_out.push_back(value.index);
            m_out.push_back(value.flag);
        }
        mark(5);
        for (const auto& [key, value] : sorted(element.colours)) {
            put16(static_cast<std::uint16_t>(m_names.at(key)));
            put16(0);
            m_out.push_back(value.red);
            m_out.push_back(value.green);
            m_out.push_back(value.blue);
            m_out.push_back(0);
        }
        mark(6);
        for (int i = 0; i < 7; ++i)
            patch16(m_out, record + 2 * static_cast<std::size_t>(i), bounds[i]);
        patch16(m_out, record + 14, static_cast<std::uint16_t>(children));
        for (std::size_t i = 0; i < children; ++i)
            patch32(m_out, record + 16 + 4 * i, write_record(element.children[i]));
        return record;
    }

    std::uint32_t read32(std::size_t at) const {
        // Little-endian, mirroring patch32; it reads the links of entries already in m_out during
        // the descent.
        return static_cast<std::uint32_t>(m_out[at] | (m_out[at + 1] << 8) | (m_out[at + 2] << 16)) |
               (static_cast<std::uint32_t>(m_out[at + 3]) << 24);
    }

    const TestSkin& m_skin;
    std::vector<std::uint8_t> m_out;
    std::map<std::u16string, std::uint32_t> m_names;
    std::map<std::uint32_t, std::u16string> m_entry_names;
    std::uint32_t m_root = 0xFFFFFFFF;
    TestSkinLayout m_layout;
};

}  // namespace

// Overwrites in place without growing the vector, so at + 3 must already lie inside it.
void patch32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void patch16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

TestSkinLayout write_test_skin(const TestSkin& skin) { return Writer(skin).write(); }

}  // namespace parlex::testkit

/*
 * Tests SkinFile, the reader of a binary skin format, on files built by testkit::write_test_skin
 * from a TestSkin description. Good files are read back through the header, the picture, font and
 * plain-string tables, the name tree of top-level elements, and each element's sections, which are
 * searched by property name. Bad input must come back as NotASkin when the header is short or its
 * magic is wrong, and as Damaged for anything else. Damaged files give a problem text and find no
 * element. The damage cases patch a written TestSkinLayout in place. tree_entries gives each
 * top-level element's entry offset. The element's record follows 12 bytes later and starts with
 * 16-bit section bounds.
 */
#include <gtest/gtest.h>

#include <functional>

#include "skin/file/SkinFile.h"
#include "testkit/TestSkinWriter.h"

namespace parlex {
namespace {

using testkit::TestElement;
using testkit::TestSkin;

// A skin with a few top-level elements, one with children, every section
// used, and the prefix names "text" and "text2".
TestSkin sample_skin() {
    TestElement panel;
    panel.name = u"Panel";
    // "text2" is listed before "text", yet the written file is valid, while properties out of name
    // order are damage below. So the section comes out in name order, and the lookups later tell
    // the name apart from its longer neighbour.
    panel.integers = {{u"text2", 7}, {u"text", -5}, {u"cache", 1}};
    panel.fonts = {{u"font", 1}};
    panel.points = {{u"design_size", {3, -2}}};
    panel.strings = {{u"type", 0}, {u"id", 1}};
    panel.pictures = {{u"background", {{1, 2, 3, 4, 5, 6, 7, 8}, 0, 9}}};
    panel.colours = {{u"color", {10, 20, 30}}};
    TestElement first;
    first.strings = {{u"id", 2}};
    TestElement second;
    second.strings = {{u"id", 3}};
    // Panel's second child holds a copy of the first, giving a tree two levels deep for child()
    // and child_count().
    second.children = {first};
    panel.children = {first, second};
    TestElement main;
    main.name = u"FormMain";
    main.integers = {{u"cache", 0}};
    TestElement menu;
    menu.name = u"MenuElement";
    TestElement alert;
    alert.name = u"Alert";
    TestSkin skin;
    skin.pictures = {u"back"};
    skin.fonts = {u"12 1 0 0 Tahoma", u"9"};
    skin.strings = {u"node", u"panel", u"first", u"second"};
    // Not in name order; the indexes panel = 1 and alert = 3 below refer to this list, while the
    // tree walk returns the names sorted.
    skin.elements = {menu, panel, main, alert};
    return skin;
}

TEST(SkinFileTest, ReadsEveryPartOfAFileWrittenFromTheFormatTables) {
    SkinFile file(testkit::write_test_skin(sample_skin()).bytes);
    // The problem text is streamed only on failure, so a broken writer shows why the reader
    // refused it.
    ASSERT_TRUE(file.valid()) << file.problem();
    EXPECT_EQ(file.header().picture_count, 1u);
    EXPECT_EQ(file.picture_name(0), u"back");
    EXPECT_EQ(file.font_description(1), u"9");
    EXPECT_EQ(file.plain_string(3), u"second");
    for (const char16_t* name : {u"MenuElement", u"Panel", u"FormMain", u"Alert"})
        EXPECT_TRUE(file.find_element(name)) << std::string(name, name + 3);
    // An empty name, a prefix, a longer name, one past the last and one before the first all miss,
    // so lookup is by exact name.
    for (const char16_t* name : {u"", u"Pane", u"Panel2", u"Zz", u"A"})
        EXPECT_FALSE(file.find_element(name));

    SkinElement panel = file.find_element(u"Panel");
    EXPECT_EQ(panel.integer_at(panel.find(SkinSection::Integer, u"text")), -5);
    EXPECT_EQ(panel.integer_at(panel.find(SkinSection::Integer, u"text2")), 7);
    // Neither a prefix of "text" nor a name sorting just after "text2" matches.
    EXPECT_EQ(panel.find(SkinSection::Integer, u"tex"), -1);
    EXPECT_EQ(panel.find(SkinSection::Integer, u"text3"), -1);
    EXPECT_EQ(panel.font_at(panel.find(SkinSection::Font, u"font")), 1);
    EXPECT_EQ(panel.point_at(panel.find(SkinSection::Point, u"design_size")), (SkinPoint{3, -2}));
    EXPECT_EQ(panel.string_at(panel.find(SkinSection::String, u"id")), 1);
    EXPECT_EQ(panel.picture_at(panel.find(SkinSection::Picture, u"background")),
              (SkinPictureRef{{1, 2, 3, 4, 5, 6, 7, 8}, 0, 9}));
    EXPECT_EQ(panel.colour_at(panel.find(SkinSection::Colour, u"color")), (SkinColour{10, 20, 30}));
    // find searches only the section it is given, so a name from the String section gives -1 in
    // the Colour section.
    EXPECT_EQ(panel.find(SkinSection::Colour, u"id"), -1);  // a name of another section

    ASSERT_EQ(panel.child_count(), 2u);
    SkinElement second = panel.child(1);
    EXPECT_EQ(second.string_at(second.find(SkinSection::String, u"id")), 3);
    ASSERT_EQ(second.child_count(), 1u);
    // Index 0 reads the first (and only) String property of the nested child, its "id" of 2.
    EXPECT_EQ(second.child(0).string_at(0), 2);
    // name_offset gives the file offset of a property's name, and text_at reads the string stored
    // there.
    EXPECT_EQ(file.text_at(second.name_offset(SkinSection::String, 0)), u"id");
}

TEST(SkinFileTest, AnEmptySkinOfJustTheHeaderIsValidAndHasNoElements) {
    std::vector<std::uint8_t> bytes = testkit::write_test_skin({}).bytes;
    // With no elements and empty tables the file is only its header, so 92 bytes is the header
    // size used by the truncation tests.
    ASSERT_EQ(bytes.size(), 92u);
    SkinFile file(bytes);
    EXPECT_TRUE(file.valid());
    // -1 marks an empty name tree; the damage tests show that any other negative root is refused.
    EXPECT_EQ(file.header().root_offset, -1);
    EXPECT_FALSE(file.find_element(u"FormMain"));
    EXPECT_FALSE(file.find_element(u""));
}

TEST(SkinFileTest, WalksTheNameTreeThroughItsEntries) {
    SkinFile file(testkit::write_test_skin(sample_skin()).bytes);
    std::vector<std::u16string> names;
    // An in-order walk (left subtree, the entry, then right subtree) of the name tree, returning
    // at -1 links.
    std::function<void(std::int32_t)> walk = [&](std::int32_t offset) {
        if (offset == -1)
            return;
        SkinTreeEntry entry = file.tree_entry(offset);
        ASSERT_TRUE(entry.element);
        walk(entry.left);
        names.push_back(file.text_at(entry.name));
        walk(entry.right);
    };
    walk(file.header().root_offset);
    // The in-order result is sorted although the elements were given as Menu, Panel, FormMain,
    // Alert, so the tree is a search tree by compare_names.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Alert", u"FormMain", u"MenuElement", u"Panel"}));
    // Two bytes into the root entry is not the start of any entry, so tree_entry reports no
    // element there.
    EXPECT_FALSE(file.tree_entry(file.header().root_offset + 2).element);
}

TEST(SkinFileTest, NameOrderComparesUnsignedUnitsThenLength) {
    struct Case {
        std::u16string a, b;
        int order;
    };
    // "Z" (0x5A) sorts before "a" (0x61) and U+FFFF after it, so units compare unsigned. "ab" <
    // "b" shows that the first differing unit decides before length. "" < "a" and "text" < "text2"
    // show that a prefix sorts first.
    const Case cases[] = {
        {u"text", u"text2", -1}, {u"text2", u"text", 1}, {u"a", u"a", 0},  {u"", u"a", -1},
        {u"Z", u"a", -1},        {u"\uFFFF", u"a", 1},   {u"ab", u"b", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinFile::compare_names(c.a, c.b), c.order);
}

TEST(SkinFileTest, ShortFilesAndWrongMagicAreNoSkin) {
    std::vector<std::uint8_t> bytes = testkit::write_test_skin({}).bytes;
    // One byte short of the 92-byte header is NotASkin rather than Damaged, as is an empty vector.
    EXPECT_EQ(SkinFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)).status(), SkinFile::Status::NotASkin);
    EXPECT_EQ(SkinFile(std::vector<std::uint8_t>{}).status(), SkinFile::Status::NotASkin);
    // Flips one bit of byte 6, which the test's name counts as part of the magic.
    bytes[6] ^= 1;
    EXPECT_EQ(SkinFile(bytes).status(), SkinFile::Status::NotASkin);
    EXPECT_EQ(SkinFile().status(), SkinFile::Status::NotASkin);
}

TEST(SkinFileTest, EveryTruncationOfASkinIsRefused) {
    std::vector<std::uint8_t> bytes = testkit::write_test_skin(sample_skin()).bytes;
    // Each size from a whole header up to one byte short of the file is Damaged, never NotASkin,
    // and answers no lookups.
    for (std::size_t size = 92; size < bytes.size(); ++size) {
        SkinFile file(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_EQ(file.status(), SkinFile::Status::Damaged) << size;
        EXPECT_FALSE(file.find_element(u"Panel"));
    }
}

// Damage done to a good file, one case per structural rule.
struct Damage {
    const char* what;
    std::function<void(testkit::TestSkinLayout&)> apply;
};

// The entry and record of the top-level element `index` of sample_skin().
std::uint32_t entry_of(const testkit::TestSkinLayout& layout, std::size_t index) { return layout.tree_entries[index]; }
// An entry is three 32-bit fields (two tree links, then the name offset at +8), so the record
// starts 12 bytes on.
std::uint32_t record_of(const testkit::TestSkinLayout& layout, std::size_t index) { return entry_of(layout, index) + 12; }
constexpr std::size_t panel = 1;  // indexes in sample_skin().elements
constexpr std::size_t alert = 3;
// The offset of the first entry of a section of a top-level element's record.
std::size_t first_entry(const testkit::TestSkinLayout& layout, std::size_t index, int section) {
    // Section bounds are 16-bit little-endian offsets from the record start, one every 2 bytes
    // indexed by section. The bound at record + 12 ends the sections, a 16-bit child count sits at
    // +14, and 32-bit child offsets start at +16.
    std::size_t bound = record_of(layout, index) + 2 * static_cast<std::size_t>(section);
    return record_of(layout, index) + (layout.bytes[bound] | (layout.bytes[bound + 1] << 8));
}

TEST(SkinFileTest, StructuralViolationsMakeTheFileDamaged) {
    const Damage cases[] = {
        {"root offset past the end", [](auto& l) { testkit::patch32(l.bytes, 72, static_cast<std::uint32_t>(l.bytes.size())); }},
        {"negative root offset other than -1", [](auto& l) { testkit::patch32(l.bytes, 72, 0xFFFFFFFE); }},
        {"entry name offset past the end",
         [](auto& l) { testkit::patch32(l.bytes, entry_of(l, 0) + 8, 0x7FFFFFF0); }},
        {"cycle in the name tree",
         [](auto& l) { testkit::patch32(l.bytes, entry_of(l, panel) + 4, entry_of(l, 0)); }},
        {"entry that links to itself", [](auto& l) { testkit::patch32(l.bytes, entry_of(l, 0), entry_of(l, 0)); }},
        {"string table past the end", [](auto& l) { testkit::patch32(l.bytes, 84, 0x10000000); }},
        {"more strings than the file holds", [](auto& l) { testkit::patch32(l.bytes, 88, 0x7FFFFFFF); }},
        {"child offset past the end",
         [](auto& l) { testkit::patch32(l.bytes, record_of(l, panel) + 16, static_cast<std::uint32_t>(l.bytes.size())); }},
        {"child that is its own parent",
         [](auto& l) { testkit::patch32(l.bytes, record_of(l, panel) + 16, record_of(l, panel)); }},
        {"child count past the end", [](auto& l) { testkit::patch16(l.bytes, record_of(l, panel) + 14, 0xFFFF); }},
        {"section end past the end", [](auto& l) { testkit::patch16(l.bytes, record_of(l, panel) + 12, 0xFFF0); }},
        {"a middle section bound past the end while the last one is inside",
         [](auto& l) {
             // Alert's record ends the file and has empty sections.
             std::size_t at = record_of(l, alert);
             ASSERT_EQ(at + 16, l.bytes.size());
             // Alert's sections all end at 16 because its record is the last 16 bytes. Setting its
             // second bound to 16 + 800 puts a middle bound far past the file while the end bound
             // at +12 still points inside it.
             testkit::patch16(l.bytes, at + 2, 16 + 8 * 100);
         }},
        {"section bounds out of order", [](auto& l) { testkit::patch16(l.bytes, record_of(l, panel) + 2, 0); }},
        {"section not a whole number of entries",
         [](auto& l) {
             std::size_t at = record_of(l, panel) + 2;
             // Taking 4 from the first bound of Panel leaves the integer section half an 8-byte
             // entry long.
             testkit::patch16(l.bytes, at, static_cast<std::uint16_t>(l.bytes[at] + (l.bytes[at + 1] << 8) - 4));
         }},
        {"property name past the end", [](auto& l) { testkit::patch16(l.bytes, first_entry(l, panel, 0), 0xFFFF); }},
        {"properties out of name order", [](auto& l) {
             std::size_t integers = first_entry(l, panel, 0);
             // Swaps the 16-bit name offsets of the first two 8-byte integer entries, putting
             // "text2" before "text" and so on.
             std::swap_ranges(l.bytes.begin() + static_cast<std::ptrdiff_t>(integers),
                              l.bytes.begin() + static_cast<std::ptrdiff_t>(integers + 2),
                              l.bytes.begin() + static_cast<std::ptrdiff_t>(integers + 8));
         }},
        {"the same property twice", [](auto& l) {
             std::size_t integers = first_entry(l, panel, 0);
             // Copies the first integer entry's name offset into the second entry, giving two
             // properties with one name.
             testkit::patch16(l.bytes, integers + 8, static_cast<std::uint16_t>(l.bytes[integers] | (l.bytes[integers + 1] << 8)));
         }},
        {"font index past the fonts", [](auto& l) { testkit::patch32(l.bytes, first_entry(l, panel, 1) + 4, 2); }},
        {"negative font index", [](auto& l) { testkit::patch32(l.bytes, first_entry(l, panel, 1) + 4, 0xFFFFFFFF); }},
        {"string index past the strings", [](auto& l) { testkit::patch16(l.bytes, first_entry(l, panel, 3) + 2, 4); }},
        {"picture index past the pictures", [](auto& l) { l.bytes[first_entry(l, panel, 4) + 18] = 1; }},
    };
    const std::vector<std::uint8_t> good = testkit::write_test_skin(sample_skin()).bytes;
    // The untouched file is checked once, so each Damaged result below comes from its own patch
    // alone.
    ASSERT_TRUE(SkinFile(good).valid());
    for (const Damage& damage : cases) {
        // A fresh layout per case keeps each damage separate from the others.
        testkit::TestSkinLayout layout = testkit::write_test_skin(sample_skin());
        damage.apply(layout);
        SkinFile file(layout.bytes);
        EXPECT_EQ(file.status(), SkinFile::Status::Damaged) << damage.what;
        EXPECT_FALSE(file.problem().empty()) << damage.what;
        EXPECT_FALSE(file.find_element(u"Panel")) << damage.what;
    }
}

TEST(SkinFileTest, APictureNameMustBeAPlainFileNameBesideTheSkin) {
    struct Case {
        std::u16string name;
        bool valid;
    };
    // ".." and "." are refused while "..back" is a plain name; path separators, a drive colon and
    // a percent sign are refused.
    const Case cases[] = {
        {u"back", true},         {u"back.v2", true},   {u"..back", true},    {u"", false},
        {u"..", false},          {u".", false},        {u"sub\\back", false}, {u"../back", false},
        {u"\\Windows\\x", false}, {u"C:back", false},  {u"%windows%x", false},
    };
    for (const Case& c : cases) {
        TestSkin skin = sample_skin();
        // Replaces the one picture name, so every case has exactly one picture and only its name
        // varies.
        skin.pictures = {c.name};
        SkinFile file(testkit::write_test_skin(skin).bytes);
        EXPECT_EQ(file.valid(), c.valid) << std::string(c.name.begin(), c.name.end());
        if (!c.valid)
            EXPECT_EQ(file.status(), SkinFile::Status::Damaged);
    }
}

TEST(SkinFileTest, AStringWithoutTerminatorIsDamage) {
    // Header with one plain string "ab" that runs to the end of the file.
    testkit::TestSkin skin;
    std::vector<std::uint8_t> bytes = testkit::write_test_skin(skin).bytes;
    // Offset 88 holds the plain-string count, here set to one string. The bytes appended next are
    // "ab" as UTF-16LE with no terminating zero unit.
    testkit::patch32(bytes, 88, 1);
    bytes.insert(bytes.end(), {'a', 0, 'b', 0});
    EXPECT_EQ(SkinFile(bytes).status(), SkinFile::Status::Damaged);
    // A zero unit ends the string, and the same file becomes valid.
    bytes.insert(bytes.end(), {0, 0});
    EXPECT_TRUE(SkinFile(bytes).valid());
}

TEST(SkinFileTest, SharedChildRecordsAreReadButAHostileFanOutIsRefused) {
    // A chain of records each listing the next one twice: 2^depth paths.
    auto chain = [](int depth) {
        std::vector<std::uint8_t> bytes = testkit::write_test_skin({}).bytes;
        // The root entry is placed right after the 92-byte header.
        testkit::patch32(bytes, 72, 92);
        // Entry at 92 named by the empty string at 92 + 12 + 14 (its record's last child slot is never used).
        for (std::int32_t d = 0; d <= depth; ++d) {
            std::size_t entry = bytes.size();
            bytes.resize(entry + 12 + 24, 0);
            // Each step adds a 12-byte entry and a 24-byte record (16 bytes of bounds and count,
            // two 4-byte child slots). Record d + 1 therefore starts 36 bytes after record d.
            std::size_t record = entry + 12;
            if (d == 0) {
                testkit::patch32(bytes, entry, 0xFFFFFFFF);
                testkit::patch32(bytes, entry + 4, 0xFFFFFFFF);
                testkit::patch32(bytes, entry + 8, static_cast<std::uint32_t>(record + 6));  // a zero bound: ""
            }
            if (d < depth) {
                testkit::patch16(bytes, record + 14, 2);
                testkit::patch32(bytes, record + 16, static_cast<std::uint32_t>(record + 36));
                // Both child slots point to the next record, so depth 8 gives 256 paths through 9
                // records and depth 40 gives 2^40. The shallow chain must read as valid and the
                // deep one as Damaged.
                testkit::patch32(bytes, record + 20, static_cast<std::uint32_t>(record + 36));
            }
        }
        return bytes;
    };
    EXPECT_TRUE(SkinFile(chain(8)).valid()) << SkinFile(chain(8)).problem();
    EXPECT_EQ(SkinFile(chain(40)).status(), SkinFile::Status::Damaged);
}

}  // namespace
}  // namespace parlex

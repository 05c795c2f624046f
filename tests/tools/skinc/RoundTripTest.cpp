// A compiled skin reads back through the skin file reader with every value
// in place, dumps to a source that compiles to the same bytes, and does not
// depend on the order the source is written in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "skin/file/PropertyTable.h"
#include "skin/file/SkinFile.h"
#include "tests/support/TestDevice.h"
#include "tests/tools/skinc/SkincTestFiles.h"
#include "tools/skinc/SkinCompiler.h"
#include "tools/skinc/SkinDumper.h"
#include "tools/skinc/SkinWriter.h"
#include "tools/skinc/SourceParser.h"

namespace parlex {
namespace {

using skinc::compile_skin;
using skinc::CompileOptions;
using skinc::dump_skin;

// Every section, every way of writing a value, nesting with and without
// the type and id shorthand, prefix names, escapes and a face with blanks.
const char* const complete_source = R"(/* Every kind of value. */
picture dot
picture "frame wide"

FormMain: node formMain {
    design_size = 240 320
    border_min = -3 0x10
    outside_color = #102030
    anchor_x = MIN_SIDE
    anchor_y = MAX_SIDE_NO_SIZE
    cache = 1
    cache_alpha = -1
    visibility_animation = flip
    image "#icon" {
        src = dot (0 0) (4 4) (12 12) (16 16) flag 3
        alpha = 128
    }
    text caption {
        font = 12 bold italic underline "DejaVu Sans"
        text = "Hello \"world\"\n\u00e9\tПривет"
        halign = JUSTIFY
        wrap = 1
    }
    button btnSend {
        bind_key = SOFT_LEFT
        node "#normal" { color = #FFFFFF }
        image { src = "frame wide" (0 0) (1 2) (3 4) (5 6) }
    }
    { id = "no type" }
}
text { font = "+14 2 0 0  Odd Face" }
text2: vlist { scroll_border_min = 0 -5 locked = 0 grow = 1 }
link_color { color = #ff0000 }
)";

// Compiles in memory at scale 1. On failure it records a failed expectation and returns an empty
// vector, so later comparisons fail instead of crashing.
std::vector<std::uint8_t> compiled(const std::string& text) {
    auto result = compile_skin(text, CompileOptions{"test.src", "test.skin", 1});
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text());
    return result.ok() ? result->skin : std::vector<std::uint8_t>{};
}

// Chain: compile, read with `SkinFile`, `dump_skin`, compile the dump again; the two skins must
// match byte for byte.
TEST(SkinRoundTrip, DumpCompilesBackToTheSameBytes) {
    std::vector<std::uint8_t> first = compiled(complete_source);
    SkinFile file(first);
    ASSERT_TRUE(file.valid()) << file.problem();
    // Validity is asserted first, so `dump_skin` only sees a skin the reader accepted.
    std::string dumped = dump_skin(file);
    EXPECT_EQ(compiled(dumped), first) << dumped;
}

TEST(SkinRoundTrip, ProgramDumpsWhatItCompiled) {
    testing::TemporaryFolder folder;
    std::filesystem::path source = folder.write("complete.src", complete_source);
    std::string program = PARLEX_SKINC_PROGRAM;
    // The skin's folder is made when it is missing.
    std::string skin = (folder / "bin" / "complete.skin").string();
    std::string dumped = (folder / "dumped.src").string();
    std::string again = (folder / "again.skin").string();
    // The same chain runs through the real program; `dump` prints the source to standard output,
    // which the shell sends to `dumped.src`. Each step must exit 0.
    ASSERT_EQ(std::system((program + " compile " + source.string() + " -o " + skin).c_str()), 0);
    ASSERT_EQ(std::system((program + " dump " + skin + " > " + dumped).c_str()), 0);
    ASSERT_EQ(std::system((program + " compile " + dumped + " -o " + again).c_str()), 0);
    EXPECT_EQ(testing::read_file(again), testing::read_file(skin));
}

// The two sources swap both the element order and the property order within `A`, yet must compile
// to identical bytes.
TEST(SkinRoundTrip, OrderOfTopLevelElementsAndPropertiesDoesNotMatter) {
    std::string forward = "A: text { color = #010203 font = 9 \"X\" text = t id = a }\nB { design_size = 1 2 }\n";
    std::string backward = "B { design_size = 1 2 }\nA: text { id = a text = t font = 9 \"X\" color = #010203 }\n";
    EXPECT_EQ(compiled(forward), compiled(backward));
}

// The UTF-8 byte order mark EF BB BF and CR LF line ends must leave no trace in the output.
TEST(SkinRoundTrip, ByteOrderMarkAndWindowsLineEndsAreNotText) {
    EXPECT_EQ(compiled("\xEF\xBB\xBF" "A: node {\r\n  id = a\r\n}\r\n"), compiled("A: node {\n  id = a\n}\n"));
}

TEST(SkinRoundTrip, ValuesReadBackThroughTheReader) {
    SkinFile file(compiled(complete_source));
    ASSERT_TRUE(file.valid()) << file.problem();
    // `complete_source` declares two pictures, `dot` and `frame wide`.
    EXPECT_EQ(file.header().picture_count, 2u);
    EXPECT_EQ(file.picture_name(1), u"frame wide");

    SkinElement form = file.find_element(u"FormMain");
    ASSERT_TRUE(form);
    // `find` returns a negative value when the property is absent, so each index is checked before
    // it is cast to `size_t`.
    auto point = form.find(SkinSection::Point, property::border_min);
    ASSERT_GE(point, 0);
    // `border_min = -3 0x10` reads back as {-3, 16}, so negative and hex numbers both survive.
    EXPECT_EQ(form.point_at(static_cast<std::size_t>(point)), (SkinPoint{-3, 16}));
    auto colour = form.find(SkinSection::Colour, property::outside_color);
    ASSERT_GE(colour, 0);
    EXPECT_EQ(form.colour_at(static_cast<std::size_t>(colour)), (SkinColour{0x10, 0x20, 0x30}));
    // The four children are the image, the text, the button and the untyped block holding `id =
    // "no type"`.
    ASSERT_EQ(form.child_count(), 4u);

    SkinElement icon = form.child(0);
    auto picture = icon.find(SkinSection::Picture, property::src);
    ASSERT_GE(picture, 0);
    // The four guide points are stored as eight coordinates, followed by picture 0 (`dot`) and
    // flag 3.
    EXPECT_EQ(icon.picture_at(static_cast<std::size_t>(picture)),
              (SkinPictureRef{{0, 0, 4, 4, 12, 12, 16, 16}, 0, 3}));
    EXPECT_EQ(file.plain_string(icon.string_at(static_cast<std::size_t>(icon.find(SkinSection::String, property::id)))),
              u"#icon");

    SkinElement caption = form.child(1);
    auto text = caption.find(SkinSection::String, property::text);
    ASSERT_GE(text, 0);
    EXPECT_EQ(file.plain_string(caption.string_at(static_cast<std::size_t>(text))), u"Hello \"world\"\n\u00e9\tПривет");
    auto font = caption.find(SkinSection::Font, property::font);
    ASSERT_GE(font, 0);
    // Written as `12 bold italic underline "DejaVu Sans"`, the font reads back as size, three 0/1
    // switches and the face.
    EXPECT_EQ(file.font_description(static_cast<std::size_t>(caption.font_at(static_cast<std::size_t>(font)))),
              u"12 1 1 1 DejaVu Sans");

    SkinElement odd = file.find_element(u"text");
    ASSERT_TRUE(odd);
    // A font given as one quoted string is kept verbatim, double blank included.
    EXPECT_EQ(file.font_description(static_cast<std::size_t>(odd.font_at(0))), u"+14 2 0 0  Odd Face");
    EXPECT_TRUE(file.find_element(u"text2"));
}

// Property names come right after the header, each once, and every entry
// of every section points at the one copy of its name.
TEST(SkinRoundTrip, EachPropertyNameIsStoredOnceNearTheStart) {
    // Walks every element through a stack and collects, for each property name, every offset that
    // entries use for it.
    std::vector<std::uint8_t> bytes = compiled(complete_source);
    SkinFile file(bytes);
    ASSERT_TRUE(file.valid());
    std::map<std::u16string, std::set<std::uint16_t>> offsets;
    std::vector<SkinElement> pending{file.find_element(u"FormMain"), file.find_element(u"text"),
                                     file.find_element(u"text2"), file.find_element(u"link_color")};
    while (!pending.empty()) {
        SkinElement element = pending.back();
        pending.pop_back();
        for (int s = 0; s < skin_section_count; ++s)
            for (std::size_t i = 0; i < element.entry_count(static_cast<SkinSection>(s)); ++i) {
                std::uint16_t offset = element.name_offset(static_cast<SkinSection>(s), i);
                offsets[file.text_at(offset)].insert(offset);
            }
        for (std::size_t i = 0; i < element.child_count(); ++i)
            pending.push_back(element.child(i));
    }
    // `complete_source` uses 21 property names, `type` and `id` from the shorthand included, so
    // each appears here exactly once.
    EXPECT_EQ(offsets.size(), 21u);
    for (const auto& [name, places] : offsets) {
        EXPECT_EQ(places.size(), 1u);
        // Each name has one offset, and it lies before the string table.
        EXPECT_LT(*places.begin(), file.header().string_table);
    }
}

// The name tree holds every top-level element, balanced: with 100 elements
// no search takes more than 7 steps.
TEST(SkinRoundTrip, NameTreeFindsEveryElementAndIsBalanced) {
    std::string source;
    // Since 37 and 100 share no factor, i * 37 % 100 visits 0 to 99 once each in scrambled order
    // (E0, E37, E74, E11, ...), so balance cannot come from sorted input.
    for (int i = 0; i < 100; ++i)
        source += "E" + std::to_string(i * 37 % 100) + " { }\n";
    SkinFile file(compiled(source));
    ASSERT_TRUE(file.valid()) << file.problem();
    for (int i = 0; i < 100; ++i) {
        std::u16string name = u"E";
        for (char c : std::to_string(i))
            name.push_back(static_cast<char16_t>(c));
        int depth = 0;
        // A root offset of -1 means an empty tree, as `EmptySourceIsTheSmallestSkin` expects.
        std::int32_t offset = file.header().root_offset;
        while (offset != -1) {
            SkinTreeEntry entry = file.tree_entry(offset);
            ++depth;
            int order = SkinFile::compare_names(name, file.text_at(entry.name));
            if (order == 0)
                break;
            // The search goes left when the name sorts before the entry and right otherwise, the
            // same rule that `compare_names` sets for the property table.
            offset = order < 0 ? entry.left : entry.right;
        }
        EXPECT_NE(offset, -1) << i;
        // A balanced tree of 100 entries is 7 levels deep, since 2^6 - 1 = 63 < 100 <= 127 = 2^7 -
        // 1.
        EXPECT_LE(depth, 7) << i;
    }
}

TEST(SkinRoundTrip, EmptySourceIsTheSmallestSkin) {
    std::vector<std::uint8_t> bytes = compiled("// nothing yet\n");
    // A source holding only a comment still yields a fixed 92 bytes, with no elements in the tree.
    ASSERT_EQ(bytes.size(), 92u);
    SkinFile file(bytes);
    EXPECT_TRUE(file.valid());
    EXPECT_EQ(file.header().root_offset, -1);
}

}  // namespace
}  // namespace parlex

namespace parlex {
namespace {

// Limits a source cannot reach through the parser (its property names come
// from the framework's short table), checked where the file is laid out.
TEST(SkinWriterLimits, PropertyNamesMustEndWithinTheFirst64KiB) {
    // The source is built directly, because the parser takes property names only from the
    // framework's table.
    skinc::SkinSource source{"big.src", {}, {}};
    skinc::SourceElement element;
    element.name = u"A";
    // The names are 28 characters plus the number: the first 1000 hold 30890 characters in all,
    // and all 2000 hold 62890.
    for (int i = 0; i < 2000; ++i) {
        std::u16string name = u"a_rather_long_property_name_";
        for (char c : std::to_string(i))
            name.push_back(static_cast<char16_t>(c));
        // Each property gets place 1:1 and the integer `i` as its value.
        element.properties.push_back(skinc::SourceProperty{name, {1, 1}, std::int32_t{i}});
    }
    source.elements.push_back(element);
    auto written = skinc::write_skin(source);
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().message.find("first 64 KiB"), std::string::npos) << written.error().text();
    // `resize` keeps the first 1000 names, which must fit within the limit.
    element.properties.resize(1000);
    source.elements.front() = element;
    EXPECT_TRUE(skinc::write_skin(source).ok());
}

TEST(SkinWriterLimits, AtMost65536DifferentStrings) {
    skinc::SkinSource source{"big.src", {}, {}};
    // Each element carries two different string values, "i" + name and "t" + name, so 32769
    // elements give 65538 values and, after `pop_back`, 32768 give exactly 65536.
    for (int i = 0; i < 32769; ++i) {
        skinc::SourceElement element;
        for (char c : "E" + std::to_string(i))
            element.name.push_back(static_cast<char16_t>(c));
        // Each element gets its own line, with its properties at columns 5 and 9, so any error can
        // point at a distinct place.
        element.where = {i + 1, 1};
        element.properties.push_back(skinc::SourceProperty{u"id", {i + 1, 5}, u"i" + element.name});
        element.properties.push_back(skinc::SourceProperty{u"text", {i + 1, 9}, u"t" + element.name});
        source.elements.push_back(std::move(element));
    }
    auto written = skinc::write_skin(source);
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().message.find("65536 different strings"), std::string::npos);
    source.elements.pop_back();
    EXPECT_TRUE(skinc::write_skin(source).ok());
}

}  // namespace
}  // namespace parlex

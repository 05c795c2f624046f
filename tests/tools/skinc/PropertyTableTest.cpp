/*
 * Checks the framework's property table and its word lists. The table must be in strict
 * `SkinFile::compare_names` order, and `find_property` must match names exactly, each with its
 * section and a non-empty meaning. The word lists must keep their order, and
 * `property_accepts_word` must take only the words each property allows.
 */
#include "skin/file/PropertyTable.h"

#include <gtest/gtest.h>

#include "skin/file/SkinFile.h"

namespace parlex {
namespace {

// A strict less-than between each pair of neighbours proves both the order and the absence of
// duplicates; a table of zero or one entries passes trivially.
TEST(PropertyTable, IsInNameOrderWithoutDuplicates) {
    auto table = property_table();
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(SkinFile::compare_names(table[i - 1].name, table[i].name), 0) << i;
}

TEST(PropertyTable, FindsEachNameInItsSection) {
    struct Case {
        std::u16string_view name;
        SkinSection section;
    };
    const Case cases[] = {
        {property::type, SkinSection::String},          {property::anchor_x, SkinSection::String},
        {property::design_size, SkinSection::Point},    {property::table_ratio, SkinSection::Integer},
        {property::cache_alpha, SkinSection::Integer},  {property::outside_color, SkinSection::Colour},
        {property::src, SkinSection::Picture},          {property::font, SkinSection::Font},
        {property::grow_min, SkinSection::Integer},     {property::scroll_border_max, SkinSection::Point},
        {property::background_color, SkinSection::Colour},
    };
    for (const auto& c : cases) {
        // `ASSERT` stops the loop before `info` is dereferenced for a name the table lacks.
        const PropertyInfo* info = find_property(c.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->section, c.section);
        EXPECT_FALSE(info->meaning.empty());
    }
    // A misspelling, the prefix "gro" of `grow` and the empty name all fail, so lookup matches
    // whole names only.
    EXPECT_EQ(find_property(u"colour"), nullptr);
    EXPECT_EQ(find_property(u"gro"), nullptr);
    EXPECT_EQ(find_property(u""), nullptr);
}

// A word's index is its value, so a fixed index ties each word to its number: `anchors[3]` must be
// "RATIO".
TEST(PropertyTable, WordListsAreInTheOrderOfTheirValues) {
    auto anchors = anchor_mode_names();
    ASSERT_EQ(anchors.size(), 7u);
    EXPECT_EQ(anchors[0], u"MIN_SIDE");
    EXPECT_EQ(anchors[3], u"RATIO");
    EXPECT_EQ(anchors[6], u"MAX_SIDE_NO_SIZE");
    auto types = widget_type_names();
    ASSERT_EQ(types.size(), 14u);
    EXPECT_EQ(types.front(), u"node");
    EXPECT_EQ(types.back(), u"clip");
    EXPECT_EQ(horizontal_align_names()[3], u"JUSTIFY");
    EXPECT_EQ(vertical_align_names()[1], u"VCENTER");
    EXPECT_EQ(visibility_animation_names()[5], u"top");
}

// Words are matched case-sensitively ("center" is refused), each property has its own list
// (`valign` refuses "CENTER"), and `text` takes any word.
TEST(PropertyTable, AcceptsOnlyMeaningfulWords) {
    struct Case {
        std::u16string_view property;
        std::u16string_view word;
        bool accepted;
    };
    const Case cases[] = {
        {property::anchor_x, u"CENTER", true},   {property::anchor_x, u"center", false},
        {property::halign, u"JUSTIFY", true},    {property::valign, u"CENTER", false},
        {property::type, u"label_edit", true},   {property::type, u"", false},
        {property::bind_key, u"SOFT_LEFT", true}, {property::bind_key, u"Enter", true},
        {property::bind_key, u"Return", false},  {property::bind_key, u"Ä", false},
        {property::text, u"anything at all", true}, {property::visibility_animation, u"slide", false},
    };
    // `find_property` is dereferenced directly, so every property in the cases must be in the
    // table.
    for (const auto& c : cases)
        EXPECT_EQ(property_accepts_word(*find_property(c.property), c.word), c.accepted)
            << std::string(c.word.begin(), c.word.end());
}

}  // namespace
}  // namespace parlex

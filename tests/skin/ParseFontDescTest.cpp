/*
 * Checks that parse_font_desc reads a size, three flags and a name in order, keeping the caller's
 * defaults from the first field it cannot read onward.
 */
#include <gtest/gtest.h>

#include "skin/file/ParseFontDesc.h"

namespace parlex {
namespace {

TEST(ParseFontDescTest, ReadsFieldsUntilOneCannotBeRead) {
    struct Case {
        const char16_t* text;
        FontDesc font;
    };
    const Case cases[] = {
        {u"12 1 0 0 Tahoma", {12, 2, true, false, false, u"Tahoma"}},
        {u"9 0 1 1 DejaVu Sans Mono  ", {9, 2, false, true, true, u"DejaVu Sans Mono  "}},
        {u"  +10\t-1 0 2\tArial", {10, 2, true, false, true, u"Arial"}},
        {u"14", {14, 2, false, false, false, u"Tahoma"}},
        {u"14 1 x 1 Arial", {14, 2, true, false, false, u"Tahoma"}},
        {u"14 0 0 0", {14, 2, false, false, false, u"Tahoma"}},
        {u"14 0 0 0   ", {14, 2, false, false, false, u"Tahoma"}},
        {u"", {12, 2, false, false, false, u"Tahoma"}},
        {u"Tahoma", {12, 2, false, false, false, u"Tahoma"}},
        {u"- 1", {12, 2, false, false, false, u"Tahoma"}},
        {u"99999999999 0 0 0 A", {2147483647, 2, false, false, false, u"A"}},
    };
    // Defaults apart from scale are size 12, flags false and name Tahoma. Every row shows scale 2,
    // taken from here, and "14 1 x 1 Arial" stops at x, ignoring the later 1 and Arial.
    FontDesc defaults;
    defaults.scale = 2;
    for (const Case& c : cases)
        EXPECT_EQ(parse_font_desc(c.text, defaults), c.font) << std::string(c.text, c.text + 2);
}

}  // namespace
}  // namespace parlex

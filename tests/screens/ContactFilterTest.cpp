/*
 * Unit tests of the contact filter's pure helpers and of the template list's slash splitting. Each
 * test runs a table of cases in a loop, and SCOPED_TRACE labels any failure with the case's text.
 * Nothing here needs a running program: the static helpers get plain strings, entries and index
 * lists.
 */
#include <gtest/gtest.h>

#include "platform/Unicode.h"
#include "screens/ContactFilter.h"
#include "screens/TemplateList.h"

namespace parlex {
namespace {

// Builds an entry with only name, number and the marked flag set; every other field stays as
// default construction of PhoneEntry leaves it.
PhoneEntry entry(const char16_t* name, const char16_t* number, bool marked = false) {
    PhoneEntry e;
    e.name = name;
    e.number = number;
    e.marked = marked;
    return e;
}

// Each case checks passes() on a whole entry and word_start_in() on the name alone, where -1 means
// the name has no match at a word start. Example: "AN" in "Dan Andersen" folds case and matches at
// 4, just after the blank. The number cases pass with -1 for the name, so the match came from the
// number: "6 4" is found in "+7 916 444" with its blank. An empty filter passes any entry.
TEST(ContactFilterTest, ANameMatchesAtAWordStartAndANumberAnywhere) {
    struct Case {
        const char16_t* filter;
        const char16_t* name;
        const char16_t* number;
        bool passes;
        int name_match;  // where the name shows the match
    };
    const Case cases[] = {
        {u"an", u"Anna Petrova", u"+7 916 111", true, 0},
        {u"AN", u"Dan Andersen", u"+7 916 222", true, 4},  // typed in either case, after a blank
        {u"an", u"Joanna Smith", u"+7 916 333", false, -1},  // only inside a word
        {u"an", u"Joanna\tAnt", u"+7 916 333", false, -1},   // a tab is no word start
        {u"ан", u"Мария Антонова", u"", true, 6},            // other scripts fold too
        {u"916", u"Boris", u"+7 916 444", true, -1},         // digits anywhere in the number
        {u"6 4", u"Boris", u"+7 916 444", true, -1},
        {u"917", u"Boris", u"+7 916 444", false, -1},
        {u"", u"Anyone", u"1", true, -1},
    };
    for (const Case& c : cases) {
        // The UTF-16 texts are converted to UTF-8 so that gtest can print them.
        SCOPED_TRACE(platform::utf16_to_utf8(c.filter) + " / " + platform::utf16_to_utf8(c.name));
        ContactFilter filter(c.filter);
        EXPECT_EQ(filter.passes(entry(c.name, c.number)), c.passes);
        EXPECT_EQ(filter.word_start_in(c.name), c.name_match);
    }
}

// The letters come one per run of equal first letters, in the order the entries are given, folded
// to upper case. So "anna" then "Alex" make a single A.
TEST(ContactFilterTest, RulerLettersAreOnePerRunOfFirstLetters) {
    struct Case {
        std::vector<PhoneEntry> entries;
        const char16_t* letters;
    };
    const Case cases[] = {
        {{entry(u"anna", u"1"), entry(u"Alex", u"2"), entry(u"Boris", u"3")}, u"AB"},
        // A marked entry sorts first, so its letter comes first.
        {{entry(u"Zoe", u"9", true), entry(u"Anna", u"1"), entry(u"Alex", u"2"), entry(u"Boris", u"3")}, u"ZAB"},
        // No name: the number's first character.
        {{entry(u"", u"+7 916"), entry(u"Ян", u"5")}, u"+Я"},
    };
    for (const Case& c : cases) {
        // Every index is listed, so every entry counts as visible.
        std::vector<int> all;
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            all.push_back(static_cast<int>(i));
        EXPECT_EQ(ContactFilter::ruler_letters(c.entries, all), c.letters);
    }
    // Only the visible entries count.
    std::vector<PhoneEntry> entries{entry(u"Anna", u"1"), entry(u"Boris", u"2"), entry(u"Anton", u"3")};
    // Indices 0 and 2 are Anna and Anton and Boris at 1 is left out, so the one run gives "A".
    EXPECT_EQ(ContactFilter::ruler_letters(entries, {0, 2}), u"A");
}

// typed_entry keeps text holding any digit as a number, even one dialable() rejects. Its key is
// the last seven digits: "+7 916-555 12 34" gives digits 79165551234 and key "5551234". With fewer
// digits all of them are kept, as "+7 916 a" gives "7916". Typed entries are tied to no contact
// (-1) and are never marked.
TEST(ContactFilterTest, ATypedTextIsANumberOrAName) {
    struct Case {
        const char16_t* typed;
        bool dialable;
        const char16_t* name;
        const char16_t* number;
        const char16_t* key;
    };
    const Case cases[] = {
        {u"+7 916-555 12 34", true, u"", u"+7 916-555 12 34", u"5551234"},
        {u"112", true, u"", u"112", u"112"},
        {u"+7 916 a", false, u"", u"+7 916 a", u"7916"},
        {u"Office", false, u"Office", u"", u"Office"},  // no digit: a name and its own key
        {u"", false, u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16_to_utf8(c.typed));
        EXPECT_EQ(ContactFilter::dialable(c.typed), c.dialable);
        PhoneEntry typed = ContactFilter::typed_entry(c.typed);
        EXPECT_EQ(typed.name, c.name);
        EXPECT_EQ(typed.number, c.number);
        EXPECT_EQ(typed.key, c.key);
        EXPECT_EQ(typed.contact, -1);
        EXPECT_FALSE(typed.marked);
    }
}

// Name and number are joined by one blank, unless one contains the other; then only the longer is
// shown. For example, "12" lies inside "1234", so the result is "1234".
TEST(ContactFilterTest, DetailsAreNameAndNumberUnlessOneHoldsTheOther) {
    struct Case {
        const char16_t* name;
        const char16_t* number;
        const char16_t* details;
    };
    const Case cases[] = {
        {u"Zoe Clark", u"+44 20 7946 0018", u"Zoe Clark +44 20 7946 0018"},
        {u"+44 20 7946 0018", u"+44 20 7946 0018", u"+44 20 7946 0018"},
        {u"", u"112", u"112"},
        {u"Office", u"", u"Office"},
        {u"Call 112 now", u"112", u"Call 112 now"},  // the name holds the number: the longer one
        {u"1234", u"5678", u"1234 5678"},
        {u"12", u"1234", u"1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContactFilter::details(c.name, c.number), c.details);
}

// A slash between pieces keeps empty pieces, but a final slash adds none: "one//" gives "one" and
// "". join takes the first three pieces and puts a slash between them: "a", "" and "b/c" give
// "a//b/c". A slash already inside a piece is kept as it is.
TEST(TemplateListTest, SplittingAtSlashesKeepsEmptyPiecesButNoTrailingOne) {
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> pieces;
    };
    const Case cases[] = {
        {u"", {}},
        {u"one", {u"one"}},
        {u"one/two/three", {u"one", u"two", u"three"}},
        {u"one//two", {u"one", u"", u"two"}},
        {u"/one", {u"", u"one"}},
        {u"one/", {u"one"}},
        {u"one//", {u"one", u""}},
        {u"/", {u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16_to_utf8(c.text));
        EXPECT_EQ(TemplateList::split(c.text), c.pieces);
    }
    EXPECT_EQ(TemplateList::join({u"a", u"", u"b/c", u"d"}, 3), u"a//b/c");
}

}  // namespace
}  // namespace parlex

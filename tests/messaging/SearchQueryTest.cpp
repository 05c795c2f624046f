/*
 * Checks that SearchQuery turns typed text into an index expression of double-quoted words, each
 * followed by *. It also yields lowercase terms, which are split at punctuation.
 */
#include <gtest/gtest.h>

#include "messaging/store/SearchQuery.h"
#include "platform/Unicode.h"

namespace parlex::testing {
namespace {

// What the user types reaches the index only as quoted prefix words.
TEST(SearchQueryTest, TypedTextBecomesQuotedPrefixWords) {
    struct Case {
        std::u16string typed;
        std::u16string expression;
        std::vector<std::u16string> terms;
    };
    // Quotes inside a word are doubled. Accents are removed in both outputs, but only the terms
    // are lowercased. Operators such as OR and * stay literal inside the quotes. Input with no
    // letters yields an empty expression and no terms.
    const Case cases[] = {
        {u"hello", u"\"hello\"*", {u"hello"}},
        {u"  Ещё\tCafé ", u"\"Еще\"* \"Cafe\"*", {u"еще", u"cafe"}},
        {u"say \"hi\"", u"\"say\"* \"\"\"hi\"\"\"*", {u"say", u"hi"}},
        {u"a* OR b", u"\"a*\"* \"OR\"* \"b\"*", {u"a", u"or", u"b"}},
        {u"x-ray", u"\"x-ray\"*", {u"x", u"ray"}},
        {u"* \" ()", u"", {}},
        {u"", u"", {}},
    };
    for (auto& c : cases) {
        SearchQuery query(c.typed);
        EXPECT_EQ(query.expression(), c.expression) << platform::utf16_to_utf8(c.typed);
        EXPECT_EQ(query.terms(), c.terms) << platform::utf16_to_utf8(c.typed);
        EXPECT_EQ(query.empty(), c.expression.empty());
    }
}

}  // namespace
}  // namespace parlex::testing

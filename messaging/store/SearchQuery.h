#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parlex {

// What the user typed into a search box, as a query of the message
// index: every word a prefix that must match, in any order. The words go
// to the index quoted, so that quotes, stars, brackets and the words AND,
// OR, NOT and NEAR are text the user searches for, never query syntax.
class SearchQuery {
public:
    explicit SearchQuery(std::u16string_view typed);

    // No word to search for (nothing typed, or only blanks).
    bool empty() const { return m_expression.empty(); }
    // The full-text expression: "word"* "word"* ...
    const std::u16string& expression() const { return m_expression; }
    // The words as the index matches them (without marks, lower case), to
    // find them again in a message's text.
    const std::vector<std::u16string>& terms() const { return m_terms; }

    // A word of text as the index matches it.
    static std::u16string folded(std::u16string_view word);
    // Whether the character belongs to a word (a letter, a digit or a
    // mark), as the index splits texts into words.
    static bool word_character(char32_t c);

private:
    std::u16string m_expression;
    std::vector<std::u16string> m_terms;
};

}  // namespace parlex

#include "messaging/store/SearchQuery.h"

#include <unicode/uchar.h>

#include "platform/Unicode.h"

namespace parlex {

bool SearchQuery::word_character(char32_t c) {
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    auto type = u_charType(static_cast<UChar32>(c));
    // The index's tokenizer keeps letters, digits, marks and private-use
    // characters together and splits at everything else.
    switch (type) {
    case U_UPPERCASE_LETTER: case U_LOWERCASE_LETTER: case U_TITLECASE_LETTER: case U_MODIFIER_LETTER:
    case U_OTHER_LETTER: case U_DECIMAL_DIGIT_NUMBER: case U_LETTER_NUMBER: case U_OTHER_NUMBER:
    case U_NON_SPACING_MARK: case U_ENCLOSING_MARK: case U_COMBINING_SPACING_MARK: case U_PRIVATE_USE_CHAR:
        return true;
    default:
        return false;
    }
}

std::u16string SearchQuery::folded(std::u16string_view word) {
    return platform::to_lower(platform::without_marks(word));
}

SearchQuery::SearchQuery(std::u16string_view typed) {
    std::u16string word;
    auto end_word = [&] {
        if (word.empty())
            return;
        std::u16string bare = platform::without_marks(word);
        // The pieces the index splits the word into, for finding them again.
        std::u16string piece;
        bool any = false;
        for (std::size_t i = 0; i <= bare.size();) {
            auto c = i < bare.size() ? platform::code_point_at(bare, i) : platform::CodePoint{u' ', 1};
            if (word_character(c.value)) {
                piece.append(bare, i, c.units);
            } else if (!piece.empty()) {
                m_terms.push_back(platform::to_lower(piece));
                piece.clear();
                any = true;
            }
            i += c.units;
        }
        // A word of only stars, quotes and such matches nothing the index
        // holds; left out, it does not make the whole query match nothing.
        if (any) {
            if (!m_expression.empty())
                m_expression += u' ';
            m_expression += u'"';
            for (char16_t c : bare) {
                if (c == u'"')
                    m_expression += u'"';
                m_expression += c;
            }
            m_expression += u"\"*";
        }
        word.clear();
    };
    for (char16_t c : typed) {
        if (platform::is_white_space(c))
            end_word();
        else
            word.push_back(c);
    }
    end_word();
}

}  // namespace parlex

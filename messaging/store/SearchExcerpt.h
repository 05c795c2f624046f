#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace parlex {

class SearchQuery;

// One line of a message's text around the first word a search matched,
// with every matched word in it marked, ready for a result row to draw.
struct SearchExcerpt {
    struct Range {
        std::size_t start = 0;   // in UTF-16 code units of text
        std::size_t length = 0;
    };
    std::u16string text;         // line ends shown as blanks; "…" where cut
    std::vector<Range> matches;  // the matched words, in order

    // At most about `width` characters of the message, starting a little
    // before its first match.
    static SearchExcerpt of(std::u16string_view message, const SearchQuery& query, std::size_t width = 64);
    // Every word of the whole message that a term of the query begins, in
    // text order: the places a message's own text marks as matched.
    static std::vector<Range> matched_words(std::u16string_view message, const SearchQuery& query);
};

}  // namespace parlex

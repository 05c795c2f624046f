/*
 * Finds the words of a message that a query's terms begin, and cuts a display line around the
 * first of them. matched_words splits the text with SearchQuery's own word rule and folding, so
 * the marks agree with what the index matched. of then copies a window of the text and moves each
 * match into the window's coordinates, counting the leading ellipsis.
 */
#include "messaging/store/SearchExcerpt.h"

#include <algorithm>

#include "messaging/store/SearchQuery.h"
#include "platform/Unicode.h"

namespace parlex {

namespace {

// How much of the text before the first match the excerpt shows.
constexpr std::size_t lead = 16;

}  // namespace

std::vector<SearchExcerpt::Range> SearchExcerpt::matched_words(std::u16string_view message, const SearchQuery& query) {
    std::vector<SearchExcerpt::Range> found;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= message.size();) {
        // A blank past the end closes the last word, so a match at the very end is not lost.
        auto c = i < message.size() ? platform::code_point_at(message, i) : platform::CodePoint{u' ', 1};
        if (!SearchQuery::word_character(c.value)) {
            if (i > start) {
                std::u16string word = SearchQuery::folded(message.substr(start, i - start));
                bool match = std::any_of(query.terms().begin(), query.terms().end(),
                                         [&](const std::u16string& term) { return word.starts_with(term); });
                if (match)
                    found.push_back({start, i - start});
            }
            // The next word starts after this separator's units, which is two for a pair.
            start = i + c.units;
        }
        i += c.units;
    }
    return found;
}

SearchExcerpt SearchExcerpt::of(std::u16string_view message, const SearchQuery& query, std::size_t width) {
    auto words = matched_words(message, query);
    // The first match at 40 gives from 24, and a first match at 10 gives 0. When no word matches,
    // the line starts at 0.
    std::size_t from = words.empty() || words.front().start <= lead ? 0 : words.front().start - lead;
    // Never start or end inside a surrogate pair.
    if (from > 0 && from < message.size() && message[from] >= 0xDC00 && message[from] <= 0xDFFF)
        --from;
    std::size_t to = std::min(message.size(), from + width);
    // Stepping back when to falls on a low surrogate keeps a pair's high unit from being left
    // alone at the end.
    if (to < message.size() && to > from && message[to] >= 0xDC00 && message[to] <= 0xDFFF)
        --to;
    SearchExcerpt excerpt;
    std::size_t shift = 0;
    if (from > 0) {
        excerpt.text.push_back(u'…');
        shift = 1;
    }
    for (std::size_t i = from; i < to; ++i) {
        char16_t c = message[i];
        excerpt.text.push_back(c == u'\n' || c == u'\r' || c == u'\t' ? u' ' : c);
    }
    if (to < message.size())
        excerpt.text.push_back(u'…');
    for (auto& word : words) {
        if (word.start < from || word.start >= to)
            continue;
        // A match that runs past the cut is clipped. With from 24, the ellipsis makes the shift 1,
        // so a match at 40 lands at 17.
        std::size_t length = std::min(word.length, to - word.start);
        excerpt.matches.push_back({word.start - from + shift, length});
    }
    return excerpt;
}

}  // namespace parlex

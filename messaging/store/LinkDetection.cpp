#include "messaging/store/LinkDetection.h"

#include "messaging/store/SmsRecord.h"
#include "runtime/LinkActions.h"

namespace parlex {

namespace {

// Characters that end a web link that began with a scheme or "www.".
constexpr std::u16string_view link_end_set = u" ,;()<>[]{}\n\t";
// Characters that part words: they start a web link found by its ending
// and close a number.
constexpr std::u16string_view separator_set = u" .,?!;:-+()<>[]{}\"'\\/\n\t";
constexpr std::u16string_view web_endings[] = {u".com", u".net", u".org"};
// Beginnings that make the rest of a word a web link. "https://" is one of
// them: without it, a secure link would be found from its "www." on and
// opened without its scheme, that is over plain http.
constexpr std::u16string_view web_beginnings[] = {u"http://", u"https://", u"www."};

bool in_set(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool stands_at(std::u16string_view text, std::size_t i, std::u16string_view marker) {
    return i + marker.size() <= text.size() && text.substr(i, marker.size()) == marker;
}

bool web_beginning_at(std::u16string_view text, std::size_t i) {
    for (auto beginning : web_beginnings)
        if (stands_at(text, i, beginning))
            return true;
    return false;
}

bool web_ending_at(std::u16string_view text, std::size_t i) {
    for (auto ending : web_endings)
        if (stands_at(text, i, ending))
            return true;
    return false;
}

std::size_t digit_count(std::u16string_view text) {
    std::size_t digits = 0;
    for (char16_t c : text)
        digits += is_digit(c) ? 1 : 0;
    return digits;
}

}  // namespace

std::vector<std::u16string> find_links(std::u16string_view text) {
    std::vector<std::u16string> links;
    const std::size_t n = text.size();
    std::size_t web_start = 0;
    bool in_web_link = false;
    std::size_t number_start = 0;
    bool at_boundary = true;
    // One step past the end, where a line feed is assumed so that a link
    // running to the end of the text is closed.
    for (std::size_t i = 0; i <= n; ++i) {
        const char16_t c = i < n ? text[i] : u'\n';
        const bool separator = in_set(link_end_set, c) || in_set(separator_set, c);

        if (!in_web_link) {
            if (web_ending_at(text, i)) {
                if (i + 4 == n || in_set(separator_set, text[i + 4])) {
                    links.emplace_back(text.substr(web_start, i + 4 - web_start));
                    web_start = i + 1;
                    number_start = i + 1;
                }
            } else if (web_beginning_at(text, i)) {
                in_web_link = true;
                web_start = i;
            } else if (separator) {
                web_start = i + 1;
            }
        } else if (in_set(link_end_set, c)) {
            links.emplace_back(text.substr(web_start, i - web_start));
            web_start = i + 1;
            in_web_link = false;
            number_start = i + 1;
        }

        if (i < number_start) {
            at_boundary = true;  // a link ended just here
            continue;
        }
        bool counts = is_digit(c) || c == u'(' || (c == u')' && i > number_start);
        if (!counts && i + 1 < n) {
            const char16_t next = text[i + 1];
            if (c == u'+' && i == number_start)
                counts = next != u'+' && next != u'-';
            else if ((c == u' ' || c == u'-') && i > number_start)
                counts = is_digit(next) || next == u'(' || next == u')';
        }
        if (at_boundary) {
            if (counts)
                continue;  // the number grows
            if (separator) {
                auto candidate = text.substr(number_start, i - number_start);
                if (digit_count(candidate) > 2) {
                    links.emplace_back(candidate);
                    in_web_link = false;
                    web_start = i + 1;
                }
            }
            at_boundary = false;
            number_start = i + 1;
        } else if (separator) {
            at_boundary = true;
            number_start = counts ? i : i + 1;
        } else {
            number_start = i + 1;
        }
    }
    return links;
}

void detect_links(SmsRecord& message) {
    auto links = find_links(message.text());
    message.edit().links = std::move(links);
}

bool is_web_link(std::u16string_view link) {
    for (auto beginning : web_beginnings)
        if (link.starts_with(beginning))
            return true;
    for (auto ending : web_endings)
        if (link.ends_with(ending))
            return true;
    return false;
}

std::vector<std::u16string> link_commands(const std::vector<std::u16string>& links) {
    std::vector<std::u16string> commands;
    for (auto& link : links)
        commands.push_back(std::u16string(is_web_link(link) ? visit_command : call_command) + link);
    return commands;
}

}  // namespace parlex

#include "messaging/store/LinkDetection.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "messaging/store/SmsRecord.h"
#include "runtime/LinkActions.h"

namespace parlex {

namespace {

// Characters that end a web link.
constexpr std::u16string_view link_end_set = u" ,;()<>[]{}\n\t";
// Characters that part words: they close a number.
constexpr std::u16string_view separator_set = u" .,?!;:-+()<>[]{}\"'\\/\n\t";
// Punctuation that closes a sentence rather than a link: never the last
// character of one.
constexpr std::u16string_view trailing_punctuation = u".,!?:;'\"";
// A host with one of these labels is a web address.
constexpr std::u16string_view web_labels[] = {u"com", u"net", u"org"};
// Beginnings that make the rest of a word a web link. The schemes match in
// any letter case, as addresses are written; "www." as written.
constexpr std::u16string_view web_schemes[] = {u"http://", u"https://"};
constexpr std::u16string_view www = u"www.";

bool in_set(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool is_ascii_alnum(char32_t c) { return is_digit(static_cast<char16_t>(c)) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t ascii_lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool stands_at_ignoring_case(std::u16string_view text, std::size_t i, std::u16string_view marker) {
    if (i + marker.size() > text.size())
        return false;
    for (std::size_t k = 0; k < marker.size(); ++k)
        if (ascii_lower(text[i + k]) != marker[k])
            return false;
    return true;
}

char32_t code_point_at(std::u16string_view text, std::size_t at) {
    const auto length = static_cast<std::int32_t>(text.size());
    const auto i = static_cast<std::int32_t>(at);
    char32_t c;
    U16_GET(text.data(), 0, i, length, c);
    return c;
}

char32_t code_point_before(std::u16string_view text, std::size_t at) {
    auto i = static_cast<std::int32_t>(at);
    char32_t c;
    U16_PREV(text.data(), 0, i, c);
    return c;
}

// Where any link ends: white space of any script (no-break and ideographic
// spaces, line and paragraph separators, next line) and format characters
// (direction marks and overrides, joiners), which a reader cannot see, so
// the address opened never holds more than the address shown.
bool ends_any_link(char32_t c) {
    return c < 0x20 || c == 0x7F || (c < 0x80 && in_set(link_end_set, static_cast<char16_t>(c))) ||
           u_isUWhiteSpace(static_cast<UChar32>(c)) || u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR;
}

// A character of a host name: letters and digits of any script, the hyphen,
// the underscore and the dots between labels.
bool in_host(char32_t c) {
    if (c < 0x80)
        return is_ascii_alnum(c) || c == u'-' || c == u'_' || c == u'.';
    return u_isalnum(static_cast<UChar32>(c)) || u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK;
}

// The first position at or after i where a link must end.
std::size_t link_end_from(std::u16string_view text, std::size_t i) {
    while (i < text.size()) {
        char32_t c = code_point_at(text, i);
        if (ends_any_link(c))
            break;
        i += U16_LENGTH(c);
    }
    return i;
}

// The end of a link that runs from start to end, less the punctuation that
// closes the sentence around it.
std::size_t without_trailing_punctuation(std::u16string_view text, std::size_t start, std::size_t end) {
    while (end > start && in_set(trailing_punctuation, text[end - 1]))
        --end;
    return end;
}

bool host_has_web_label(std::u16string_view host) {
    // The first label is the name itself ("com.example" is no address).
    std::size_t dot = host.find(u'.');
    while (dot != std::u16string_view::npos) {
        std::size_t next = host.find(u'.', dot + 1);
        std::u16string_view label = host.substr(dot + 1, next == std::u16string_view::npos ? host.npos : next - dot - 1);
        for (auto web : web_labels)
            if (label == web)
                return true;
        dot = next;
    }
    return false;
}

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;  // one past the last character
};

// A link that begins with a scheme or "www." at i, which starts a word.
bool link_by_beginning(std::u16string_view text, std::size_t i, Span& span) {
    std::size_t marker = 0;
    for (auto scheme : web_schemes)
        if (stands_at_ignoring_case(text, i, scheme))
            marker = scheme.size();
    if (marker == 0 && text.substr(i).starts_with(www))
        marker = www.size();
    if (marker == 0)
        return false;
    span = {i, without_trailing_punctuation(text, i, link_end_from(text, i + marker))};
    if (span.end < i + marker)
        span.end = i + marker;
    return true;
}

// A link found by a web label in its host (".com", ".net", ".org") at i:
// the whole host with every label, then its port, path, query and fragment.
bool link_by_label(std::u16string_view text, std::size_t i, Span& span) {
    bool label_here = false;
    for (auto web : web_labels)
        label_here = label_here || (text[i] == u'.' && text.substr(i + 1).starts_with(web));
    if (!label_here)
        return false;
    std::size_t start = i;
    while (start > 0 && in_host(code_point_before(text, start)))
        start -= U16_LENGTH(code_point_before(text, start));
    std::size_t end = i + 1;
    while (end < text.size() && in_host(code_point_at(text, end)))
        end += U16_LENGTH(code_point_at(text, end));
    while (end > i && (text[end - 1] == u'.' || text[end - 1] == u'-'))
        --end;
    while (start < i && (text[start] == u'.' || text[start] == u'-'))
        ++start;
    if (start == i || !host_has_web_label(text.substr(start, end - start)))
        return false;
    if (end < text.size() && in_set(u":/?#", text[end]))
        end = without_trailing_punctuation(text, start, link_end_from(text, end));
    span = {start, end};
    return true;
}

// Every web link of the text, in text order, none inside another.
std::vector<Span> find_web_links(std::u16string_view text) {
    std::vector<Span> spans;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool word_start = i == 0 || !is_ascii_alnum(code_point_before(text, i));
        Span span;
        if ((word_start && link_by_beginning(text, i, span)) || link_by_label(text, i, span)) {
            spans.push_back(span);
            i = span.end;
        } else {
            ++i;
        }
    }
    return spans;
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
    const std::vector<Span> web = find_web_links(text);
    std::size_t next_web = 0;
    const std::size_t n = text.size();
    std::size_t number_start = 0;
    bool at_boundary = true;
    // One step past the end, where a line feed is assumed so that a number
    // running to the end of the text is closed.
    for (std::size_t i = 0; i <= n; ++i) {
        const char16_t c = i < n ? text[i] : u'\n';
        const bool separator = in_set(link_end_set, c) || in_set(separator_set, c);

        // Inside a web link no number is looked for; where it ends the
        // character that ended it is passed over, as a number's is.
        if (next_web < web.size() && i >= web[next_web].start) {
            const Span& span = web[next_web];
            if (i < span.end)
                continue;
            links.emplace_back(text.substr(span.start, span.end - span.start));
            ++next_web;
            at_boundary = true;
            number_start = i + 1;
            // A link may begin right where the last one ended.
            if (next_web < web.size() && web[next_web].start == i)
                --i;
            continue;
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
                if (digit_count(candidate) > 2)
                    links.emplace_back(candidate);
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
    for (auto scheme : web_schemes)
        if (stands_at_ignoring_case(link, 0, scheme))
            return true;
    if (link.starts_with(www))
        return true;
    // A link found by its host: a web label ends the host or a label of it.
    std::size_t host_end = link.find_first_of(u":/?#");
    std::u16string_view host = link.substr(0, host_end);
    if (host.starts_with(u"."))
        host = host.substr(1);  // ".net" alone is the label itself
    for (auto web : web_labels)
        if (host == web)
            return true;
    return host_has_web_label(host);
}

std::vector<std::u16string> link_commands(const std::vector<std::u16string>& links) {
    std::vector<std::u16string> commands;
    for (auto& link : links)
        commands.push_back(std::u16string(is_web_link(link) ? visit_command : call_command) + link);
    return commands;
}

}  // namespace parlex

/*
 * Converts between UTF-8 and UTF-16 by hand and leaves case mapping, mark stripping, character
 * properties and date formatting to ICU. decode_one is the one UTF-8 decoder: utf8_to_utf16 gives
 * up at its first failure, while widen_utf8 writes U+FFFD and steps one byte on. case_map and the
 * normalizing helper in without_marks each retry once with the size ICU asks for, and fall back to
 * the input text on failure. format_date and format_time share format_with, which keeps a cached
 * formatter per style and a calendar for each thread.
 */
#include "platform/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/udat.h>
#include <unicode/ucal.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

namespace parlex::platform {

namespace {

// Code points above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D
// then 0xDE00. Callers pass only values that decode_one accepted.
void append_code_point(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns the code point and advances i,
// or returns nullopt (leaving i on the bad byte).
std::optional<char32_t> decode_one(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length;
    char32_t c;
    char32_t minimum;
    // The lead byte's high bits give the length and its low bits the first payload bits; 0xC3
    // starts a 2-byte form carrying 0x03.
    if ((lead & 0xE0) == 0xC0) {
        length = 2; c = lead & 0x1F; minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3; c = lead & 0x0F; minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4; c = lead & 0x07; minimum = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF), or 0xF8 and above, cannot lead a sequence.
        return std::nullopt;
    }
    // Truncation is checked before any continuation byte is read, so text is not indexed past its
    // end.
    if (i + static_cast<std::size_t>(length) > text.size())
        return std::nullopt;
    for (int k = 1; k < length; ++k) {
        unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, under the 2-byte minimum of 0x80), values past
    // U+10FFFF such as leads F5 to F7 produce, and encoded surrogates.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    i += static_cast<std::size_t>(length);
    return c;
}

std::u16string case_map(std::u16string_view text, bool upper) {
    if (text.empty())
        return {};
    // Starts with some room to spare, since case mapping can lengthen text.
    std::u16string out(text.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        auto source = reinterpret_cast<const UChar*>(text.data());
        auto target = reinterpret_cast<UChar*>(out.data());
        int32_t length = upper ? u_strToUpper(target, static_cast<int32_t>(out.size()), source,
                                              static_cast<int32_t>(text.size()), nullptr, &status)
                               : u_strToLower(target, static_cast<int32_t>(out.size()), source,
                                              static_cast<int32_t>(text.size()), nullptr, &status);
        // On overflow ICU reports the length it needs; the retry gets that plus one for the
        // terminator.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length) + 1, u'\0');
            continue;
        }
        if (U_FAILURE(status))
            return std::u16string(text);
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    // Reached only when the enlarged buffer still overflows; the text comes back unmapped.
    return std::u16string(text);
}

// Opening an ICU formatter costs far more than formatting with it, and
// message lists format thousands of dates: each thread keeps one formatter
// per style and one calendar.
struct Formatters {
    // Indexed [time][detailed], so there are at most four formatters, each opened on first use.
    UDateFormat* formats[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    UCalendar* calendar = nullptr;

    ~Formatters() {
        for (auto& row : formats)
            for (UDateFormat* format : row)
                if (format)
                    udat_close(format);
        if (calendar)
            ucal_close(calendar);
    }
};

std::u16string format_with(const CalendarFields& fields, bool time, bool detailed) {
    thread_local Formatters formatters;
    // The fields are already local time: format them in UTC so that ICU
    // does not shift them again.
    static const UChar utc[] = {'U', 'T', 'C', 0};
    UErrorCode status = U_ZERO_ERROR;
    // A reference into the cache, so a formatter opened below is kept for the next call.
    UDateFormat*& format = formatters.formats[time ? 1 : 0][detailed ? 1 : 0];
    if (!format) {
        // A time call asks for a time without a date, short or medium; a date call asks for a date
        // without a time, short or long.
        UDateFormatStyle time_style = time ? (detailed ? UDAT_MEDIUM : UDAT_SHORT) : UDAT_NONE;
        UDateFormatStyle date_style = time ? UDAT_NONE : (detailed ? UDAT_LONG : UDAT_SHORT);
        format = udat_open(time_style, date_style, nullptr, utc, 3, nullptr, 0, &status);
        // On failure the slot goes back to null so a later call tries again, and this call yields
        // an empty string.
        if (U_FAILURE(status)) {
            format = nullptr;
            return {};
        }
    }
    if (!formatters.calendar) {
        formatters.calendar = ucal_open(utc, 3, nullptr, UCAL_GREGORIAN, &status);
        if (U_FAILURE(status)) {
            formatters.calendar = nullptr;
            return {};
        }
    }
    // ICU months count from 0, hence month - 1, and clearing first drops fields left from the
    // previous call. A failure while setting the calendar stays in status, ICU calls after it do
    // nothing, and the check below returns empty.
    ucal_clear(formatters.calendar);
    ucal_setDateTime(formatters.calendar, fields.year, fields.month - 1, fields.day, fields.hour, fields.minute,
                     fields.second, &status);
    UDate when = ucal_getMillis(formatters.calendar, &status);
    UChar buffer[128];
    int32_t length = udat_format(format, when, buffer, 128, nullptr, &status);
    if (U_FAILURE(status) || length < 0)
        return {};
    // The clamp keeps the copy inside the 128-unit buffer.
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(std::min(length, 127)));
}

}  // namespace

std::optional<std::u16string> utf8_to_utf16(std::string_view text) {
    std::u16string out;
    // No UTF-8 sequence yields more UTF-16 units than it has bytes, so this is enough.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = decode_one(text, i);
        if (!c)
            return std::nullopt;
        append_code_point(out, *c);
    }
    return out;
}

// Each byte that does not start a valid sequence becomes one U+FFFD and is skipped: a trailing E2
// 82 gives two of them.
std::u16string widen_utf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (auto c = decode_one(text, i)) {
            append_code_point(out, *c);
        } else {
            out.push_back(u'\uFFFD');
            ++i;
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string to_lower(std::u16string_view text) { return case_map(text, false); }
std::u16string to_upper(std::u16string_view text) { return case_map(text, true); }

bool is_white_space(char16_t c) { return u_isspace(c); }

std::u16string without_marks(std::u16string_view text) {
    // Pure-ASCII text has no marks to strip and is returned without touching ICU.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
        return std::u16string(text);
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* decompose = unorm2_getNFDInstance(&status);
    const UNormalizer2* compose = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return std::u16string(text);
    auto normalized = [&](const UNormalizer2* form, std::u16string_view in) {
        // Sized for decomposition growing the text; on overflow the retry uses the length ICU
        // reported.
        std::u16string out(in.size() * 2 + 8, u'\0');
        UErrorCode error = U_ZERO_ERROR;
        int32_t length = unorm2_normalize(form, reinterpret_cast<const UChar*>(in.data()),
                                          static_cast<int32_t>(in.size()), reinterpret_cast<UChar*>(out.data()),
                                          static_cast<int32_t>(out.size()), &error);
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(length));
            error = U_ZERO_ERROR;
            length = unorm2_normalize(form, reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()),
                                      reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &error);
        }
        out.resize(U_SUCCESS(error) ? static_cast<std::size_t>(length) : 0);
        return U_SUCCESS(error) ? out : std::u16string(in);
    };
    std::u16string parts = normalized(decompose, text);
    std::u16string bare;
    bare.reserve(parts.size());
    // Walks whole code points, so a mark outside the BMP is tested as one value. Everything but a
    // nonspacing mark is kept: decomposed é, e plus U+0301, keeps only e.
    for (std::size_t i = 0; i < parts.size();) {
        CodePoint c = code_point_at(parts, i);
        if (u_charType(static_cast<UChar32>(c.value)) != U_NON_SPACING_MARK)
            bare.append(parts, i, c.units);
        i += c.units;
    }
    // Recomposes what remains, so the result is in composed form.
    return normalized(compose, bare);
}

bool is_emoji(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI); }

bool shows_as_emoji(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION); }
bool is_digit(char16_t c) { return u_isdigit(c); }

std::u16string format_date(const CalendarFields& fields, DateStyle style) {
    return format_with(fields, false, style == DateStyle::Long);
}

std::u16string format_time(const CalendarFields& fields, TimeStyle style) {
    return format_with(fields, true, style == TimeStyle::WithSeconds);
}

std::string default_language_code() {
    std::string locale = uloc_getDefault();
    // Keeps the part before the first separator: en_US gives en, and a locale with no separator
    // comes back whole.
    return locale.substr(0, locale.find_first_of("_-@."));
}

}  // namespace parlex::platform

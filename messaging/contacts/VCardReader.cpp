#include "messaging/contacts/VCardReader.h"

#include <algorithm>
#include <optional>

#include <unicode/ucnv.h>

#include "platform/Expected.h"
#include "platform/Unicode.h"

namespace parlex {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}

// The physical lines of the file one at a time, as views into it, so that
// a file of many short lines costs no memory of its own.
class LineCursor {
public:
    explicit LineCursor(std::string_view bytes) : m_bytes(bytes) {}

    bool at_end() const { return m_at >= m_bytes.size(); }
    // The next line, without taking it; empty at the end.
    std::string_view peek() const { return line_at(m_at).first; }
    // Takes the next line; number() is then its number, from 1.
    std::string_view next() {
        auto [line, after] = line_at(m_at);
        m_at = after;
        ++m_number;
        return line;
    }
    int number() const { return m_number; }
    // The next line is the continuation of a folded one: it starts with a
    // space or a tab.
    bool continues() const {
        std::string_view line = peek();
        return !at_end() && !line.empty() && (line[0] == ' ' || line[0] == '\t');
    }

private:
    // The line starting at the offset without its line break, and the
    // offset of the line after it.
    std::pair<std::string_view, std::size_t> line_at(std::size_t from) const {
        if (from >= m_bytes.size())
            return {{}, m_bytes.size()};
        std::size_t end = m_bytes.find('\n', from);
        std::size_t stop = end == std::string_view::npos ? m_bytes.size() : end;
        std::string_view line = m_bytes.substr(from, stop - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return {line, end == std::string_view::npos ? m_bytes.size() : end + 1};
    }

    std::string_view m_bytes;
    std::size_t m_at = 0;
    int m_number = 0;
};

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

struct Property {
    std::string name;                // upper case, group removed
    std::vector<std::string> types;  // upper case
    std::string encoding;            // upper case
    std::string charset;             // upper case
    std::string value_kind;          // VALUE= parameter, upper case
    std::string raw;                 // the value as written
};

// The position of the colon that ends the name and parameters: the first
// one outside double quotes.
std::size_t name_end(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return std::string::npos;
}

Property parse_property(const std::string& line, std::size_t colon) {
    Property p;
    std::string head = line.substr(0, colon);
    p.raw = line.substr(colon + 1);
    std::vector<std::string> parts;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == '"')
            quoted = !quoted;
        if (i == head.size() || (head[i] == ';' && !quoted)) {
            parts.push_back(head.substr(start, i - start));
            start = i + 1;
        }
    }
    std::string name = parts.front();
    if (auto dot = name.rfind('.'); dot != std::string::npos)
        name = name.substr(dot + 1);
    p.name = upper(name);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::string param = parts[i];
        std::size_t equals = param.find('=');
        std::string key = equals == std::string::npos ? "TYPE" : upper(param.substr(0, equals));
        std::string value = equals == std::string::npos ? param : param.substr(equals + 1);
        value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
        if (equals == std::string::npos && (upper(value) == "QUOTED-PRINTABLE" || upper(value) == "BASE64")) {
            p.encoding = upper(value);
            continue;
        }
        if (key == "ENCODING")
            p.encoding = upper(value);
        else if (key == "CHARSET")
            p.charset = upper(value);
        else if (key == "VALUE")
            p.value_kind = upper(value);
        else if (key == "TYPE") {
            std::size_t from = 0;
            while (from <= value.size()) {
                std::size_t comma = value.find(',', from);
                std::string type = value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                if (!type.empty())
                    p.types.push_back(upper(type));
                if (comma == std::string::npos)
                    break;
                from = comma + 1;
            }
        }
    }
    return p;
}

std::optional<std::string> decode_quoted_printable(const std::string& text) {
    std::string out;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out.push_back(text[i]);
            continue;
        }
        int high = i + 1 < text.size() ? hex(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hex(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

// Bytes in a named character set to UTF-16, through ICU; none when the set
// is unknown or the bytes are not valid in it.
std::optional<std::u16string> convert_charset(const std::string& bytes, const std::string& charset) {
    if (charset.empty() || charset == "UTF-8" || charset == "UTF8")
        return platform::utf8_to_utf16(bytes);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset.c_str(), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    int32_t length = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                   static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Splits a compound value on semicolons that are not escaped, and removes
// the escapes of 3.0 and 4.0 (\n, \N, \, \; and \\) from each part.
std::vector<std::u16string> split_and_unescape(const std::u16string& value) {
    std::vector<std::u16string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        char16_t c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            char16_t next = value[++i];
            parts.back().push_back(next == u'n' || next == u'N' ? u'\n' : next);
        } else if (c == u';') {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

bool has_type(const Property& p, const char* type) {
    return std::find(p.types.begin(), p.types.end(), type) != p.types.end();
}

void add_phone(ContactRecord& contact, const Property& p, std::u16string number) {
    if (number.rfind(u"tel:", 0) == 0)
        number = number.substr(4);
    if (number.empty() || has_type(p, "FAX") || has_type(p, "PAGER"))
        return;
    std::vector<std::int32_t> choices;
    if (has_type(p, "CELL") || has_type(p, "MOBILE") || has_type(p, "IPHONE"))
        choices = {contact_kind::mobile};
    else if (has_type(p, "CAR"))
        choices = {contact_kind::car_tel};
    else if (has_type(p, "WORK"))
        choices = {contact_kind::business_tel, contact_kind::business2_tel};
    else if (has_type(p, "HOME"))
        choices = {contact_kind::home_tel, contact_kind::home2_tel};
    else
        choices = {contact_kind::mobile, contact_kind::home_tel, contact_kind::home2_tel, contact_kind::business_tel};
    for (std::int32_t kind : choices) {
        if (!contact.field(kind)) {
            contact.set_field(kind, std::move(number));
            return;
        }
    }
}

void add_first_free(ContactRecord& contact, std::initializer_list<std::int32_t> kinds, std::u16string value) {
    for (std::int32_t kind : kinds) {
        if (!contact.field(kind)) {
            contact.set_field(kind, std::move(value));
            return;
        }
    }
}

// The card being read, with what completes it at its end.
struct OpenCard {
    ContactRecord record;
    std::u16string formatted_name;  // FN, the name of a card without N or ORG
    bool has_name = false;
    int line = 0;  // of its BEGIN

    ContactRecord finish() && {
        if (!has_name && record.company.empty() && !formatted_name.empty()) {
            std::size_t space = formatted_name.find(u' ');
            record.first_name = formatted_name.substr(0, space);
            if (space != std::u16string::npos)
                record.last_name = formatted_name.substr(space + 1);
        }
        return std::move(record);
    }
};

// The next logical line (folded lines joined), with number() at its first
// physical line; nothing at the end of the file. Blank lines are passed
// over without a copy: a file may hold millions of them.
std::optional<std::string> next_logical_line(LineCursor& lines, int& number) {
    while (!lines.at_end()) {
        std::string_view first = lines.next();
        number = lines.number();
        if (blank(first) && !lines.continues())
            continue;
        std::string line(first);
        while (lines.continues())
            line += lines.next().substr(1);
        if (!blank(line))
            return line;
    }
    return std::nullopt;
}

// A quoted-printable value ending in "=" goes on in the next line.
void continue_quoted_printable(Property& p, LineCursor& lines) {
    if (p.encoding != "QUOTED-PRINTABLE")
        return;
    while (!p.raw.empty() && p.raw.back() == '=' && !lines.at_end()) {
        p.raw.pop_back();
        p.raw += lines.next();
    }
}

// The value as text: its transfer encoding undone and its character set
// converted; the reason when it cannot be.
platform::Expected<std::u16string> value_text(const Property& p) {
    std::string bytes = p.raw;
    if (p.encoding == "QUOTED-PRINTABLE") {
        auto decoded = decode_quoted_printable(bytes);
        if (!decoded)
            return platform::Failure{"a broken quoted-printable escape"};
        bytes = std::move(*decoded);
    } else if (!p.encoding.empty() && p.encoding != "8BIT" && p.encoding != "7BIT") {
        return platform::Failure{"unknown encoding \"" + p.encoding + "\""};
    }
    auto text = convert_charset(bytes, p.charset);
    if (!text)
        return platform::Failure{p.charset.empty() || p.charset == "UTF-8" ? "text that is not valid UTF-8"
                                                                           : "text not valid in " + p.charset};
    // The contacts store and every screen end a text at a NUL, so a value
    // holding one would be cut short without a word.
    if (text->find(u'\0') != std::u16string::npos)
        return platform::Failure{"a NUL character in the value of \"" + p.name + "\""};
    return std::move(*text);
}

// Files one property of the card; properties the contacts do not hold are
// passed over.
void add_property(OpenCard& card, const Property& p, const std::vector<std::u16string>& parts) {
    ContactRecord& record = card.record;
    const std::u16string& value = parts.front();
    if (p.name == "N") {
        record.last_name = parts.size() > 0 ? parts[0] : u"";
        record.first_name = parts.size() > 1 ? parts[1] : u"";
        if (parts.size() > 2 && !parts[2].empty())
            record.set_field(contact_kind::middle_name, parts[2]);
        if (parts.size() > 4 && !parts[4].empty())
            record.set_field(contact_kind::suffix, parts[4]);
        card.has_name = !record.first_name.empty() || !record.last_name.empty();
    } else if (p.name == "FN") {
        card.formatted_name = value;
    } else if (p.name == "ORG") {
        record.company = value;
        if (parts.size() > 1 && !parts[1].empty())
            record.set_field(contact_kind::department, parts[1]);
    } else if (p.name == "TEL") {
        add_phone(record, p, value);
    } else if (p.name == "EMAIL") {
        add_first_free(record, {contact_kind::email1, contact_kind::email2, contact_kind::email3}, value);
    } else if (p.name == "URL") {
        add_first_free(record, {contact_kind::web_page}, value);
    } else if (p.name == "NICKNAME") {
        add_first_free(record, {contact_kind::nick_name}, value);
    } else if (p.name == "TITLE") {
        add_first_free(record, {contact_kind::job_title}, value);
    }
}

}  // namespace

bool VCardReader::fail(int line, const std::string& reason) {
    m_error = "line " + std::to_string(line) + ": " + reason;
    m_contacts.clear();
    return false;
}

bool VCardReader::read(std::string_view bytes) {
    m_contacts.clear();
    m_error.clear();
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        bytes.remove_prefix(3);
    LineCursor lines(bytes);
    std::optional<OpenCard> card;
    int number = 0;
    while (std::optional<std::string> line = next_logical_line(lines, number)) {
        std::size_t colon = name_end(*line);
        if (colon == std::string::npos)
            return fail(number, "no colon between the property name and its value");
        Property p = parse_property(*line, colon);
        continue_quoted_printable(p, lines);
        if (p.name == "BEGIN") {
            if (upper(p.raw) != "VCARD")
                return fail(number, "BEGIN of \"" + p.raw + "\" where a vCard was expected");
            if (card)
                return fail(number, "BEGIN:VCARD inside the vCard that began at line " + std::to_string(card->line));
            card.emplace().line = number;
            continue;
        }
        if (!card)
            return fail(number, "\"" + p.name + "\" outside a vCard");
        if (p.name == "END") {
            if (upper(p.raw) != "VCARD")
                return fail(number, "END of \"" + p.raw + "\" inside a vCard");
            m_contacts.push_back(std::move(*card).finish());
            card.reset();
            continue;
        }
        if (p.name == "VERSION") {
            if (p.raw != "2.1" && p.raw != "3.0" && p.raw != "4.0")
                return fail(number, "vCard version \"" + p.raw + "\" is not 2.1, 3.0 or 4.0");
            continue;
        }
        if (p.encoding == "BASE64" || p.encoding == "B")
            continue;  // pictures and sounds
        auto text = value_text(p);
        if (!text)
            return fail(number, text.error());
        add_property(*card, p, split_and_unescape(*text));
    }
    if (card)
        return fail(card->line, "the vCard that begins here has no END:VCARD");
    return true;
}

}  // namespace parlex

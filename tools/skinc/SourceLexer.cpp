/*
 * Turns skin source text into tokens, one per call to next(), which skips blanks and comments,
 * records where the token starts and then picks a reader by its first character: one-character
 * punctuation, read_number, read_string or a word scan. Every reader moves only through peek and
 * advance, so m_line and m_column stay in step with m_offset, and a line feed starts the next line
 * at column 1. Each failure is a SourceError carrying the file name and a position, and it stops
 * the caller. At the end of the text next() keeps returning an End token placed just past the last
 * character.
 */
#include "tools/skinc/SourceLexer.h"

#include <limits>

#include "platform/HexDigits.h"
#include "platform/Unicode.h"

namespace parlex::skinc {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// '#' may start a word, so a colour such as #ff8000 comes out as one Word token, which the parser
// then reads as a colour.
bool is_word_start(char c) { return is_letter(c) || c == '_' || c == '#'; }
bool is_word_part(char c) { return is_word_start(c) || is_digit(c) || c == '.' || c == '-'; }

// Values beyond any field of a skin file are kept just beyond 32 bits, so
// a range check still sees them as too large and nothing overflows.
constexpr std::int64_t number_ceiling = std::int64_t{1} << 40;

}  // namespace

std::string SourceError::text() const {
    // A line of zero or less gives the message with only the file name in front and no line or
    // column.
    if (where.line <= 0)
        return file + ": " + message;
    return file + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ": " + message;
}

// m_text is a string_view and owns nothing, so the caller's text must outlive the lexer.
SourceLexer::SourceLexer(std::string_view text, std::string file) : m_text(text), m_file(std::move(file)) {
    // Some editors start UTF-8 files with a byte-order mark; it is not text.
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
        m_offset = 3;
}

SourceError SourceLexer::error_at(SourcePosition where, std::string message) const {
    return SourceError{m_file, where, std::move(message)};
}

char SourceLexer::peek(std::size_t ahead) const {
    // Past the end peek gives '\0', which no character class accepts, so the scanning loops stop
    // at the end without bounds checks of their own.
    return m_offset + ahead < m_text.size() ? m_text[m_offset + ahead] : '\0';
}

void SourceLexer::advance() {
    // At the end this does nothing, so extra advances past the end are harmless.
    if (m_offset >= m_text.size())
        return;
    if (m_text[m_offset] == '\n') {
        ++m_line;
        m_column = 1;
    } else {
        // Columns count bytes, not characters, so a two-byte UTF-8 character moves the column on
        // by 2.
        ++m_column;
    }
    ++m_offset;
}

SourceResult<bool> SourceLexer::skip_blanks_and_comments() {
    while (m_offset < m_text.size()) {
        char c = peek();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            advance();
        } else if (c == '/' && peek(1) == '/') {
            // The line feed is left unread so that the blank branch consumes it and counts the new
            // line.
            while (m_offset < m_text.size() && peek() != '\n')
                advance();
        } else if (c == '/' && peek(1) == '*') {
            SourcePosition start = here();
            advance();
            advance();
            while (m_offset < m_text.size() && !(peek() == '*' && peek(1) == '/'))
                advance();
            if (m_offset >= m_text.size())
                return error_at(start, "comment is not closed with */");
            advance();
            advance();
        } else {
            break;
        }
    }
    return true;
}

SourceResult<Token> SourceLexer::next() {
    auto skipped = skip_blanks_and_comments();
    if (!skipped)
        return skipped.error();
    Token token;
    token.where = here();
    // At the end the token keeps its default kind End and takes the position just past the text.
    if (m_offset >= m_text.size())
        return token;
    char c = peek();
    switch (c) {
    case '=': token.kind = TokenKind::Equals; break;
    case ':': token.kind = TokenKind::Colon; break;
    case '{': token.kind = TokenKind::OpenBrace; break;
    case '}': token.kind = TokenKind::CloseBrace; break;
    case '(': token.kind = TokenKind::OpenParen; break;
    case ')': token.kind = TokenKind::CloseParen; break;
    default: break;
    }
    if (token.kind != TokenKind::End) {
        token.text = std::string(1, c);
        advance();
        return token;
    }
    // A sign counts only when a digit follows it directly, so "-5" is a number. A lone "-" or "+"
    // cannot start a word either, so it ends up as an unexpected character.
    if (is_digit(c) || ((c == '-' || c == '+') && is_digit(peek(1))))
        return read_number(std::move(token));
    if (c == '"')
        return read_string(std::move(token));
    if (is_word_start(c)) {
        token.kind = TokenKind::Word;
        while (is_word_part(peek())) {
            token.text.push_back(peek());
            advance();
        }
        return token;
    }
    // Bytes from 0x80 up belong to multi-byte UTF-8 sequences, which are allowed only inside
    // strings.
    if (static_cast<unsigned char>(c) >= 0x80)
        return error_at(token.where, "text outside quotes must be ASCII; put it in double quotes");
    return error_at(token.where, std::string("unexpected character '") + c + "'");
}

SourceResult<Token> SourceLexer::read_number(Token token) {
    token.kind = TokenKind::Number;
    bool negative = false;
    if (peek() == '-' || peek() == '+') {
        negative = peek() == '-';
        token.text.push_back(peek());
        advance();
    }
    int base = 10;
    // "0x" is looked for only after the optional sign, so "-0x10" reads as -16. The prefix is kept
    // in lower case in the token text.
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
        base = 16;
        token.text += "0x";
        advance();
        advance();
    }
    std::int64_t value = 0;
    int digits = 0;
    // Digits are gathered with the word-part class, so any letter, '.' or '-' attached to a number
    // has to be a digit in the base, otherwise the whole number is malformed instead of being
    // split into two tokens.
    while (is_word_part(peek())) {
        int digit = platform::hex_digit(peek());
        if (digit < 0 || digit >= base)
            return error_at(token.where, "malformed number");
        // The value is clamped before it can grow again. It never exceeds 2^40 going in, so
        // multiplying by 16 stays far inside 64 bits, and a 20-digit number simply settles at
        // 2^40.
        value = std::min(value * base + digit, number_ceiling);
        ++digits;
        token.text.push_back(peek());
        advance();
    }
    // The only way to get here with no digits is "0x" followed by nothing of the number.
    if (digits == 0)
        return error_at(token.where, "malformed number");
    token.number = negative ? -value : value;
    return token;
}

SourceResult<bool> SourceLexer::read_escape(Token& token) {
    // Errors are placed at the backslash itself.
    SourcePosition where = here();
    advance();  // the backslash
    char c = peek();
    char16_t unit = 0;
    switch (c) {
    case '"': unit = u'"'; break;
    case '\\': unit = u'\\'; break;
    case 'n': unit = u'\n'; break;
    case 'r': unit = u'\r'; break;
    case 't': unit = u'\t'; break;
    case 'u': {
        int value = 0;
        // peek(i) looks past the 'u' without moving, so a bad digit is reported before anything is
        // consumed.
        for (int i = 1; i <= 4; ++i) {
            int digit = platform::hex_digit(peek(i));
            if (digit < 0)
                return error_at(where, "\\u takes four hexadecimal digits");
            value = value * 16 + digit;
        }
        if (value == 0)
            return error_at(where, "a skin string cannot hold U+0000");
        // These four advances, plus the one after the switch, move past the 'u' and its four
        // digits.
        for (int i = 0; i < 4; ++i)
            advance();
        unit = static_cast<char16_t>(value);
        break;
    }
    default: return error_at(where, "unknown escape; use \\\" \\\\ \\n \\r \\t or \\uXXXX");
    }
    advance();
    token.string.push_back(unit);
    return true;
}

SourceResult<Token> SourceLexer::read_string(Token token) {
    token.kind = TokenKind::String;
    advance();  // the opening quote
    // Raw bytes are gathered between escapes and converted one run at a time. token.text receives
    // only these runs, so an escape adds its unit to token.string but nothing to token.text. For
    // example, "a\nb" gives string "a", line feed, "b" and text "ab".
    std::string run;  // UTF-8 since the last escape
    auto flush = [&]() -> bool {
        auto wide = platform::utf8_to_utf16(run);
        if (!wide)
            return false;
        token.string += *wide;
        token.text += run;
        run.clear();
        return true;
    };
    while (true) {
        char c = peek();
        // A string must close on the line where it opens. Running off the end and meeting a line
        // feed both report at the opening quote.
        if (m_offset >= m_text.size() || c == '\n')
            return error_at(token.where, "string is not closed on its line");
        if (c == '\0')
            return error_at(here(), "a skin string cannot hold U+0000");
        if (c == '"')
            break;
        if (c == '\\') {
            // The run is flushed before each escape so that the units stay in source order.
            // Invalid UTF-8 is reported at the opening quote.
            if (!flush())
                return error_at(token.where, "string is not valid UTF-8");
            auto escaped = read_escape(token);
            if (!escaped)
                return escaped.error();
            continue;
        }
        run.push_back(c);
        advance();
    }
    if (!flush())
        return error_at(token.where, "string is not valid UTF-8");
    advance();  // the closing quote
    return token;
}

}  // namespace parlex::skinc

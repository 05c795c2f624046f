#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/skinc/SkinSource.h"

namespace parlex::skinc {

enum class TokenKind { End, Word, Number, String, Equals, Colon, OpenBrace, CloseBrace, OpenParen, CloseParen };

struct Token {
    TokenKind kind = TokenKind::End;
    SourcePosition where;
    std::string text;        // a word as written; a string's UTF-8 bytes without escapes resolved
    std::u16string string;   // a string's value with its escapes resolved
    std::int64_t number = 0; // a number's value (out-of-range values are clamped beyond 32 bits)
};

// Cuts a skin source into tokens. Blanks, line ends, "// ..." and
// "/* ... */" separate tokens. Words are letters, digits and "_#.-" not
// starting with a digit or "-"; numbers are decimal with an optional sign,
// or "0x" hexadecimal; strings are double-quoted UTF-8 with the escapes
// \" \\ \n \r \t and \uXXXX.
class SourceLexer {
public:
    SourceLexer(std::string_view text, std::string file);

    // The next token, or the error that stops the source from being read.
    SourceResult<Token> next();

    SourceError error_at(SourcePosition where, std::string message) const;

private:
    char peek(std::size_t ahead = 0) const;
    void advance();
    SourcePosition here() const { return {m_line, m_column}; }
    SourceResult<bool> skip_blanks_and_comments();
    SourceResult<Token> read_number(Token token);
    SourceResult<Token> read_string(Token token);
    SourceResult<bool> read_escape(Token& token);

    std::string_view m_text;
    std::string m_file;
    std::size_t m_offset = 0;
    int m_line = 1;
    int m_column = 1;
};

}  // namespace parlex::skinc

/*
 * Reads a font description with a cursor that moves forward only over what it has read.
 * parse_font_desc reads the size, then the bold, italic and underline flags in that order, then
 * takes the rest of the text as the face. A field that cannot be read ends the parse, and every
 * field from it on keeps its value from the defaults.
 */
#include "skin/file/ParseFontDesc.h"

#include <limits>
#include <optional>

#include "platform/Unicode.h"

namespace parlex {
namespace {

class Reader {
public:
    explicit Reader(std::u16string_view text) : m_text(text) {}

    void skip_blanks() {
        while (m_at < m_text.size() && platform::is_white_space(m_text[m_at]))
            ++m_at;
    }

    // A decimal integer with an optional sign; none when no digit follows.
    // Values beyond the integer range stop at its ends.
    std::optional<int> number() {
        skip_blanks();
        std::size_t at = m_at;
        bool negative = false;
        if (at < m_text.size() && (m_text[at] == u'+' || m_text[at] == u'-'))
            negative = m_text[at++] == u'-';
        long long value = 0;
        std::size_t first_digit = at;
        for (; at < m_text.size() && m_text[at] >= u'0' && m_text[at] <= u'9'; ++at)
            value = std::min<long long>(value * 10 + (m_text[at] - u'0'), 1LL << 32);
        // A sign with no digit after it, as in "-x", leaves the cursor just past the blanks,
        // before the sign.
        if (at == first_digit)
            return std::nullopt;
        m_at = at;
        value = negative ? -value : value;
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (value < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return static_cast<int>(value);
    }

    std::u16string_view rest() const { return m_text.substr(m_at); }

private:
    std::u16string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace

FontDesc parse_font_desc(std::u16string_view text, FontDesc defaults) {
    FontDesc font = std::move(defaults);
    Reader reader(text);
    std::optional<int> size = reader.number();
    if (!size)
        return font;
    font.size = *size;
    // If italic cannot be read, bold keeps the value just read, and italic and underline keep
    // their defaults.
    for (bool* flag : {&font.bold, &font.italic, &font.underline}) {
        std::optional<int> value = reader.number();
        if (!value)
            return font;
        *flag = *value != 0;
    }
    reader.skip_blanks();
    // Text that is blank to its end keeps the default face; trailing blanks after a name stay in
    // the face.
    if (!reader.rest().empty())
        font.face = std::u16string(reader.rest());
    return font;
}

}  // namespace parlex

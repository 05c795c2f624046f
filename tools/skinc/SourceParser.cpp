/*
 * Parses a skin source by recursive descent over SourceLexer, keeping one token of lookahead: run
 * fills the current token and the lookahead, reads picture declarations and top-level elements
 * until End, and then checks that every picture a property used was declared. parse_body reads an
 * element's header words, properties and nested children, recursing up to max_element_depth. Each
 * "name = value" goes through parse_value, which picks a reader by the property's section in the
 * property table. Picture names, top-level element names and picture uses are gathered in maps
 * during the single pass, so a picture may be used before it is declared. Every step returns a
 * SourceResult, and the first error travels up unchanged.
 */
#include "tools/skinc/SourceParser.h"

#include <map>
#include <optional>

#include "platform/HexDigits.h"
#include "platform/Unicode.h"
#include "skin/file/PropertyTable.h"
#include "tools/skinc/SourceLexer.h"

namespace parlex::skinc {

namespace {

std::string narrow(std::u16string_view text) { return platform::utf16_to_utf8(text); }

std::string position_text(SourcePosition where) {
    return std::to_string(where.line) + ":" + std::to_string(where.column);
}

// Strings and the end are named by their kind, not their contents; any other token is quoted as
// written.
std::string describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::End: return "the end of the file";
    case TokenKind::String: return "a string";
    default: return "'" + token.text + "'";
    }
}

const char* section_value_text(SkinSection section) {
    switch (section) {
    case SkinSection::Integer: return "an integer";
    case SkinSection::Font: return "a font (size, style words and \"face\")";
    case SkinSection::Point: return "a point (two numbers)";
    case SkinSection::String: return "a string";
    case SkinSection::Picture: return "a picture (name and four guide points)";
    case SkinSection::Colour: return "a colour (#rrggbb)";
    }
    return "a value";
}

std::string word_list(std::span<const std::u16string_view> words) {
    std::string list;
    // Words are joined with ", " and nothing is added before the first.
    for (auto word : words)
        list += (list.empty() ? "" : ", ") + narrow(word);
    return list;
}

// Holds the state of one reading; run moves m_source out, so a Parser is good for a single call to
// run.
class Parser {
public:
    Parser(std::string_view text, std::string file) : m_lexer(text, file) { m_source.file = std::move(file); }

    SourceResult<SkinSource> run();

private:
    using Step = SourceResult<bool>;

    Step advance();
    SourceError error(SourcePosition where, std::string message) const { return m_lexer.error_at(where, std::move(message)); }
    SourceError unexpected(const Token& token, const std::string& wanted) const {
        return error(token.where, "expected " + wanted + ", found " + describe(token));
    }
    // A name may be written as a bare word or quoted, and quoting lets a name hold characters that
    // words cannot.
    bool is_name(const Token& token) const { return token.kind == TokenKind::Word || token.kind == TokenKind::String; }
    std::u16string name_of(const Token& token) const {
        // Word text is ASCII by the lexer's rules, so widening is direct; a string's value already
        // has its escapes resolved.
        return token.kind == TokenKind::String ? token.string : platform::widen_utf8(token.text);
    }

    Step parse_picture_declaration();
    Step parse_top_element();
    Step parse_header_words(SourceElement& element);
    Step parse_body(SourceElement& element, int depth);
    Step parse_property(SourceElement& element, std::map<std::u16string, SourcePosition>& seen);
    Step add_property(SourceElement& element, std::map<std::u16string, SourcePosition>& seen, SourceProperty property);
    SourceResult<PropertyValue> parse_value(const PropertyInfo& info);
    SourceResult<std::int64_t> parse_number(std::int64_t low, std::int64_t high, const std::string& what);
    SourceResult<PropertyValue> parse_font();
    SourceResult<PropertyValue> parse_picture();
    SourceResult<PropertyValue> parse_colour();
    Step check_picture_references() const;

    SourceLexer m_lexer;
    Token m_token;     // the current token
    Token m_next;      // one token of lookahead
    SkinSource m_source;
    // Maps each top-level element name to where it first appears, which goes into the duplicate
    // message; children are not entered here.
    std::map<std::u16string, SourcePosition> m_element_names;
    std::map<std::u16string, SourcePosition> m_picture_names;
    // Uses are kept in source order, so the first undeclared one is the one reported.
    std::vector<std::pair<std::u16string, SourcePosition>> m_picture_uses;
};

Parser::Step Parser::advance() {
    // The lookahead moves into the current token and a new lookahead is read, so a lexer error
    // shows up one token before the parser reaches the bad spot.
    m_token = std::move(m_next);
    auto next = m_lexer.next();
    if (!next)
        return next.error();
    m_next = std::move(*next);
    return true;
}

SourceResult<SkinSource> Parser::run() {
    // Fill the current token and the lookahead.
    auto first = m_lexer.next();
    if (!first)
        return first.error();
    // advance moves m_next into m_token, so the lookahead has to be read first, and then one
    // advance fills both.
    m_next = std::move(*first);
    if (auto step = advance(); !step)
        return step.error();
    while (m_token.kind != TokenKind::End) {
        // "picture" starts a declaration only when a name follows it, so "picture { ... }" or
        // "picture : Label { ... }" is a top-level element called picture.
        bool declaration = m_token.kind == TokenKind::Word && m_token.text == "picture" && is_name(m_next);
        auto step = declaration ? parse_picture_declaration() : parse_top_element();
        if (!step)
            return step.error();
    }
    if (auto step = check_picture_references(); !step)
        return step.error();
    return std::move(m_source);
}

Parser::Step Parser::parse_picture_declaration() {
    // This consumes the word "picture", which leaves the picture's name as the current token.
    if (auto step = advance(); !step)  // "picture"
        return step;
    PictureDeclaration declaration{name_of(m_token), {}, m_token.where};
    // Only a quoted "" can give an empty name, because a word always has at least one character.
    if (declaration.name.empty())
        return error(m_token.where, "a picture needs a name");
    if (!plain_picture_name(declaration.name))
        return error(m_token.where,
                     "a picture needs a plain file name, without slashes, colons, percent signs or a leading dot");
    if (auto first = m_picture_names.find(declaration.name); first != m_picture_names.end())
        return error(m_token.where, "duplicate picture '" + narrow(declaration.name) + "' (first at " +
                                        position_text(first->second) + ")");
    // The check comes before the push, so the 257th declaration is the first one refused.
    if (m_source.pictures.size() >= max_pictures)
        return error(m_token.where, "more than " + std::to_string(max_pictures) + " pictures");
    if (auto step = advance(); !step)
        return step;
    // "= art" is optional; without it the declaration's art stays empty.
    if (m_token.kind == TokenKind::Equals) {
        if (auto step = advance(); !step)
            return step;
        // The emptiness check looks at the raw text, so a string written as "" is refused, and so
        // is one made only of escapes, whose text is also empty.
        if (m_token.kind != TokenKind::String || m_token.text.empty())
            return unexpected(m_token, "the art file as a string");
        declaration.art = m_token.text;
        if (auto step = advance(); !step)
            return step;
    }
    m_picture_names.emplace(declaration.name, declaration.where);
    m_source.pictures.push_back(std::move(declaration));
    return true;
}

Parser::Step Parser::parse_top_element() {
    if (!is_name(m_token))
        return unexpected(m_token, "an element name or 'picture'");
    SourceElement element;
    element.name = name_of(m_token);
    element.where = m_token.where;
    if (element.name.empty())
        return error(m_token.where, "an element needs a name");
    if (auto first = m_element_names.find(element.name); first != m_element_names.end())
        return error(m_token.where, "duplicate element '" + narrow(element.name) + "' (first at " +
                                        position_text(first->second) + ")");
    // The name is taken before the body is parsed, so a second element with the same name is
    // refused at its name whatever its body holds.
    m_element_names.emplace(element.name, element.where);
    if (auto step = advance(); !step)
        return step;
    if (m_token.kind == TokenKind::Colon) {
        if (auto step = advance(); !step)
            return step;
        // The widget type word is left as the current token for parse_header_words to record as
        // the type.
        if (m_token.kind != TokenKind::Word)
            return unexpected(m_token, "a widget type after ':'");
    } else if (m_token.kind != TokenKind::OpenBrace) {
        return unexpected(m_token, "':' and a widget type, or '{'");
    }
    if (auto step = parse_body(element, 1); !step)
        return step;
    m_source.elements.push_back(std::move(element));
    return true;
}

// The optional words before an element's "{": its type (a word), then its
// id (a word or a string).
Parser::Step Parser::parse_header_words(SourceElement& element) {
    const std::u16string_view names[] = {property::type, property::id};
    for (auto name : names) {
        // The type must be a bare word, while the id may be a word or a string. The loop stops at
        // the first token that does not fit, so "{", "Label {" and "Label ok {" all parse.
        if (name == property::type ? m_token.kind != TokenKind::Word : !is_name(m_token))
            break;
        SourceProperty property{std::u16string(name), m_token.where, name_of(m_token)};
        // The result is dereferenced unchecked, so the property table must list both type and id.
        const PropertyInfo* info = find_property(name);
        if (!property_accepts_word(*info, std::get<std::u16string>(property.value)))
            return error(m_token.where, "unknown widget type " + describe(m_token) + "; one of " +
                                            word_list(property_words(info->words)));
        element.properties.push_back(std::move(property));
        if (auto step = advance(); !step)
            return step;
    }
    return true;
}

Parser::Step Parser::parse_body(SourceElement& element, int depth) {
    // Top-level elements start at depth 1, so a chain of 64 nested elements is accepted and the
    // 65th level is refused.
    if (depth > max_element_depth)
        return error(m_token.where, "elements nest deeper than " + std::to_string(max_element_depth));
    if (auto step = parse_header_words(element); !step)
        return step;
    if (m_token.kind != TokenKind::OpenBrace)
        return unexpected(m_token, "'{'");
    if (auto step = advance(); !step)
        return step;
    std::map<std::u16string, SourcePosition> seen;
    // seen starts with the header's type and id, so writing "type = ..." inside the body again
    // counts as a duplicate.
    for (const auto& property : element.properties)
        seen.emplace(property.name, property.where);
    while (m_token.kind != TokenKind::CloseBrace) {
        // An unclosed element is reported at its own start rather than at the end of the file.
        if (m_token.kind == TokenKind::End)
            return error(element.where, "element is not closed with '}'");
        // The lookahead tells a property apart from a child: a word directly followed by '=' is a
        // property, and any other word begins a child's header.
        if (m_token.kind == TokenKind::Word && m_next.kind == TokenKind::Equals) {
            if (auto step = parse_property(element, seen); !step)
                return step;
            continue;
        }
        if (m_token.kind != TokenKind::Word && m_token.kind != TokenKind::OpenBrace)
            return unexpected(m_token, "a property, a child element or '}'");
        SourceElement child;
        child.where = m_token.where;
        if (auto step = parse_body(child, depth + 1); !step)
            return step;
        element.children.push_back(std::move(child));
    }
    // Consumes the closing '}'.
    return advance();
}

Parser::Step Parser::parse_property(SourceElement& element, std::map<std::u16string, SourcePosition>& seen) {
    SourceProperty property;
    property.name = platform::widen_utf8(m_token.text);
    property.where = m_token.where;
    const PropertyInfo* info = find_property(property.name);
    // An unknown name is refused before anything is consumed, so the error points at the name.
    if (!info)
        return error(m_token.where, "unknown property '" + m_token.text + "'");
    if (auto step = advance(); !step)  // the name
        return step;
    // The '=' is certain here, because parse_body called this only after seeing it in the
    // lookahead.
    if (auto step = advance(); !step)  // "="
        return step;
    auto value = parse_value(*info);
    if (!value)
        return value.error();
    property.value = std::move(*value);
    return add_property(element, seen, std::move(property));
}

Parser::Step Parser::add_property(SourceElement& element, std::map<std::u16string, SourcePosition>& seen,
                                  SourceProperty property) {
    if (auto first = seen.find(property.name); first != seen.end())
        return error(property.where, "duplicate property '" + narrow(property.name) + "' (first at " +
                                         position_text(first->second) + ")");
    seen.emplace(property.name, property.where);
    element.properties.push_back(std::move(property));
    return true;
}

SourceResult<std::int64_t> Parser::parse_number(std::int64_t low, std::int64_t high, const std::string& what) {
    if (m_token.kind != TokenKind::Number)
        return unexpected(m_token, what);
    std::int64_t value = m_token.number;
    // Both bounds are inclusive. Because the lexer clamps at 2^40, a huge literal fails here with
    // the range message instead of wrapping; 3000000000 as an integer, for example, is above
    // INT32_MAX.
    if (value < low || value > high)
        return error(m_token.where, m_token.text + " is out of range for " + what + " (" + std::to_string(low) +
                                        " to " + std::to_string(high) + ")");
    if (auto step = advance(); !step)
        return step.error();
    return value;
}

SourceResult<PropertyValue> Parser::parse_value(const PropertyInfo& info) {
    std::string what = section_value_text(info.section);
    std::string name = narrow(info.name);
    switch (info.section) {
    case SkinSection::Integer: {
        // Each section checks the token's kind first, so a mismatch is reported with the
        // property's name rather than a generic message.
        if (m_token.kind != TokenKind::Number)
            return error(m_token.where, "'" + name + "' takes " + what + ", found " + describe(m_token));
        auto value = parse_number(INT32_MIN, INT32_MAX, "an integer");
        if (!value)
            return value.error();
        return PropertyValue(static_cast<std::int32_t>(*value));
    }
    case SkinSection::Point: {
        if (m_token.kind != TokenKind::Number)
            return error(m_token.where, "'" + name + "' takes " + what + ", found " + describe(m_token));
        // A point is two numbers, x then y, each in the 16-bit signed range.
        auto x = parse_number(INT16_MIN, INT16_MAX, "a point's x");
        if (!x)
            return x.error();
        auto y = parse_number(INT16_MIN, INT16_MAX, "a point's y");
        if (!y)
            return y.error();
        return PropertyValue(PointValue{static_cast<std::int16_t>(*x), static_cast<std::int16_t>(*y)});
    }
    case SkinSection::String: {
        if (!is_name(m_token))
            return error(m_token.where, "'" + name + "' takes " + what + ", found " + describe(m_token));
        std::u16string text = name_of(m_token);
        // Whether the word or string is allowed is decided by the property table.
        if (!property_accepts_word(info, text)) {
            auto words = property_words(info.words);
            // When the table lists no words for the property, the message gives an example of key
            // names instead of a list.
            std::string choices = words.empty() ? "a key name such as Enter, SOFT_LEFT or A" : word_list(words);
            return error(m_token.where, "'" + name + "' does not take " + describe(m_token) + "; use " + choices);
        }
        if (auto step = advance(); !step)
            return step.error();
        return PropertyValue(std::move(text));
    }
    case SkinSection::Font:
        if (m_token.kind != TokenKind::Number && m_token.kind != TokenKind::String)
            return error(m_token.where, "'" + name + "' takes " + what + ", found " + describe(m_token));
        return parse_font();
    case SkinSection::Picture:
        if (!is_name(m_token))
            return error(m_token.where, "'" + name + "' takes " + what + ", found " + describe(m_token));
        return parse_picture();
    case SkinSection::Colour:
        // Since '#' starts a word, a colour arrives as a single Word token beginning with '#'.
        if (m_token.kind != TokenKind::Word || m_token.text.empty() || m_token.text[0] != '#')
            return error(m_token.where, "'" + name + "' takes " + what + ", found " + describe(m_token));
        return parse_colour();
    }
    return error(m_token.where, "unknown value kind");
}

// A font is written as its size, style words and a quoted face, and kept
// as the description the reader parses: "size bold italic underline face".
// A quoted description on its own is kept exactly as written.
SourceResult<PropertyValue> Parser::parse_font() {
    if (m_token.kind == TokenKind::String) {
        // A quoted description is kept as its value with escapes resolved, and only emptiness is
        // checked.
        FontValue font{m_token.string};
        if (font.description.empty())
            return error(m_token.where, "a font description cannot be empty");
        if (auto step = advance(); !step)
            return step.error();
        return PropertyValue(std::move(font));
    }
    // The size must be between 1 and 1000 inclusive.
    auto size = parse_number(1, 1000, "a font size");
    if (!size)
        return size.error();
    int styles[3] = {0, 0, 0};
    const char* style_words[3] = {"bold", "italic", "underline"};
    // Style words may come in any order, each at most once. The first word that is not a style
    // ends the list and is left for the body, where it may be the next property's name.
    while (m_token.kind == TokenKind::Word) {
        int found = -1;
        for (int i = 0; i < 3; ++i)
            if (m_token.text == style_words[i])
                found = i;
        if (found < 0)
            break;
        if (styles[found])
            return error(m_token.where, "'" + m_token.text + "' is given twice");
        styles[found] = 1;
        if (auto step = advance(); !step)
            return step.error();
    }
    // Used when no quoted face follows.
    std::u16string face = u"Tahoma";
    if (m_token.kind == TokenKind::String) {
        // A face starting with a blank is refused, since the face follows the description's
        // separating space.
        if (m_token.string.empty() || m_token.string.front() == u' ' || m_token.string.front() == u'\t')
            return error(m_token.where, "a font face must not be empty or start with a blank");
        face = m_token.string;
        if (auto step = advance(); !step)
            return step.error();
    }
    // For example, 12 bold "Arial" becomes "12 1 0 0 Arial": the size, then 1 or 0 for bold,
    // italic and underline, then the face.
    std::string description = std::to_string(*size) + " " + std::to_string(styles[0]) + " " +
                              std::to_string(styles[1]) + " " + std::to_string(styles[2]) + " ";
    return PropertyValue(FontValue{platform::widen_utf8(description) + face});
}

SourceResult<PropertyValue> Parser::parse_picture() {
    PictureValue picture;
    picture.picture = name_of(m_token);
    picture.where = m_token.where;
    // The use is recorded at the name before the guides are read, so an undeclared picture is
    // reported at its name.
    m_picture_uses.emplace_back(picture.picture, picture.where);
    if (auto step = advance(); !step)
        return step.error();
    for (int i = 0; i < 4; ++i) {
        if (m_token.kind != TokenKind::OpenParen)
            return unexpected(m_token, "guide point " + std::to_string(i) + " as '(x y)'");
        SourcePosition where = m_token.where;
        if (auto step = advance(); !step)
            return step.error();
        for (int axis = 0; axis < 2; ++axis) {
            // Each coordinate is unsigned 16-bit. Guide i keeps x at index 2i and y at index 2i+1.
            auto value = parse_number(0, UINT16_MAX, "a guide coordinate");
            if (!value)
                return value.error();
            picture.guides[static_cast<std::size_t>(i * 2 + axis)] = static_cast<std::uint16_t>(*value);
        }
        if (m_token.kind != TokenKind::CloseParen)
            return unexpected(m_token, "')'");
        // Each point must be at least the one before on both axes. (0 0)(4 4)(2 8), for example,
        // fails at the third '(' because 2 is less than 4.
        if (i > 0 && (picture.guides[i * 2] < picture.guides[i * 2 - 2] ||
                      picture.guides[i * 2 + 1] < picture.guides[i * 2 - 1]))
            return error(where, "guide points must not go back: each x and y is at least the one before");
        if (auto step = advance(); !step)
            return step.error();
    }
    // The optional "flag N" takes 0 to 255; without it the picture keeps PictureValue's default
    // flag.
    if (m_token.kind == TokenKind::Word && m_token.text == "flag") {
        if (auto step = advance(); !step)
            return step.error();
        auto flag = parse_number(0, 255, "a picture flag");
        if (!flag)
            return flag.error();
        picture.flag = static_cast<std::uint8_t>(*flag);
    }
    return PropertyValue(std::move(picture));
}

SourceResult<PropertyValue> Parser::parse_colour() {
    const std::string& text = m_token.text;
    std::uint8_t channels[3] = {0, 0, 0};
    // The word must be '#' followed by six hexadecimal digits; each pair after the '#' becomes one
    // channel, in order.
    bool valid = text.size() == 7;
    for (std::size_t i = 0; valid && i < 3; ++i) {
        int channel = platform::hex_byte(text[1 + i * 2], text[2 + i * 2]);
        valid = channel >= 0;
        channels[i] = static_cast<std::uint8_t>(channel);
    }
    if (!valid)
        return error(m_token.where, "a colour is written #rrggbb with six hexadecimal digits, found '" + text + "'");
    if (auto step = advance(); !step)
        return step.error();
    return PropertyValue(ColourValue{channels[0], channels[1], channels[2]});
}

Parser::Step Parser::check_picture_references() const {
    // This runs after the whole source is read, so declarations may come after their uses.
    for (const auto& [name, where] : m_picture_uses)
        if (!m_picture_names.contains(name))
            return error(where, "picture '" + narrow(name) + "' is not declared; add: picture " + narrow(name) +
                                    " = \"art.svg\"");
    return true;
}

}  // namespace

SourceResult<SkinSource> parse_skin_source(std::string_view text, std::string file) {
    // A fresh Parser for each call means no state carries over between sources.
    return Parser(text, std::move(file)).run();
}

bool plain_picture_name(const std::u16string& name) {
    // A leading dot refuses ".", ".." and any name that starts like them.
    if (name.empty() || name.front() == u'.')
        return false;
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'%' || c < 0x20)
            return false;
    return true;
}

}  // namespace parlex::skinc

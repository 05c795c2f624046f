/*
 * Works out an SVG's size in pixels from its root element. It parses the text with pugixml,
 * requires the root to be an svg element under any namespace prefix, reads width and height as
 * lengths with units, and reads the viewBox as four numbers. Two lengths are used as they are; a
 * single length plus a viewBox gets the other side from the viewBox's aspect ratio; a viewBox
 * alone gives its own width and height. Anything else gives an error message.
 */
#include "tools/skinc/SvgSize.h"

#include <charconv>
#include <cstring>
#include <optional>

#include <pugixml.hpp>

namespace parlex::skinc {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// The number at the start of the text, taken off it.
std::optional<double> take_number(std::string_view& text) {
    text = trimmed(text);
    // std::from_chars accepts no leading '+' and skips no blanks, so both are handled here first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    // The number is taken off the text so that the caller sees only the unit that follows it.
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// Pixels per unit at 96 dpi; em and ex as rsvg-convert takes them for the
// outermost element, with its default font of 12 pixels.
struct Unit {
    const char* name;
    double pixels;
};
// The empty name lets a bare number count as pixels.
constexpr Unit units[] = {{"", 1},   {"px", 1},  {"in", 96}, {"cm", 96 / 2.54}, {"mm", 96 / 25.4},
                          {"pt", 96.0 / 72}, {"pc", 16}, {"em", 12}, {"ex", 6}};

// A length in pixels; none for a percentage, a missing attribute or one
// that is no length.
std::optional<double> length(const pugi::xml_attribute& attribute) {
    if (!attribute)
        return std::nullopt;
    std::string_view text = attribute.value();
    auto number = take_number(text);
    // A negative length gives none.
    if (!number || *number < 0)
        return std::nullopt;
    text = trimmed(text);
    // Blanks are trimmed and names compared exactly, so "10 px" is accepted, while "10PX" and
    // "50%" give none.
    for (const Unit& unit : units)
        if (text == unit.name)
            return *number * unit.pixels;
    return std::nullopt;
}

// The viewBox's width and height, when both are positive.
std::optional<SvgSize> view_box(const pugi::xml_attribute& attribute) {
    if (!attribute)
        return std::nullopt;
    std::string text = attribute.value();
    // Commas are turned into spaces so that "0,0,100,50" and "0 0 100 50" read alike.
    for (char& c : text)
        if (c == ',')
            c = ' ';
    std::string_view rest = text;
    double numbers[4];
    for (double& number : numbers) {
        auto taken = take_number(rest);
        if (!taken)
            return std::nullopt;
        number = *taken;
    }
    // Anything left after the fourth number refuses the viewBox, and only its width and height are
    // kept.
    if (!trimmed(rest).empty() || numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    return SvgSize{numbers[2], numbers[3]};
}

bool is_svg_element(const pugi::xml_node& node) {
    const char* name = node.name();
    // Everything after the last colon is compared, so both "svg" and "svg:svg" count.
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, "svg") == 0;
}

}  // namespace

platform::Expected<SvgSize, std::string> svg_size(std::string_view text) {
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed)
        return std::string("is not XML: ") + parsed.description();
    pugi::xml_node root = document.document_element();
    if (!is_svg_element(root))
        return std::string("has no svg element at its root");
    auto width = length(root.attribute("width"));
    auto height = length(root.attribute("height"));
    auto box = view_box(root.attribute("viewBox"));
    if (width && height)
        return SvgSize{*width, *height};
    if (box && width)
        return SvgSize{*width, *width * box->height / box->width};
    if (box && height)
        return SvgSize{*height * box->width / box->height, *height};
    if (box)
        return *box;
    return std::string("tells no size: give its svg element a width and a height (px, pt, pc, mm, cm, in, em or ex) "
                       "or a viewBox");
}

}  // namespace parlex::skinc

/*
 * Turns a loaded skin file back into source text: one picture line per declared picture, then each
 * named top-level element in name order, with its properties and children indented four spaces per
 * level. Dumper gathers the text in m_out; run walks the name tree and sorts its entries, element
 * writes one element and its children, and value formats a single property by its section. Names
 * and strings are written bare when is_word accepts them and quoted with escapes otherwise.
 */
#include "tools/skinc/SkinDumper.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <vector>

#include "platform/Unicode.h"
#include "skin/file/PropertyTable.h"

namespace parlex::skinc {

namespace {

// A word starts with a letter, underscore or '#' and continues with those, digits, dots or dashes:
// "#title" and "a-1.b" pass, "1a" and the empty string do not.
bool is_word(std::u16string_view text) {
    if (text.empty())
        return false;
    auto start = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'#'; };
    if (!start(text.front()))
        return false;
    return std::all_of(text.begin(), text.end(), [&](char16_t c) {
        return start(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
    });
}

std::string hex4(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", value & 0xFFFF);
    return buffer;
}

// A string as the source writes it: quoted, with escapes for quotes,
// backslashes, control characters and unpaired surrogates.
std::string quoted(std::u16string_view text) {
    std::string out = "\"";
    std::u16string run;
    auto flush = [&] {
        out += platform::utf16_to_utf8(run);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool high = c >= 0xD800 && c <= 0xDBFF;
        bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A high surrogate followed by a low one is a valid pair and goes into the run as is, so
        // it becomes one UTF-8 character; a lone half is escaped below.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            run.push_back(c);
            run.push_back(text[++i]);
            continue;
        }
        const char* escape = c == u'"' ? "\\\"" : c == u'\\' ? "\\\\" : c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : c == u'\t' ? "\\t" : nullptr;
        if (escape || c < 0x20 || high || low) {
            // The pending run is converted before the escape is appended, keeping the characters
            // in order.
            flush();
            out += escape ? std::string(escape) : hex4(c);
            continue;
        }
        run.push_back(c);
    }
    flush();
    return out + "\"";
}

std::string word_or_quoted(std::u16string_view text) {
    return is_word(text) ? platform::utf16_to_utf8(text) : quoted(text);
}

// The natural form of a font description the compiler writes itself
// ("12 1 0 0 Tahoma"); anything else is kept as the quoted description.
std::string font_text(const std::u16string& description) {
    // A size of one to four digits not starting with 0, three flags of 0 or 1, and a face name not
    // starting with a space or tab; sizes above 1000 are refused after the match.
    static const std::regex canonical("([1-9][0-9]{0,3}) ([01]) ([01]) ([01]) ([^ \t].*)");
    std::string text = platform::utf16_to_utf8(description);
    std::smatch match;
    // Text that does not come back the same through UTF-8, such as one with a lone surrogate,
    // stays quoted.
    if (platform::widen_utf8(text) != description || !std::regex_match(text, match, canonical) ||
        std::stoi(match[1].str()) > 1000)
        return quoted(description);
    std::string out = match[1].str();
    const char* styles[3] = {" bold", " italic", " underline"};
    // Each flag set to 1 adds its word: "12 1 0 0 Tahoma" becomes 12 bold "Tahoma".
    for (int i = 0; i < 3; ++i)
        if (match[static_cast<std::size_t>(i + 2)].str() == "1")
            out += styles[i];
    return out + " " + quoted(platform::widen_utf8(match[5].str()));
}

class Dumper {
public:
    explicit Dumper(const SkinFile& file) : m_file(file) {}

    std::string run();

private:
    void element(const SkinElement& element, const std::u16string* name, int depth);
    std::string value(const SkinElement& element, SkinSection section, std::size_t index) const;
    void indent(int depth) { m_out.append(static_cast<std::size_t>(depth) * 4, ' '); }

    const SkinFile& m_file;
    std::string m_out;
};

std::string Dumper::value(const SkinElement& element, SkinSection section, std::size_t index) const {
    switch (section) {
    case SkinSection::Integer: return std::to_string(element.integer_at(index));
    case SkinSection::Font:
        return font_text(m_file.font_description(static_cast<std::size_t>(element.font_at(index))));
    case SkinSection::Point: {
        SkinPoint point = element.point_at(index);
        return std::to_string(point.x) + " " + std::to_string(point.y);
    }
    case SkinSection::String: return word_or_quoted(m_file.plain_string(element.string_at(index)));
    case SkinSection::Picture: {
        SkinPictureRef picture = element.picture_at(index);
        std::string out = word_or_quoted(m_file.picture_name(picture.index));
        // The four guide points, one "(x y)" pair each.
        for (int i = 0; i < 8; i += 2)
            out += " (" + std::to_string(picture.coordinates[static_cast<std::size_t>(i)]) + " " +
                   std::to_string(picture.coordinates[static_cast<std::size_t>(i + 1)]) + ")";
        if (picture.flag != 0)
            out += " flag " + std::to_string(picture.flag);
        return out;
    }
    case SkinSection::Colour: {
        SkinColour colour = element.colour_at(index);
        char buffer[8];
        // Lowercase hex: red 255, green 128, blue 0 gives #ff8000.
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
        return buffer;
    }
    }
    // Reached only for a section value outside the cases above.
    return {};
}

// The type and id go before the "{" when the type is a widget type the
// source can name with a word; otherwise they stay ordinary properties.
void Dumper::element(const SkinElement& record, const std::u16string* name, int depth) {
    std::u16string type;
    std::u16string id;
    // find answers a negative index when the element lacks the property.
    std::ptrdiff_t type_index = record.find(SkinSection::String, property::type);
    std::ptrdiff_t id_index = record.find(SkinSection::String, property::id);
    if (type_index >= 0)
        type = m_file.plain_string(record.string_at(static_cast<std::size_t>(type_index)));
    auto types = widget_type_names();
    bool header = type_index >= 0 && std::find(types.begin(), types.end(), type) != types.end();
    if (id_index >= 0)
        id = m_file.plain_string(record.string_at(static_cast<std::size_t>(id_index)));

    indent(depth);
    // A top-level element starts with its name, followed by a colon only when a header follows:
    // "name: type id {" against "name {".
    if (name)
        m_out += word_or_quoted(*name) + (header ? ": " : " ");
    if (header) {
        m_out += platform::utf16_to_utf8(type) + " ";
        if (id_index >= 0)
            m_out += word_or_quoted(id) + " ";
    }
    m_out += "{\n";
    // Properties are written section by section in enum order, each section in its stored order.
    for (int s = 0; s < skin_section_count; ++s) {
        auto section = static_cast<SkinSection>(s);
        for (std::size_t i = 0; i < record.entry_count(section); ++i) {
            // Only the String entries at the type and id indices are skipped, and only when the
            // header holds them.
            bool in_header = header && section == SkinSection::String &&
                             (static_cast<std::ptrdiff_t>(i) == type_index || static_cast<std::ptrdiff_t>(i) == id_index);
            if (in_header)
                continue;
            indent(depth + 1);
            m_out += word_or_quoted(m_file.text_at(record.name_offset(section, i))) + " = " + value(record, section, i) + "\n";
        }
    }
    for (std::size_t i = 0; i < record.child_count(); ++i)
        element(record.child(i), nullptr, depth + 1);
    indent(depth);
    m_out += "}\n";
}

std::string Dumper::run() {
    m_out = "// Made by parlex-skinc dump. Bitmaps are the .bmp files beside the skin.\n";
    for (std::size_t i = 0; i < m_file.header().picture_count; ++i)
        m_out += "picture " + word_or_quoted(m_file.picture_name(i)) + "\n";
    // Every entry of the tree, walked without recursion, then in name order.
    std::vector<std::pair<std::u16string, SkinElement>> tops;
    std::vector<std::int32_t> pending;
    // A root offset of -1 marks an empty tree, which leaves only the picture lines.
    if (m_file.header().root_offset != -1)
        pending.push_back(m_file.header().root_offset);
    while (!pending.empty()) {
        SkinTreeEntry entry = m_file.tree_entry(pending.back());
        pending.pop_back();
        if (!entry.element)
            continue;
        tops.emplace_back(m_file.text_at(entry.name), entry.element);
        for (std::int32_t next : {entry.left, entry.right})
            if (next != -1)
                pending.push_back(next);
    }
    // Sorting by compare_names makes the order independent of the tree's shape.
    std::sort(tops.begin(), tops.end(),
              [](const auto& a, const auto& b) { return SkinFile::compare_names(a.first, b.first) < 0; });
    for (const auto& [name, record] : tops) {
        m_out += "\n";
        element(record, &name, 0);
    }
    return m_out;
}

}  // namespace

std::string dump_skin(const SkinFile& file) { return Dumper(file).run(); }

}  // namespace parlex::skinc

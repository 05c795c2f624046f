#include "graphics/FontRep.h"

#include <algorithm>

#include "graphics/TextLayout.h"
#include "platform/Unicode.h"
#include "runtime/Log.h"
#include "runtime/ScreenInfo.h"
#include "runtime/Stopwatch.h"

namespace parlex {

namespace {

constexpr std::size_t scratch_reserve = 100;
constexpr std::size_t face_name_limit = 31;

// Control characters take no room and draw nothing; a surrogate half has
// no glyph of its own; joiners and variation selectors only tell how the
// code points around them are shown, and are not drawn themselves (a
// joined emoji sequence shows as its parts).
bool has_no_glyph(char32_t character) {
    return character < 0x20 || (character >= 0xD800 && character <= 0xDFFF) || character == 0x200C ||
           character == 0x200D || (character >= 0xFE00 && character <= 0xFE0F) ||
           (character >= 0xE0100 && character <= 0xE01EF);
}

// The face used when a font could not be created, as the platform's device
// context falls back to its default font.
const FontFace* default_face() {
    static std::unique_ptr<FontFace> face = FontFace::open(u"sans-serif", 13, false, false);
    return face.get();
}

}  // namespace

int FontRep::font_height(const FontDesc& description) { return -(description.size * description.scale * 96 / 72); }

FontRep::FontRep(FontDesc description) : m_description(std::move(description)) {
    m_missing.reserve(scratch_reserve);
    m_missing_index.reserve(scratch_reserve);
    m_extents.reserve(scratch_reserve);
    m_widths_scratch.reserve(scratch_reserve);
    if (m_description.size == 0)
        return;
    SecondsStopwatch stopwatch;
    m_height = font_height(m_description);
    std::u16string face = m_description.face.substr(0, face_name_limit);
    LogStream& log = log_stream();
    log << "dpiy=" << ScreenInfo::query().dpi << " log_font.lfHeight=" << m_height << "\n";
    m_face = FontFace::open(face, m_height < 0 ? -m_height : m_height, m_description.bold, m_description.italic);
    if (!m_face)
        log << "ERROR: FontRep::FontRep() Failed to create font\n";
    log << "Creating font: {" << face << "} elapsed=" << stopwatch.elapsed() << "\n";
    if (m_face) {
        m_descent = m_face->descent();
        m_line_height = m_face->ascent() + m_face->descent();
    }
}

FontRep::~FontRep() = default;

int FontRep::cached_width(char32_t character) const {
    if (character < direct_limit)
        return m_direct_widths[character];
    auto hit = m_widths.find(character);
    return hit == m_widths.end() ? -1 : hit->second;
}

void FontRep::store_width(char32_t character, int width) {
    if (character < direct_limit)
        m_direct_widths[character] = width;
    else
        m_widths[character] = width;
}

void FontRep::clear_glyph_cache() {
    // Remembered drawings were composed from the glyphs, so they go too.
    for (RenderedText& rendered : m_rendered)
        rendered = RenderedText{};
    m_next_rendered = 0;
    m_glyphs.clear();
    std::fill(m_direct_glyphs.begin(), m_direct_glyphs.end(), nullptr);
}

const RenderedText* FontRep::rendered_text(std::u16string_view text, std::size_t hash, Size box,
                                           unsigned flags) const {
    for (const RenderedText& rendered : m_rendered)
        if (rendered.hash == hash && rendered.box == box && rendered.flags == flags && rendered.text == text)
            return &rendered;
    return nullptr;
}

RenderedText& FontRep::next_rendered_text() {
    RenderedText& slot = m_rendered[m_next_rendered];
    m_next_rendered = (m_next_rendered + 1) % m_rendered.size();
    return slot;
}

const FontFace* FontRep::active_face() const { return m_face ? m_face.get() : default_face(); }

char32_t FontRep::character_at(std::u16string_view text, std::size_t i, std::size_t& units) {
    platform::CodePoint point = platform::code_point_at(text, i);
    units = point.units;
    std::size_t next = i + point.units;
    if (next < text.size() && text[next] == 0xFE0F && point.value >= 0x80 && platform::is_emoji(point.value))
        return point.value | emoji_variant;
    return point.value;
}

const FontFace* FontRep::keep_fallback(std::unique_ptr<FontFace> face, char32_t code_point) {
    if (!face || !face->has_glyph(code_point))
        return nullptr;
    for (const auto& open : m_fallbacks)
        if (open->file() == face->file() && open->index() == face->index())
            return open.get();
    m_fallbacks.push_back(std::move(face));
    return m_fallbacks.back().get();
}

const FontFace* FontRep::face_for(char32_t character) {
    const FontFace* face = active_face();
    char32_t code_point = character & ~emoji_variant;
    if (!face || code_point < 0x80)
        return face;
    bool emoji = (character & emoji_variant) || platform::shows_as_emoji(code_point);
    if (!emoji && face->has_glyph(code_point))
        return face;
    auto hit = m_fallback_for.find(character);
    if (hit != m_fallback_for.end())
        return hit->second ? hit->second : face;
    int pixel_height = m_face ? (m_height < 0 ? -m_height : m_height) : 13;
    const FontFace* found = nullptr;
    if (emoji)
        found = keep_fallback(FontFace::open_emoji(code_point, pixel_height), code_point);
    if (!found && !face->has_glyph(code_point))
        found = keep_fallback(FontFace::open_fallback(code_point, m_description.face.substr(0, face_name_limit),
                                                      pixel_height, m_description.bold, m_description.italic),
                              code_point);
    m_fallback_for.emplace(character, found);
    return found ? found : face;
}

void FontRep::query_widths() {
    // One rasteriser call for the whole string of missing characters, as
    // the platform answers cumulative extents for a string.
    ++m_width_queries;
    m_extents.clear();
    int total = 0;
    for (char32_t character : m_missing) {
        if (!has_no_glyph(character & ~emoji_variant))
            if (const FontFace* face = face_for(character))
                total += face->advance(character & ~emoji_variant);
        m_extents.push_back(total);
    }
}

Size FontRep::measure_characters(std::u16string_view text, int max_width, int& fit_count, int& descent,
                                 std::vector<int>& positions) {
    descent = m_descent;
    positions.resize(text.size());
    fit_count = 0;
    if (text.empty())
        return Size{0, 0};
    // A surrogate pair is one character: its first unit takes the whole
    // width and the second none, so no fit or break falls between them.
    m_missing.clear();
    m_missing_index.clear();
    m_widths_scratch.resize(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 1;
        char32_t character = character_at(text, i, units);
        if (units == 2)
            m_widths_scratch[i + 1] = 0;
        int width = cached_width(character);
        if (width >= 0) {
            m_widths_scratch[i] = width;
        } else {
            if (m_missing.find(character) == std::u32string::npos) {
                m_missing.push_back(character);
                m_missing_index.push_back(static_cast<int>(i));
            }
            m_widths_scratch[i] = -1;  // filled from the cache below
        }
        i += units;
    }
    if (!m_missing.empty()) {
        query_widths();
        int previous = 0;
        for (std::size_t k = 0; k < m_missing.size(); ++k) {
            store_width(m_missing[k], m_extents[k] - previous);
            previous = m_extents[k];
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            std::size_t units = 1;
            if (m_widths_scratch[i] < 0)
                m_widths_scratch[i] = cached_width(character_at(text, i, units));
        }
    }
    int total = 0;
    bool limited = max_width > 0;
    fit_count = static_cast<int>(text.size());
    bool exceeded = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        total += m_widths_scratch[i];
        positions[i] = total;
        if (limited && !exceeded && total > max_width) {
            exceeded = true;
            fit_count = static_cast<int>(i);
        }
    }
    return Size{total, m_line_height};
}

int FontRep::character_width(char32_t character) {
    if (int width = cached_width(character); width >= 0)
        return width;
    if (character & emoji_variant) {
        char32_t code_point = character & ~emoji_variant;
        std::u16string text;
        if (code_point > 0xFFFF) {
            text.push_back(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(code_point));
        }
        text.push_back(u'\uFE0F');
        int fit = 0;
        int descent = 0;
        std::vector<int> positions;
        measure_characters(text, 0, fit, descent, positions);
        return positions[text.size() - 1];
    }
    if (character > 0xFFFF) {
        char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)),
                            static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF))};
        int fit = 0;
        int descent = 0;
        std::vector<int> positions;
        measure_characters(std::u16string_view(pair, 2), 0, fit, descent, positions);
        return positions[1];
    }
    char16_t unit = static_cast<char16_t>(character);
    int fit = 0;
    int descent = 0;
    std::vector<int> positions;
    measure_characters(std::u16string_view(&unit, 1), 0, fit, descent, positions);
    return positions[0];
}

Size FontRep::measure_line(std::u16string_view text) {
    if (text.empty())
        return Size{0, 0};
    TextBlock block = layout_text(*this, text, Size{1, 1}, text_calculate_rect | text_no_prefix | text_vertical_centre);
    return Size{block.bounds.right(), block.bounds.height};
}

const Glyph* FontRep::glyph(char32_t character) {
    if (has_no_glyph(character & ~emoji_variant))
        return nullptr;
    if (character < direct_limit && m_direct_glyphs[character])
        return m_direct_glyphs[character];
    auto hit = m_glyphs.find(character);
    if (hit != m_glyphs.end())
        return &hit->second;
    const FontFace* face = face_for(character);
    if (!face)
        return nullptr;
    ++m_glyphs_rendered;
    // Map nodes never move, so the direct table may point into the map.
    const Glyph* rendered = &m_glyphs.emplace(character, face->render(character & ~emoji_variant)).first->second;
    if (character < direct_limit)
        m_direct_glyphs[character] = rendered;
    return rendered;
}

}  // namespace parlex

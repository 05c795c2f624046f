/*
 * Turns a FontDesc into a FontFace at a pixel height and serves measuring and drawing from three
 * caches: a ring of shaped texts found by direction and text, a map of rendered glyphs with a
 * table by id for the active face, and a ring of remembered drawings. Characters the active face
 * lacks, and emoji, go to fallback faces found through fontconfig; each face file is opened once,
 * and the choice for each character is remembered, misses included. Shaped results live in ring
 * slots that later shaping reuses, and drawings point at cached glyphs, so the glyph cache is only
 * cleared after the text caches.
 */
#include "graphics/FontRep.h"

#include <algorithm>

#include "graphics/TextLayout.h"
#include "graphics/TextShaper.h"
#include "platform/Unicode.h"
#include "runtime/Log.h"
#include "runtime/ScreenInfo.h"
#include "runtime/Stopwatch.h"

namespace parlex {

namespace {

constexpr std::size_t face_name_limit = 31;

// The face used when a font could not be created, as the platform's device
// context falls back to its default font.
const FontFace* default_face() {
    static std::unique_ptr<FontFace> face = FontFace::open(u"sans-serif", 13, false, false);
    return face.get();
}

}  // namespace

// Integer arithmetic: size 12 at scale 1 gives 12*96/72 = 16, so -16; size 10 gives 960/72 = 13
// after truncation, so -13.
int FontRep::font_height(const FontDesc& description) { return -(description.size * description.scale * 96 / 72); }

FontRep::FontRep(FontDesc description) : m_description(std::move(description)) {
    // A size of 0 opens no face: height stays 0, line height keeps its default of 20, and
    // active_face falls back to the default face.
    if (m_description.size == 0)
        return;
    SecondsStopwatch stopwatch;
    m_height = font_height(m_description);
    std::u16string face = m_description.face.substr(0, face_name_limit);
    LogStream& log = log_stream();
    log << "dpiy=" << ScreenInfo::query().dpi << " log_font.lfHeight=" << m_height << "\n";
    // The face is opened at the absolute height, 16 pixels for a size of 12.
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

void FontRep::clear_text_cache() {
    for (RenderedText& rendered : m_rendered)
        rendered = RenderedText{};
    m_next_rendered = 0;
    for (ShapedSlot& slot : m_shaped)
        slot = ShapedSlot{};
    m_shaped_index.clear();
    m_next_shaped = 0;
}

void FontRep::clear_glyph_cache() {
    // Remembered drawings point at the glyphs, so they go first.
    clear_text_cache();
    m_glyphs.clear();
    // The table points into the map just cleared, so every entry is nulled; its size is kept.
    std::fill(m_active_glyphs.begin(), m_active_glyphs.end(), nullptr);
    if (m_face)
        m_face->forget_advances();
    for (const auto& face : m_fallbacks)
        face->forget_advances();
}

const RenderedText* FontRep::rendered_text(std::u16string_view text, std::size_t hash, Size box,
                                           unsigned flags) const {
    // A linear search over the ring's slots; the hash is compared first so most slots are rejected
    // before any string comparison.
    for (const RenderedText& rendered : m_rendered)
        if (rendered.hash == hash && rendered.box == box && rendered.flags == flags && rendered.text == text)
            return &rendered;
    return nullptr;
}

RenderedText& FontRep::next_rendered_text() {
    RenderedText& slot = m_rendered[m_next_rendered];
    // The slot returned is the oldest; whatever it held is overwritten by the caller.
    m_next_rendered = (m_next_rendered + 1) % m_rendered.size();
    return slot;
}

const FontFace* FontRep::active_face() const { return m_face ? m_face.get() : default_face(); }

char32_t FontRep::character_at(std::u16string_view text, std::size_t i, std::size_t& units) {
    platform::CodePoint point = platform::code_point_at(text, i);
    units = point.units;
    std::size_t next = i + point.units;
    // A following U+FE0F marks only a non-ASCII emoji code point, so "#" before U+FE0F stays
    // plain; units does not count the selector, which remains a unit of its own.
    if (next < text.size() && text[next] == 0xFE0F && point.value >= 0x80 && platform::is_emoji(point.value))
        return point.value | emoji_variant;
    return point.value;
}

// A face without the glyph is dropped; a face from a file and index already open is discarded in
// favour of the one kept, so each face is held once.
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
    // ASCII without the emoji bit always goes to the active face, without any glyph lookup.
    if (!face || (code_point < 0x80 && !(character & emoji_variant)))
        return face;
    bool emoji = (character & emoji_variant) || platform::shows_as_emoji(code_point);
    if (!emoji && face->has_glyph(code_point))
        return face;
    auto hit = m_fallback_for.find(character);
    // A remembered null means no fallback had the character, so the active face draws it.
    if (hit != m_fallback_for.end())
        return hit->second ? hit->second : face;
    // 13 is the pixel height of the default face, used when this font has no face of its own.
    int pixel_height = m_face ? (m_height < 0 ? -m_height : m_height) : 13;
    const FontFace* found = nullptr;
    if (emoji)
        found = keep_fallback(FontFace::open_emoji(code_point, pixel_height), code_point);
    // When the emoji face fails but the active face has the code point, no text fallback is looked
    // for and the active face draws it.
    if (!found && !face->has_glyph(code_point))
        found = keep_fallback(FontFace::open_fallback(code_point, m_description.face.substr(0, face_name_limit),
                                                      pixel_height, m_description.bold, m_description.italic),
                              code_point);
    // Keyed by the character with its emoji bit, so a code point's text and emoji forms are
    // remembered apart.
    m_fallback_for.emplace(character, found);
    return found ? found : face;
}

const ShapedText& FontRep::shape(std::u16string_view text) { return shape(text, paragraph_direction(text)); }

const ShapedText& FontRep::shape(std::u16string_view text, TextDirection direction) {
    // The key is a direction letter followed by the text, e.g. "labc" for "abc" left to right; the
    // scratch string avoids a new allocation on each lookup.
    m_key_scratch.assign(1, direction == TextDirection::right_to_left ? u'r' : u'l');
    m_key_scratch.append(text);
    if (auto hit = m_shaped_index.find(m_key_scratch); hit != m_shaped_index.end())
        return m_shaped[hit->second].shaped;
    ++m_texts_shaped;
    std::size_t index = m_next_shaped;
    m_next_shaped = (m_next_shaped + 1) % m_shaped.size();
    ShapedSlot& slot = m_shaped[index];
    // The evicted text's key is removed first, or the index would lead to a slot now holding
    // another text.
    if (!slot.key.empty())
        m_shaped_index.erase(slot.key);
    slot.shaped = shape_text(*this, text, direction);
    slot.key = m_key_scratch;
    m_shaped_index.emplace(slot.key, index);
    return slot.shaped;
}

Size FontRep::measure_characters(std::u16string_view text, int max_width, int& fit_count, int& descent,
                                 std::vector<int>& positions) {
    descent = m_descent;
    positions.resize(text.size());
    fit_count = 0;
    if (text.empty())
        return Size{0, 0};
    const ShapedText& shaped = shape(text);
    int total = 0;
    bool limited = max_width > 0;
    // All units fit unless one exceeds: advances 5, 5, 5 with a maximum of 12 give totals 5, 10,
    // 15, so the count is 2; positions are filled for every unit regardless.
    fit_count = static_cast<int>(text.size());
    bool exceeded = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        total += shaped.advances[i];
        positions[i] = total;
        if (limited && !exceeded && total > max_width) {
            exceeded = true;
            fit_count = static_cast<int>(i);
        }
    }
    return Size{total, m_line_height};
}

int FontRep::character_width(char32_t character) {
    // A character carrying the emoji bit is above the limit, so it is cached in the map.
    bool direct = character < direct_limit;
    if (direct && m_direct_widths[character] >= 0)
        return m_direct_widths[character];
    if (!direct)
        if (auto hit = m_widths.find(character); hit != m_widths.end())
            return hit->second;
    char32_t code_point = character & ~emoji_variant;
    std::u16string text;
    // A surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD800+0x3D = 0xD83D and
    // 0xDC00+0x200 = 0xDE00.
    if (code_point > 0xFFFF) {
        text.push_back(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
    } else {
        text.push_back(static_cast<char16_t>(code_point));
    }
    if (character & emoji_variant)
        text.push_back(u'\uFE0F');
    int width = shape(text, TextDirection::left_to_right).width;
    if (direct)
        m_direct_widths[character] = width;
    else
        m_widths[character] = width;
    return width;
}

Size FontRep::measure_line(std::u16string_view text) {
    if (text.empty())
        return Size{0, 0};
    // Laid out as drawing would lay it out in a 1 by 1 box, with the result taken from the bounds
    // the layout calculates.
    TextBlock block = layout_text(*this, text, Size{1, 1}, text_calculate_rect | text_no_prefix | text_vertical_centre);
    return Size{block.bounds.right(), block.bounds.height};
}

const Glyph* FontRep::glyph(const ShapedGlyph& shaped) {
    const FontFace* face = shaped.face;
    if (!face)
        return nullptr;
    // Only active-face ids below 0x10000 go in the table, which bounds its size.
    bool active = face == active_face() && shaped.id < 0x10000;
    if (active && shaped.id < m_active_glyphs.size() && m_active_glyphs[shaped.id])
        return m_active_glyphs[shaped.id]->width > 0 ? m_active_glyphs[shaped.id] : nullptr;
    GlyphKey key{face, shaped.id};
    auto hit = m_glyphs.find(key);
    if (hit == m_glyphs.end()) {
        ++m_glyphs_rendered;
        // A glyph without ink is cached too, so it is not rendered again, but null is returned for
        // it.
        hit = m_glyphs.emplace(key, face->render(shaped.id)).first;
    }
    const Glyph* rendered = &hit->second;
    if (active) {
        if (shaped.id >= m_active_glyphs.size())
            m_active_glyphs.resize(shaped.id + 1, nullptr);
        m_active_glyphs[shaped.id] = rendered;
    }
    return rendered->width > 0 ? rendered : nullptr;
}

}  // namespace parlex

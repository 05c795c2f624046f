#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/FontDesc.h"
#include "graphics/FontFace.h"

namespace parlex {

// A text as it was last drawn in a box: its layout's bounds and the
// coverage of its ink, composed from the glyphs once. Labels and list rows
// draw the same texts frame after frame; with this they neither lay the
// text out nor walk its glyphs again, and the ink goes on in one pass.
struct RenderedText {
    std::u16string text;
    Size box;
    unsigned flags = 0;
    std::size_t hash = 0;
    Rect bounds;                         // as the layout reports it
    Rect ink;                            // box coordinates
    std::vector<std::uint8_t> coverage;  // ink.width x ink.height, row by row
};

// A font ready for measuring and drawing, shared between the skin and the
// widgets that use it. Character widths are cached per font: a character's
// width is asked from the rasteriser once, and a text of characters already
// seen is measured without asking at all. Rendered glyphs are cached the
// same way, so text already drawn once is never rasterised again.
class FontRep {
public:
    explicit FontRep(FontDesc description);
    ~FontRep();
    FontRep(const FontRep&) = delete;
    FontRep& operator=(const FontRep&) = delete;

    // The font height handed to the rasteriser: -(size * scale * 96 / 72),
    // negative because it is the height of the characters, not of the line.
    static int font_height(const FontDesc& description);

    const FontDesc& description() const { return m_description; }
    int height() const { return m_height; }
    // False when the font could not be created; text then uses the default face.
    bool has_face() const { return m_face != nullptr; }
    int descent() const { return m_descent; }
    int line_height() const { return m_line_height; }
    int ascent() const { return m_line_height - m_descent; }

    // The single-line extent of the text as text drawing lays it out; width
    // 0 for empty text.
    Size measure_line(std::u16string_view text);
    // Per-character advances from the width cache. positions[i] is the width
    // up to and including character i; the fit count is the number of
    // characters before the first whose position exceeds the maximum (all of
    // them when the maximum is 0 or less). Returns (total width, line
    // height), both 0 for empty text.
    Size measure_characters(std::u16string_view text, int max_width, int& fit_count, int& descent,
                            std::vector<int>& positions);
    // A character as the width and glyph caches know it: a code point, with
    // this bit set when it is to be shown as an emoji though it is text by
    // default (a U+FE0F follows it).
    static constexpr char32_t emoji_variant = 0x40000000;
    // The character at index i of the text and how many code units it
    // takes (a surrogate pair is one character).
    static char32_t character_at(std::u16string_view text, std::size_t i, std::size_t& units);

    // The advance of one character, through the width cache; 0 for a
    // surrogate half.
    int character_width(char32_t character);

    // A rendered glyph, from the glyph cache; null for control characters,
    // joiners and variation selectors, and when no face is available. A
    // code point this font's face lacks comes from the installed face
    // that has it (colour emoji).
    const Glyph* glyph(char32_t character);
    // Rasteriser work done so far, for tests and benchmarks.
    int width_queries() const { return m_width_queries; }
    int glyphs_rendered() const { return m_glyphs_rendered; }
    // Forgets the rendered glyphs, so a benchmark can measure drawing from scratch.
    void clear_glyph_cache();
    // The remembered drawing of a text in a box with the flags, or null.
    const RenderedText* rendered_text(std::u16string_view text, std::size_t hash, Size box, unsigned flags) const;
    // A slot to remember a drawing in, taking the place of the oldest one.
    RenderedText& next_rendered_text();

    // The face glyphs come from: this font's, or the default face when this
    // font could not be created; null when there is neither.
    const FontFace* active_face() const;
    // The face that draws the character: the colour emoji face for an
    // emoji; else the active face when it has it (or nothing has it); else
    // a fallback face found through fontconfig.
    const FontFace* face_for(char32_t character);

private:
    const FontFace* keep_fallback(std::unique_ptr<FontFace> face, char32_t code_point);
    void query_widths();
    // The cached width, or -1 when the character was not measured yet.
    int cached_width(char32_t character) const;
    void store_width(char32_t character, int width);

    // Characters below this code (Latin, Greek, Cyrillic and the like) are
    // looked up by index; the rest through the maps.
    static constexpr char16_t direct_limit = 0x800;

    FontDesc m_description;
    int m_height = 0;
    std::unique_ptr<FontFace> m_face;
    int m_descent = 0;
    int m_line_height = 20;
    std::vector<int> m_direct_widths = std::vector<int>(direct_limit, -1);
    std::unordered_map<char32_t, int> m_widths;
    std::vector<const Glyph*> m_direct_glyphs = std::vector<const Glyph*>(direct_limit, nullptr);
    std::unordered_map<char32_t, Glyph> m_glyphs;
    // Faces of the emoji and of the code points the active face lacks, each
    // opened once, and which of them draws each such character (null: none).
    std::vector<std::unique_ptr<FontFace>> m_fallbacks;
    std::unordered_map<char32_t, const FontFace*> m_fallback_for;
    // Scratch buffers of the width lookup, kept to avoid an allocation per call.
    std::u32string m_missing;
    std::vector<int> m_missing_index;
    std::vector<int> m_extents;
    std::vector<int> m_widths_scratch;
    // Enough for the texts of a screen (list rows, labels, buttons); each
    // holds a few kilobytes of coverage at most.
    static constexpr std::size_t rendered_text_slots = 32;
    std::vector<RenderedText> m_rendered = std::vector<RenderedText>(rendered_text_slots);
    std::size_t m_next_rendered = 0;
    int m_width_queries = 0;
    int m_glyphs_rendered = 0;
};

}  // namespace parlex

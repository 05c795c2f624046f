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
#include "graphics/ShapedText.h"

namespace parlex {

// A colour glyph of a remembered drawing, where it goes in box coordinates.
struct PlacedGlyph {
    const Glyph* glyph = nullptr;  // from the font's glyph cache
    Point at;
};

// Coverage of some of a text's glyphs, row by row over the area (box
// coordinates) its ink covers. Later masks hold only the few glyphs that
// touch earlier ones, so each keeps just its own extent.
struct CoverageMask {
    Rect area;
    std::vector<std::uint8_t> coverage;
};

// The coverage of every mask over one place where later masks lie, each in
// rows of the place's width, zero where the mask has nothing.
struct StackedCoverage {
    Rect area;  // box coordinates
    std::vector<std::vector<std::uint8_t>> layers;
};

// A text as it was last drawn in a box: its layout's bounds and the
// coverage of its ink, composed from the shaped glyphs once. Labels and
// list rows draw the same texts frame after frame; with this they neither
// shape nor lay the text out again, and the ink goes on in one pass.
struct RenderedText {
    std::u16string text;
    Size box;
    unsigned flags = 0;
    std::size_t hash = 0;
    Rect bounds;  // as the layout reports it
    Rect ink;     // box coordinates
    // Coverage masks blended in turn. No two glyphs of one mask share a
    // pixel; a glyph that touches an earlier one (kerned letters, marks over
    // their base) goes into a later mask, so blending the masks in turn is
    // blending the glyphs in turn.
    std::vector<CoverageMask> layers;
    std::vector<PlacedGlyph> colour_glyphs;  // emoji, laid over the masks
    // A colour glyph shares a pixel with another glyph: the glyphs are then
    // blended together on a copy before any pixel is marked.
    bool colour_overlaps = false;
    // Where the glyphs of later masks lie: places that do not overlap, one
    // for each group of touching glyphs, each at least sixteen pixels wide
    // where the ink is. Only there are the masks blended in turn; everywhere
    // else the first mask goes straight on.
    std::vector<StackedCoverage> stacked;
};

// A font ready for measuring and drawing, shared between the skin and the
// widgets that use it. Text is shaped by HarfBuzz into glyph runs (each
// run in one face: this font's, the colour emoji face, or a face found for
// a script this font lacks) and ordered by ICU's bidi. Shaped texts,
// rendered glyphs and drawn texts are each cached, so text already seen is
// neither shaped nor rasterised again.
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
    // Advances of the shaped text in logical order. positions[i] is the
    // width up to and including code unit i; the units after the first of a
    // grapheme cluster add nothing, so no fit or cut falls inside one. The
    // fit count is the number of units before the first whose position
    // exceeds the maximum (all of them when the maximum is 0 or less).
    // Returns (total width, line height), both 0 for empty text.
    Size measure_characters(std::u16string_view text, int max_width, int& fit_count, int& descent,
                            std::vector<int>& positions);
    // A character as the face lookup knows it: a code point, with this bit
    // set when it is to be shown as an emoji though it is text by default
    // (a U+FE0F follows it, or it starts an emoji sequence).
    static constexpr char32_t emoji_variant = 0x40000000;
    // The character at index i of the text and how many code units it
    // takes (a surrogate pair is one character).
    static char32_t character_at(std::u16string_view text, std::size_t i, std::size_t& units);

    // The advance of one character shaped on its own, cached.
    int character_width(char32_t character);

    // The text shaped in the paragraph direction given, or in that of its
    // first strong character. The reference stays good until the next
    // shaping through this font.
    const ShapedText& shape(std::u16string_view text, TextDirection direction);
    const ShapedText& shape(std::u16string_view text);

    // A rendered glyph of a shaped text, from the glyph cache; null when
    // the glyph has no ink.
    const Glyph* glyph(const ShapedGlyph& shaped);
    // Work done so far, for tests and benchmarks: texts shaped and glyphs rasterised.
    int texts_shaped() const { return m_texts_shaped; }
    int glyphs_rendered() const { return m_glyphs_rendered; }
    // Forgets the shaped texts and remembered drawings but keeps the
    // rendered glyphs, as a text the program has not drawn before finds
    // them: a benchmark measures shaping, layout and drawing with this.
    void clear_text_cache();
    // Forgets the rendered glyphs and the faces' advances as well, so a
    // benchmark can measure drawing from scratch.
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
    struct GlyphKey {
        const FontFace* face;
        std::uint32_t id;
        bool operator==(const GlyphKey&) const = default;
    };
    struct GlyphKeyHash {
        std::size_t operator()(const GlyphKey& key) const {
            return std::hash<const void*>{}(key.face) ^ (key.id * 0x9E3779B1u);
        }
    };

    FontDesc m_description;
    int m_height = 0;
    std::unique_ptr<FontFace> m_face;
    int m_descent = 0;
    int m_line_height = 20;
    // Widths of single characters; below this code (Latin, Greek, Cyrillic
    // and the like) looked up by index, the rest through the map.
    static constexpr char16_t direct_limit = 0x800;
    std::vector<int> m_direct_widths = std::vector<int>(direct_limit, -1);
    std::unordered_map<char32_t, int> m_widths;
    // Glyphs of the active face by id, and of every other face by key; map
    // nodes never move, so the table may point into the map.
    std::vector<const Glyph*> m_active_glyphs;
    std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> m_glyphs;
    // Faces of the emoji and of the code points the active face lacks, each
    // opened once, and which of them draws each such character (null: none).
    std::vector<std::unique_ptr<FontFace>> m_fallbacks;
    std::unordered_map<char32_t, const FontFace*> m_fallback_for;
    // Shaped texts in a ring, found by their direction and text.
    static constexpr std::size_t shaped_text_slots = 512;
    struct ShapedSlot {
        std::u16string key;
        ShapedText shaped;
    };
    std::vector<ShapedSlot> m_shaped = std::vector<ShapedSlot>(shaped_text_slots);
    std::unordered_map<std::u16string, std::size_t> m_shaped_index;
    std::size_t m_next_shaped = 0;
    std::u16string m_key_scratch;
    // Enough for the texts of a screen (list rows, labels, buttons); each
    // holds a few kilobytes of coverage at most.
    static constexpr std::size_t rendered_text_slots = 32;
    std::vector<RenderedText> m_rendered = std::vector<RenderedText>(rendered_text_slots);
    std::size_t m_next_rendered = 0;
    int m_texts_shaped = 0;
    int m_glyphs_rendered = 0;
};

}  // namespace parlex

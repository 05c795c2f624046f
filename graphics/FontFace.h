#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct hb_font_t;

namespace parlex {

// One rendered glyph, placed relative to the pen on the baseline: 8-bit
// coverage for an outline glyph, or for a colour glyph (emoji) its own
// pixels as premultiplied blue, green, red and alpha bytes.
struct Glyph {
    int left = 0;     // from the pen to the first column
    int top = 0;      // from the baseline up to the first row
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
    std::vector<std::uint8_t> bgra;
    // A colour glyph's pixels ready to lay over RGB565 pixels: each as its
    // premultiplied RGB565 value and the share of the background it keeps
    // (0-256, 256 where the glyph is transparent).
    std::vector<std::uint16_t> colour565;
    std::vector<std::uint16_t> keep;

    bool coloured() const { return !bgra.empty(); }
};

// The rasteriser behind a font: a FreeType face chosen by fontconfig at a
// pixel size. A face that is not installed falls back by fontconfig's
// matching rules, so a request always gets the nearest installed face.
class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Null when no face can be found or opened.
    static std::unique_ptr<FontFace> open(const std::u16string& family, int pixel_height, bool bold, bool italic);
    // The installed face nearest to the request that has the code point,
    // for code points a text face lacks (other scripts); null when no
    // installed face has it.
    static std::unique_ptr<FontFace> open_fallback(char32_t code_point, const std::u16string& family,
                                                   int pixel_height, bool bold, bool italic);
    // The installed colour emoji face that has the code point; null when
    // none has it. Its fixed-size bitmaps are scaled so that its em is the
    // pixel height.
    static std::unique_ptr<FontFace> open_emoji(char32_t code_point, int pixel_height);

    // The font file this face was opened from, with the face's index in it.
    const std::string& file() const { return m_file; }
    int index() const { return m_index; }
    // True when the face has a glyph of its own for the code point.
    bool has_glyph(char32_t code_point) const;

    // Ascent and descent of a line in whole pixels.
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    // The underline's offset below the baseline and its thickness.
    int underline_offset() const { return m_underline_offset; }
    int underline_thickness() const { return m_underline_thickness; }

    // True for a face of colour glyphs (the emoji face).
    bool coloured() const { return m_colour_bitmaps; }
    // The HarfBuzz font over this face at its size, positions in 1/64
    // pixel; advances are the hinted ones the face draws with.
    hb_font_t* shaper() const;
    // Renders one glyph by its index anti-aliased, or in colour from a colour face.
    Glyph render(std::uint32_t glyph_id) const;
    // Forgets the advances the shaper has kept, so a benchmark can measure
    // shaping from scratch.
    void forget_advances();

private:
    FontFace() = default;
    static std::unique_ptr<FontFace> open_file(const std::string& file, int index, int pixel_height);
    Glyph render_colour(std::uint32_t glyph_id) const;
    bool make_shaper(int pixel_height);

    struct Handle;
    std::unique_ptr<Handle> m_handle;
    int m_ascent = 0;
    int m_descent = 0;
    int m_underline_offset = 1;
    int m_underline_thickness = 1;
    std::string m_file;
    int m_index = 0;
    // Colour bitmap faces come in fixed sizes; their glyphs are scaled by this.
    bool m_colour_bitmaps = false;
    double m_bitmap_scale = 1.0;
};

}  // namespace parlex

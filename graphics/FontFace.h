#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace parlex {

// One rendered glyph: 8-bit coverage, placed relative to the pen on the baseline.
struct Glyph {
    int left = 0;     // from the pen to the first column
    int top = 0;      // from the baseline up to the first row
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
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

    // Ascent and descent of a line in whole pixels.
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    // The underline's offset below the baseline and its thickness.
    int underline_offset() const { return m_underline_offset; }
    int underline_thickness() const { return m_underline_thickness; }

    // The advance of one character in whole pixels.
    int advance(char32_t character) const;
    // Renders one character anti-aliased.
    Glyph render(char32_t character) const;

private:
    FontFace() = default;

    struct Handle;
    std::unique_ptr<Handle> m_handle;
    int m_ascent = 0;
    int m_descent = 0;
    int m_underline_offset = 1;
    int m_underline_thickness = 1;
};

}  // namespace parlex

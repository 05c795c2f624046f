#include "graphics/DrawText.h"

#include <algorithm>

#include "graphics/Blit.h"
#include "graphics/FontRep.h"
#include "graphics/MarkingMode.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/TextLayout.h"

namespace parlex {

namespace {

// The surface text is drawn on before it is copied into its target. It
// lives for the process and only grows, so drawing text allocates nothing
// once the largest box has been seen.
platform::Surface& scratch_surface() {
    static platform::Surface surface;
    return surface;
}

bool ensure_scratch(Size box) {
    platform::Surface& scratch = scratch_surface();
    if (box.width <= scratch.width() && box.height <= scratch.height())
        return true;
    scratch = platform::Surface::create_memory(std::max(box.width, scratch.width()),
                                               std::max(box.height, scratch.height()));
    return !scratch.empty();
}

// Blends a glyph's coverage over the scratch pixels inside the box.
void blend_glyph(platform::Surface& scratch, const Glyph& glyph, int x, int y, Size box, Pixel colour) {
    int x0 = std::max(x, 0);
    int y0 = std::max(y, 0);
    int x1 = std::min(x + glyph.width, box.width);
    int y1 = std::min(y + glyph.height, box.height);
    int red = colour >> 11;
    int green = (colour >> 5) & 0x3F;
    int blue = colour & 0x1F;
    for (int row = y0; row < y1; ++row) {
        const std::uint8_t* coverage = glyph.coverage.data() + static_cast<std::ptrdiff_t>(row - y) * glyph.width - x;
        Pixel* out = scratch.row(row);
        for (int column = x0; column < x1; ++column) {
            int a = coverage[column];
            if (a == 0)
                continue;
            a += a >> 7;  // 0-255 becomes 0-256, so full coverage is exact
            Pixel d = out[column];
            int dr = d >> 11;
            int dg = (d >> 5) & 0x3F;
            int db = d & 0x1F;
            dr += ((red - dr) * a) >> 8;
            dg += ((green - dg) * a) >> 8;
            db += ((blue - db) * a) >> 8;
            out[column] = static_cast<Pixel>((dr << 11) | (dg << 5) | db);
        }
    }
}

void fill_scratch(platform::Surface& scratch, int x, int y, int width, int height, Size box, Pixel colour) {
    int x0 = std::max(x, 0);
    int y0 = std::max(y, 0);
    int x1 = std::min(x + width, box.width);
    int y1 = std::min(y + height, box.height);
    for (int row = y0; row < y1; ++row)
        std::fill(scratch.row(row) + x0, scratch.row(row) + std::max(x0, x1), colour);
}

}  // namespace

Rect draw_text(FontRep& font, Canvas& target, Colour colour, std::u16string_view text, Point position, Size box,
               int horizontal_alignment, int vertical_alignment, unsigned extra_flags, Point clip_origin,
               Size clip_size) {
    if (text.empty() || box.width <= 0 || box.height <= 0)
        return Rect{};
    unsigned flags = horizontal_alignment_flag(horizontal_alignment) | vertical_alignment_flag(vertical_alignment) |
                     extra_flags | text_end_ellipsis | text_word_ellipsis;
    TextBlock block = layout_text(font, text, box, flags);
    if ((flags & text_calculate_rect) || !target.surface)
        return block.bounds;
    if (!ensure_scratch(box))
        return block.bounds;
    platform::Surface& scratch = scratch_surface();
    platform::Surface& surface = *target.surface;

    // The text is blended over a copy of what lies under the box.
    Rect box_rect{target.x + position.x, target.y + position.y, box.width, box.height};
    Rect under = intersect(box_rect, Rect{0, 0, surface.width(), surface.height()});
    if (under.empty())
        return block.bounds;
    const OpaqueCopyMode& copy = OpaqueCopyMode::instance();
    blit(scratch, under.x - box_rect.x, under.y - box_rect.y, under.width, under.height, surface, under.x, under.y,
         Rect{0, 0, box.width, box.height}, copy);

    Pixel ink = platform::rgb565(colour.red, colour.green, colour.blue);
    int ascent = font.ascent();
    const FontFace* face = font.active_face();
    for (const TextLine& line : block.lines) {
        int pen = line.x;
        int baseline = line.y + ascent;
        for (char16_t character : line.text) {
            if (const Glyph* glyph = font.glyph(character); glyph && glyph->width > 0)
                blend_glyph(scratch, *glyph, pen + glyph->left, baseline - glyph->top, box, ink);
            pen += font.character_width(character);
        }
        if (font.description().underline && face)
            fill_scratch(scratch, line.x, baseline + face->underline_offset(), line.width, face->underline_thickness(),
                         box, ink);
    }

    // Back into the target, marking what the text changed.
    Rect clip = box_rect;
    bool unset = (clip_origin.x == -1 && clip_origin.y == -1) || (clip_size.width == -1 && clip_size.height == -1);
    if (!unset)
        clip = Rect{target.x + clip_origin.x, target.y + clip_origin.y, clip_size.width, clip_size.height};
    clip = intersect(clip, target.area());
    static const MarkingMode marking;
    blit(surface, under.x, under.y, under.width, under.height, scratch, under.x - box_rect.x, under.y - box_rect.y,
         clip, marking);
    return block.bounds;
}

}  // namespace parlex

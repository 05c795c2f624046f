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

// Blends a glyph's coverage over the scratch pixels inside the box. The
// channel arithmetic stays within 16 bits (a channel difference of at most
// 63 times a weight of at most 256), so the loop vectorises over whole rows.
void blend_glyph(platform::Surface& scratch, const Glyph& glyph, int x, int y, Size box, Pixel colour) {
    int x0 = std::max(x, 0);
    int y0 = std::max(y, 0);
    int x1 = std::min(x + glyph.width, box.width);
    int y1 = std::min(y + glyph.height, box.height);
    if (x1 <= x0)
        return;
    auto red = static_cast<std::int16_t>(colour >> 11);
    auto green = static_cast<std::int16_t>((colour >> 5) & 0x3F);
    auto blue = static_cast<std::int16_t>(colour & 0x1F);
    for (int row = y0; row < y1; ++row) {
        const std::uint8_t* coverage =
            glyph.coverage.data() + static_cast<std::ptrdiff_t>(row - y) * glyph.width + (x0 - x);
        Pixel* out = scratch.row(row) + x0;
        int count = x1 - x0;
        for (int i = 0; i < count; ++i) {
            auto a = static_cast<std::int16_t>(coverage[i] + (coverage[i] >> 7));  // 0-255 becomes 0-256
            Pixel d = out[i];
            auto dr = static_cast<std::int16_t>(d >> 11);
            auto dg = static_cast<std::int16_t>((d >> 5) & 0x3F);
            auto db = static_cast<std::int16_t>(d & 0x1F);
            dr = static_cast<std::int16_t>(dr + (static_cast<std::int16_t>((red - dr) * a) >> 8));
            dg = static_cast<std::int16_t>(dg + (static_cast<std::int16_t>((green - dg) * a) >> 8));
            db = static_cast<std::int16_t>(db + (static_cast<std::int16_t>((blue - db) * a) >> 8));
            out[i] = static_cast<Pixel>((dr << 11) | (dg << 5) | db);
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

    Pixel ink_colour = platform::rgb565(colour.red, colour.green, colour.blue);
    int ascent = font.ascent();
    const FontFace* face = font.active_face();
    bool underline = font.description().underline && face;

    // Only pixels under a glyph can change, and the marking copy writes every
    // other pixel back as it was; so both copies cover just the ink's extent.
    Rect ink{};
    auto add_ink = [&ink](Rect part) {
        if (part.empty())
            return;
        if (ink.empty()) {
            ink = part;
            return;
        }
        int x0 = std::min(ink.x, part.x), y0 = std::min(ink.y, part.y);
        ink = Rect{x0, y0, std::max(ink.right(), part.right()) - x0, std::max(ink.bottom(), part.bottom()) - y0};
    };
    for (const TextLine& line : block.lines) {
        int pen = line.x;
        int baseline = line.y + ascent;
        for (char16_t character : line.text) {
            if (const Glyph* glyph = font.glyph(character); glyph && glyph->width > 0)
                add_ink(Rect{pen + glyph->left, baseline - glyph->top, glyph->width, glyph->height});
            pen += font.character_width(character);
        }
        if (underline)
            add_ink(Rect{line.x, baseline + face->underline_offset(), line.width, face->underline_thickness()});
    }
    ink = intersect(ink, Rect{0, 0, box.width, box.height});
    Rect box_rect{target.x + position.x, target.y + position.y, box.width, box.height};
    Rect under = intersect(Rect{box_rect.x + ink.x, box_rect.y + ink.y, ink.width, ink.height},
                           Rect{0, 0, surface.width(), surface.height()});
    if (under.empty())
        return block.bounds;
    blit(scratch, under.x - box_rect.x, under.y - box_rect.y, under.width, under.height, surface, under.x, under.y,
         Rect{0, 0, box.width, box.height}, OpaqueCopyMode::instance());

    for (const TextLine& line : block.lines) {
        int pen = line.x;
        int baseline = line.y + ascent;
        for (char16_t character : line.text) {
            if (const Glyph* glyph = font.glyph(character); glyph && glyph->width > 0)
                blend_glyph(scratch, *glyph, pen + glyph->left, baseline - glyph->top, box, ink_colour);
            pen += font.character_width(character);
        }
        if (underline)
            fill_scratch(scratch, line.x, baseline + face->underline_offset(), line.width, face->underline_thickness(),
                         box, ink_colour);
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

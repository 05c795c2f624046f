#include "graphics/DrawText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "graphics/Blit.h"
#include "graphics/FontRep.h"
#include "graphics/MarkingMode.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/PixelRules.h"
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

// One pixel of a glyph blend. The channel arithmetic stays within 16 bits
// (a channel difference of at most 63 times a weight of at most 256), so
// the loops that call it vectorise over whole rows.
[[gnu::always_inline]] inline Pixel blend_pixel(Pixel d, std::uint8_t coverage, std::int16_t red,
                                                std::int16_t green, std::int16_t blue) {
    auto a = static_cast<std::int16_t>(coverage + (coverage >> 7));  // 0-255 becomes 0-256
    auto dr = static_cast<std::int16_t>(d >> 11);
    auto dg = static_cast<std::int16_t>((d >> 5) & 0x3F);
    auto db = static_cast<std::int16_t>(d & 0x1F);
    dr = static_cast<std::int16_t>(dr + (static_cast<std::int16_t>((red - dr) * a) >> 8));
    dg = static_cast<std::int16_t>(dg + (static_cast<std::int16_t>((green - dg) * a) >> 8));
    db = static_cast<std::int16_t>(db + (static_cast<std::int16_t>((blue - db) * a) >> 8));
    return static_cast<Pixel>((dr << 11) | (dg << 5) | db);
}

// Blends a row sixteen pixels at a time, passing over the sixteen whole
// where bare(i) says none of them from i on changes: much of a text's box
// has no ink, and a colour glyph is clear around its picture.
template <typename Bare, typename Blend>
[[gnu::always_inline]] inline void blend_in_sixteens(int count, Bare&& bare, Blend&& blend) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        if (bare(i))
            continue;
        for (int j = i; j < i + 16; ++j)
            blend(j);
    }
    for (; i < count; ++i)
        blend(i);
}

enum class Marking { no, yes };

}  // namespace

// Blends the colour over a row of scratch pixels by their coverage. Built
// for AVX2 and the baseline alike.
__attribute__((target_clones("avx2", "default"))) void blend_coverage_row(Pixel* out, const std::uint8_t* coverage,
                                                                          int count, Pixel colour) {
    auto red = static_cast<std::int16_t>(colour >> 11);
    auto green = static_cast<std::int16_t>((colour >> 5) & 0x3F);
    auto blue = static_cast<std::int16_t>(colour & 0x1F);
    for (int i = 0; i < count; ++i)
        out[i] = blend_pixel(out[i], coverage[i], red, green, blue);
}

namespace {

// Blends a coverage mask over the scratch pixels within an area of the
// box; the scratch's origin is the box's.
void blend_coverage(platform::Surface& scratch, const CoverageMask& mask, Rect within, Pixel colour) {
    const Rect& area = mask.area;
    Rect drawn = intersect(area, within);
    if (drawn.empty())
        return;
    for (int row = drawn.y; row < drawn.bottom(); ++row)
        blend_coverage_row(scratch.row(row) + drawn.x,
                           mask.coverage.data() + static_cast<std::ptrdiff_t>(row - area.y) * area.width +
                               (drawn.x - area.x),
                           drawn.width, colour);
}

}  // namespace

// Lays a row of colour glyph pixels over target pixels: each channel is
// the glyph's premultiplied one plus the share of the background it keeps,
// in 16-bit arithmetic as the glyph blend, so the loop vectorises. A
// transparent pixel keeps the background exactly. With marking, every pixel
// that changed gets the solid bit. Built for AVX2 and the baseline alike.
__attribute__((target_clones("avx2", "default"))) void blend_colour_row(Pixel* out, const std::uint16_t* colour,
                                                                        const std::uint16_t* keep, int count,
                                                                        bool marking) {
    auto blend = [&](int i) {
        Pixel d = out[i];
        auto k = static_cast<std::int16_t>(keep[i]);
        auto r = static_cast<std::int16_t>((colour[i] >> 11) + ((static_cast<std::int16_t>(d >> 11) * k) >> 8));
        auto g = static_cast<std::int16_t>(((colour[i] >> 5) & 0x3F) +
                                           ((static_cast<std::int16_t>((d >> 5) & 0x3F) * k) >> 8));
        auto b = static_cast<std::int16_t>((colour[i] & 0x1F) + ((static_cast<std::int16_t>(d & 0x1F) * k) >> 8));
        r = std::min<std::int16_t>(r, 31);
        g = std::min<std::int16_t>(g, 63);
        b = std::min<std::int16_t>(b, 31);
        auto blended = static_cast<Pixel>((r << 11) | (g << 5) | b);
        out[i] = marking && blended != d ? static_cast<Pixel>(blended | solid_bit) : blended;
    };
    constexpr std::uint64_t all_kept = 0x0100010001000100ULL;  // four pixels keeping all of the background
    blend_in_sixteens(
        count,
        [&](int i) {
            std::uint64_t kept[4];
            std::memcpy(kept, keep + i, sizeof kept);
            return ((kept[0] ^ all_kept) | (kept[1] ^ all_kept) | (kept[2] ^ all_kept) | (kept[3] ^ all_kept)) == 0;
        },
        blend);
}

namespace {

// Lays a colour glyph with its top-left corner at (x, y) over the pixels
// of the surface inside the area.
void blend_colour_glyph(platform::Surface& surface, const Glyph& glyph, int x, int y, Rect area, Marking marking) {
    int x0 = std::max(x, area.x);
    int y0 = std::max(y, area.y);
    int x1 = std::min(x + glyph.width, area.right());
    int y1 = std::min(y + glyph.height, area.bottom());
    if (x1 <= x0)
        return;
    for (int row = y0; row < y1; ++row) {
        std::size_t from = static_cast<std::size_t>(row - y) * static_cast<std::size_t>(glyph.width) +
                           static_cast<std::size_t>(x0 - x);
        blend_colour_row(surface.row(row) + x0, glyph.colour565.data() + from, glyph.keep.data() + from, x1 - x0,
                         marking == Marking::yes);
    }
}

// Coverage of composed text is kept for boxes up to this many ink pixels;
// larger blocks of text are rare and drawn glyph by glyph each time.
constexpr long long rendered_ink_limit = 64 * 1024;

Rect union_rect(Rect a, Rect b) {
    if (b.empty())
        return a;
    if (a.empty())
        return b;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return Rect{x0, y0, std::max(a.right(), b.right()) - x0, std::max(a.bottom(), b.bottom()) - y0};
}

// Calls the visitor with each glyph of the laid-out text that has ink, at
// its top-left corner in box coordinates, and then with each line's
// underline as a rectangle (glyph null).
template <typename Visit>
void visit_ink(FontRep& font, const TextBlock& block, Visit&& visit) {
    int ascent = font.ascent();
    const FontFace* face = font.active_face();
    bool underline = font.description().underline && face;
    for (const TextLine& line : block.lines) {
        int baseline = line.y + ascent;
        const ShapedText& shaped = font.shape(line.text, line.direction);
        for (const ShapedGlyph& placed : shaped.glyphs)
            if (const Glyph* glyph = font.glyph(placed))
                visit(glyph, Rect{line.x + placed.x + glyph->left, baseline - placed.rise - glyph->top, glyph->width,
                                  glyph->height});
        if (underline)
            visit(nullptr, Rect{line.x, baseline + face->underline_offset(), line.width, face->underline_thickness()});
    }
}

// The extent of the ink of the laid-out text in box coordinates, cut to the
// box: only pixels under a glyph or an underline can change.
Rect ink_extent(FontRep& font, const TextBlock& block, Size box) {
    Rect ink{};
    visit_ink(font, block, [&](const Glyph*, Rect at) { ink = union_rect(ink, at); });
    return intersect(ink, Rect{0, 0, box.width, box.height});
}

// Composes the coverage of every glyph and underline into masks over the
// ink: a glyph goes into the mask after the last one holding any pixel it
// touches, so pixels shared by glyphs are blended in the glyphs' order.
// Colour glyphs are kept aside to be laid over the masks.
void compose(FontRep& font, const TextBlock& block, RenderedText& composed) {
    const Rect& ink = composed.ink;
    std::size_t area = static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height);
    composed.layers.clear();
    composed.colour_glyphs.clear();
    composed.colour_overlaps = false;
    std::vector<std::uint8_t> depth(area, 0);  // how many masks hold something at each pixel
    std::vector<std::uint8_t> coloured;        // where colour glyphs have ink, once there is one
    auto pixel = [&](int x, int y) { return static_cast<std::size_t>(y - ink.y) * ink.width + (x - ink.x); };
    visit_ink(font, block, [&](const Glyph* glyph, Rect at) {
        Rect part = intersect(at, ink);
        if (glyph && glyph->coloured()) {
            composed.colour_glyphs.push_back(PlacedGlyph{glyph, Point{at.x, at.y}});
            coloured.resize(area, 0);
            for (int y = part.y; y < part.bottom(); ++y)
                for (int x = part.x; x < part.right(); ++x)
                    if (glyph->bgra[(static_cast<std::size_t>(y - at.y) * glyph->width + (x - at.x)) * 4 + 3] != 0) {
                        composed.colour_overlaps = composed.colour_overlaps || depth[pixel(x, y)] || coloured[pixel(x, y)];
                        coloured[pixel(x, y)] = 1;
                    }
            return;
        }
        auto coverage = [&](int x, int y) -> std::uint8_t {
            return glyph ? glyph->coverage[static_cast<std::size_t>(y - at.y) * glyph->width + (x - at.x)] : 255;
        };
        std::uint8_t layer = 0;
        for (int y = part.y; y < part.bottom(); ++y)
            for (int x = part.x; x < part.right(); ++x)
                if (coverage(x, y) != 0)
                    layer = std::max(layer, depth[pixel(x, y)]);
        if (layer >= composed.layers.size())
            composed.layers.push_back(CoverageMask{Rect{}, std::vector<std::uint8_t>(area, 0)});
        CoverageMask& mask = composed.layers[layer];
        mask.area = union_rect(mask.area, part);
        for (int y = part.y; y < part.bottom(); ++y)
            for (int x = part.x; x < part.right(); ++x)
                if (std::uint8_t value = coverage(x, y); value != 0) {
                    mask.coverage[pixel(x, y)] = value;
                    depth[pixel(x, y)] = static_cast<std::uint8_t>(layer + 1);
                    composed.colour_overlaps = composed.colour_overlaps || (!coloured.empty() && coloured[pixel(x, y)]);
                }
    });
    // Each mask keeps just the extent of its glyphs.
    for (CoverageMask& mask : composed.layers) {
        if (mask.area == ink)
            continue;
        std::vector<std::uint8_t> kept(static_cast<std::size_t>(mask.area.width) *
                                       static_cast<std::size_t>(mask.area.height));
        for (int y = mask.area.y; y < mask.area.bottom(); ++y)
            std::copy_n(mask.coverage.begin() + static_cast<std::ptrdiff_t>(pixel(mask.area.x, y)), mask.area.width,
                        kept.begin() + static_cast<std::ptrdiff_t>(y - mask.area.y) * mask.area.width);
        mask.coverage = std::move(kept);
    }
}

}  // namespace

// Blends the colour over a row of target pixels by their coverage, with
// the channel arithmetic of the glyph blend, and writes every pixel that
// changed with the solid bit: the glyph blend and the marking copy in one
// pass straight on the target. Built for AVX2 and the baseline alike.
__attribute__((target_clones("avx2", "default"))) void blend_marked_row(Pixel* out, const std::uint8_t* coverage,
                                                                        int count, Pixel colour) {
    auto red = static_cast<std::int16_t>(colour >> 11);
    auto green = static_cast<std::int16_t>((colour >> 5) & 0x3F);
    auto blue = static_cast<std::int16_t>(colour & 0x1F);
    auto blend = [&](int i) {
        Pixel d = out[i];
        Pixel blended = blend_pixel(d, coverage[i], red, green, blue);
        out[i] = blended == d ? d : static_cast<Pixel>(blended | solid_bit);
    };
    blend_in_sixteens(
        count,
        [&](int i) {
            std::uint64_t ink[2];
            std::memcpy(ink, coverage + i, sizeof ink);
            return (ink[0] | ink[1]) == 0;
        },
        blend);
}

namespace {

// Blends composed coverage of one mask over the target within the clip.
void blend_rendered(const RenderedText& rendered, platform::Surface& surface, Point box_origin, Rect clip,
                    Pixel ink_colour) {
    const CoverageMask& mask = rendered.layers.front();
    Rect area{box_origin.x + mask.area.x, box_origin.y + mask.area.y, mask.area.width, mask.area.height};
    Rect drawn = intersect(area, clip);
    if (drawn.empty())
        return;
    for (int y = drawn.y; y < drawn.bottom(); ++y)
        blend_marked_row(surface.row(y) + drawn.x,
                         mask.coverage.data() + static_cast<std::ptrdiff_t>(y - area.y) * area.width +
                             (drawn.x - area.x),
                         drawn.width, ink_colour);
}

// Draws composed text of several masks or with colour glyphs within the
// region (target coordinates): the ink's extent there is copied into the
// scratch surface, the masks and then (when asked) the colour glyphs are
// blended there, and the result is copied back within the clip, marking
// what the text changed.
void draw_layers(const RenderedText& rendered, platform::Surface& surface, Rect box_rect, Rect clip, Rect region,
                 bool with_colour, Pixel ink_colour) {
    Size box{box_rect.width, box_rect.height};
    const Rect& ink = rendered.ink;
    if (!ensure_scratch(box))
        return;
    platform::Surface& scratch = scratch_surface();
    // The marking copy writes every pixel outside the ink back as it was; so
    // both copies cover just the ink's extent.
    Rect under = intersect(intersect(Rect{box_rect.x + ink.x, box_rect.y + ink.y, ink.width, ink.height}, region),
                           Rect{0, 0, surface.width(), surface.height()});
    if (under.empty())
        return;
    blit(scratch, under.x - box_rect.x, under.y - box_rect.y, under.width, under.height, surface, under.x, under.y,
         Rect{0, 0, box.width, box.height}, OpaqueCopyMode::shared());
    Rect within{under.x - box_rect.x, under.y - box_rect.y, under.width, under.height};
    for (const CoverageMask& mask : rendered.layers)
        blend_coverage(scratch, mask, within, ink_colour);
    if (with_colour)
        for (const PlacedGlyph& placed : rendered.colour_glyphs)
            blend_colour_glyph(scratch, *placed.glyph, placed.at.x, placed.at.y, Rect{0, 0, box.width, box.height},
                               Marking::no);
    static const MarkingMode marking;
    blit(surface, under.x, under.y, under.width, under.height, scratch, under.x - box_rect.x, under.y - box_rect.y,
         intersect(clip, region), marking);
}

// The parts of the area outside the hole: bands above and below it and
// pieces to its left and right.
std::array<Rect, 4> outside(Rect area, Rect hole) {
    hole = intersect(hole, area);
    if (hole.empty())
        return {area, Rect{}, Rect{}, Rect{}};
    return {Rect{area.x, area.y, area.width, hole.y - area.y},
            Rect{area.x, hole.bottom(), area.width, area.bottom() - hole.bottom()},
            Rect{area.x, hole.y, hole.x - area.x, hole.height},
            Rect{hole.right(), hole.y, area.right() - hole.right(), hole.height}};
}

}  // namespace

Rect draw_text(FontRep& font, Canvas& target, Colour colour, std::u16string_view text, const TextBox& text_box) {
    Size box = text_box.size;
    if (text.empty() || box.width <= 0 || box.height <= 0)
        return Rect{};
    unsigned flags = horizontal_alignment_flag(text_box.horizontal_alignment) |
                     vertical_alignment_flag(text_box.vertical_alignment) | text_box.flags | text_end_ellipsis |
                     text_word_ellipsis;
    if ((flags & text_calculate_rect) || !target.surface)
        return layout_text(font, text, box, flags).bounds;

    std::size_t hash = std::hash<std::u16string_view>{}(text);
    const RenderedText* rendered = font.rendered_text(text, hash, box, flags);
    // Text too large to keep is composed for this drawing only.
    RenderedText passing;
    if (!rendered) {
        TextBlock block = layout_text(font, text, box, flags);
        Rect ink = ink_extent(font, block, box);
        bool keep = static_cast<long long>(ink.width) * ink.height <= rendered_ink_limit;
        RenderedText& composed = keep ? font.next_rendered_text() : passing;
        composed = RenderedText{keep ? std::u16string(text) : std::u16string(), box, flags, hash, block.bounds,
                                ink, {}, {}};
        compose(font, block, composed);
        rendered = &composed;
    }
    Pixel ink_colour = platform::rgb565(colour.red, colour.green, colour.blue);
    Rect box_rect{target.x + text_box.position.x, target.y + text_box.position.y, box.width, box.height};
    Rect clip = box_rect;
    if (text_box.clip)
        clip = Rect{target.x + text_box.clip->x, target.y + text_box.clip->y, text_box.clip->width,
                    text_box.clip->height};
    // The clip lies inside the target's area and so inside the surface.
    clip = intersect(clip, target.area());
    const Rect& ink = rendered->ink;
    if (!rendered->colour_overlaps) {
        // Pixels under one glyph go straight onto the target; only where
        // later masks lie (kerned letters, marks) are they blended in turn
        // on a copy first.
        Rect stacked{};
        for (std::size_t i = 1; i < rendered->layers.size(); ++i)
            stacked = union_rect(stacked, rendered->layers[i].area);
        stacked = intersect(Rect{box_rect.x + stacked.x, box_rect.y + stacked.y, stacked.width, stacked.height},
                            clip);
        if (!rendered->layers.empty())
            for (Rect piece : outside(clip, stacked))
                if (!piece.empty())
                    blend_rendered(*rendered, *target.surface, Point{box_rect.x, box_rect.y}, piece, ink_colour);
        if (!stacked.empty())
            draw_layers(*rendered, *target.surface, box_rect, clip, stacked, false, ink_colour);
        Rect inside = intersect(clip, Rect{box_rect.x, box_rect.y, box.width, box.height});
        for (const PlacedGlyph& placed : rendered->colour_glyphs)
            blend_colour_glyph(*target.surface, *placed.glyph, box_rect.x + placed.at.x, box_rect.y + placed.at.y,
                               inside, Marking::yes);
    } else if (!ink.empty()) {
        draw_layers(*rendered, *target.surface, box_rect, clip, clip, true, ink_colour);
    }
    return rendered->bounds;
}

}  // namespace parlex

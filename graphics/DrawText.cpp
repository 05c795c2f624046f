#include "graphics/DrawText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "graphics/Blit.h"
#include "graphics/FontRep.h"
#include "graphics/MarkingMode.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/PixelRules.h"
#include "graphics/TextBlends.h"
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

// The pixels of the surface in the area.
PixelBlock pixels_in(platform::Surface& surface, Rect area) {
    return PixelBlock{surface.row(area.y) + area.x, surface.pitch(), area.width, area.height};
}

// The rows of values laid over an area (width values a row) from the point
// (x, y) of the area on.
template <typename T>
ValueRows<T> values_from(const std::vector<T>& values, Rect area, int x, int y) {
    return ValueRows<T>{values.data() + static_cast<std::ptrdiff_t>(y - area.y) * area.width + (x - area.x),
                        area.width};
}

// Blends a coverage mask over the scratch pixels within an area of the
// box; the scratch's origin is the box's.
void blend_coverage(platform::Surface& scratch, const CoverageMask& mask, Rect within, Pixel colour) {
    Rect drawn = intersect(mask.area, within);
    if (drawn.empty())
        return;
    blend_coverage_rows(pixels_in(scratch, drawn), values_from(mask.coverage, mask.area, drawn.x, drawn.y), colour);
}

// Lays a colour glyph with its top-left corner at (x, y) over the pixels
// of the surface inside the area.
void blend_colour_glyph(platform::Surface& surface, const Glyph& glyph, int x, int y, Rect area, Marking marking) {
    Rect at{x, y, glyph.width, glyph.height};
    Rect drawn = intersect(at, area);
    if (drawn.empty())
        return;
    blend_colour_rows(pixels_in(surface, drawn), values_from(glyph.colour565, at, drawn.x, drawn.y),
                      values_from(glyph.keep, at, drawn.x, drawn.y), marking);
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

// Widens each rectangle of later glyphs to sixteen pixels within the ink,
// so that their rows are blended whole sixteens at a time, and joins the
// ones that then overlap. A pixel that only the first mask covers comes
// out the same blended in turn on a copy as straight on the target.
void group_stacked(std::vector<Rect>& stacked, Rect ink) {
    int least = std::min(16, ink.width);
    for (Rect& rect : stacked)
        if (rect.width < least)
            rect = Rect{std::min(rect.x, ink.right() - least), rect.y, least, rect.height};
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < stacked.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < stacked.size() && !joined; ++j)
                if (!intersect(stacked[i], stacked[j]).empty()) {
                    stacked[i] = union_rect(stacked[i], stacked[j]);
                    stacked.erase(stacked.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
    }
}

// The coverage of each mask over the place.
StackedCoverage stacked_coverage(const std::vector<CoverageMask>& layers, Rect place) {
    StackedCoverage stacked{place, {}};
    for (const CoverageMask& mask : layers) {
        std::vector<std::uint8_t>& coverage = stacked.layers.emplace_back(
            static_cast<std::size_t>(place.width) * static_cast<std::size_t>(place.height), 0);
        Rect shared = intersect(mask.area, place);
        for (int y = shared.y; y < shared.bottom(); ++y)
            std::copy_n(values_from(mask.coverage, mask.area, shared.x, y).first, shared.width,
                        coverage.begin() + static_cast<std::ptrdiff_t>(y - place.y) * place.width + (shared.x - place.x));
    }
    return stacked;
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
    composed.stacked.clear();
    std::vector<Rect> stacked;  // the parts of the glyphs of later masks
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
        if (layer > 0)
            stacked.push_back(part);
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
    group_stacked(stacked, ink);
    for (Rect place : stacked)
        composed.stacked.push_back(stacked_coverage(composed.layers, place));
}

// Blends composed coverage of one mask over the target within the clip.
void blend_rendered(const RenderedText& rendered, platform::Surface& surface, Point box_origin, Rect clip,
                    Pixel ink_colour) {
    const CoverageMask& mask = rendered.layers.front();
    Rect area{box_origin.x + mask.area.x, box_origin.y + mask.area.y, mask.area.width, mask.area.height};
    Rect drawn = intersect(area, clip);
    if (drawn.empty())
        return;
    blend_marked_rows(pixels_in(surface, drawn), values_from(mask.coverage, area, drawn.x, drawn.y), ink_colour);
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

// Blends the masks in turn where later ones lie, within the hole (target
// coordinates), marking what they changed; through the scratch surface when
// there are more masks than one pass takes.
void draw_stacked(const StackedCoverage& stacked, platform::Surface& surface, Rect box_rect, Rect hole,
                  Pixel ink_colour) {
    Rect area{box_rect.x + stacked.area.x, box_rect.y + stacked.area.y, stacked.area.width, stacked.area.height};
    int count = static_cast<int>(stacked.layers.size());
    if (count > blend_layer_limit) {
        platform::Surface& scratch = scratch_surface();
        if (!ensure_scratch(Size{hole.width, hole.height}))
            return;
        blit(scratch, 0, 0, hole.width, hole.height, surface, hole.x, hole.y, Rect{0, 0, hole.width, hole.height},
             OpaqueCopyMode::shared());
        for (const std::vector<std::uint8_t>& coverage : stacked.layers)
            blend_coverage_rows(pixels_in(scratch, Rect{0, 0, hole.width, hole.height}),
                                values_from(coverage, area, hole.x, hole.y), ink_colour);
        static const MarkingMode marking;
        blit(surface, hole.x, hole.y, hole.width, hole.height, scratch, 0, 0, hole, marking);
        return;
    }
    ValueRows<std::uint8_t> layers[blend_layer_limit];
    for (int i = 0; i < count; ++i)
        layers[i] = values_from(stacked.layers[static_cast<std::size_t>(i)], area, hole.x, hole.y);
    blend_layers_marked_rows(pixels_in(surface, hole), layers, count, ink_colour);
}

// The parts of the area outside every hole; the holes do not overlap.
std::vector<Rect> outside_all(Rect area, const std::vector<Rect>& holes) {
    std::vector<Rect> pieces{area};
    for (Rect hole : holes)
        for (std::size_t i = 0, count = pieces.size(); i < count; ++i) {
            if (intersect(pieces[i], hole).empty())
                continue;
            std::array<Rect, 4> parts = outside(pieces[i], hole);
            pieces[i] = parts[0];
            pieces.insert(pieces.end(), parts.begin() + 1, parts.end());
        }
    std::erase_if(pieces, [](const Rect& piece) { return piece.empty(); });
    return pieces;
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
        std::vector<Rect> holes;
        for (const StackedCoverage& stacked : rendered->stacked)
            if (Rect hole = intersect(Rect{box_rect.x + stacked.area.x, box_rect.y + stacked.area.y,
                                           stacked.area.width, stacked.area.height},
                                      clip);
                !hole.empty()) {
                holes.push_back(hole);
                draw_stacked(stacked, *target.surface, box_rect, hole, ink_colour);
            }
        if (!rendered->layers.empty())
            for (Rect piece : outside_all(clip, holes))
                blend_rendered(*rendered, *target.surface, Point{box_rect.x, box_rect.y}, piece, ink_colour);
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

#include "graphics/TextBlends.h"

#include <algorithm>
#include <cstring>

#include "graphics/PixelRules.h"

// The vector helpers below, and the lambdas the kernels hand them, are
// always inlined into each build of the kernels and never called across a
// build's boundary, so how a vector argument is passed between builds does
// not matter. (An unoptimised build that called a lambda out of line from
// the AVX2 build would pass its 32-byte result the other way.)
#pragma GCC diagnostic ignored "-Wpsabi"

namespace parlex {

namespace {

constexpr int block = 16;

// Sixteen pixels, or sixteen 16-bit values, as one vector: one AVX2
// register, or two of the baseline's.
using Words = std::uint16_t __attribute__((vector_size(32)));
using SignedWords = std::int16_t __attribute__((vector_size(32)));
using Bytes = std::uint8_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Words load(const std::uint16_t* from) {
    Words words;
    std::memcpy(&words, from, sizeof words);
    return words;
}

[[gnu::always_inline]] inline Words load_widened(const std::uint8_t* from) {
    Bytes bytes;
    std::memcpy(&bytes, from, sizeof bytes);
    return __builtin_convertvector(bytes, Words);
}

// Sixteen pixels of a glyph blend: each channel moves toward the colour's
// by the coverage (0-255 read as 0-256), rounded down. The arithmetic stays
// within 16 bits: a channel difference of at most 63 times at most 256.
[[gnu::always_inline]] inline Words blend_pixels(Words d, Words coverage, SignedWords red, SignedWords green,
                                                 SignedWords blue) {
    auto a = reinterpret_cast<SignedWords>(coverage + (coverage >> 7));
    auto dr = reinterpret_cast<SignedWords>(d >> 11);
    auto dg = reinterpret_cast<SignedWords>((d >> 5) & 0x3F);
    auto db = reinterpret_cast<SignedWords>(d & 0x1F);
    dr += ((red - dr) * a) >> 8;
    dg += ((green - dg) * a) >> 8;
    db += ((blue - db) * a) >> 8;
    return reinterpret_cast<Words>((dr << 11) | (dg << 5) | db);
}

// The blended pixels with the solid bit on every one that changed.
[[gnu::always_inline]] inline Words marked(Words before, Words blended) {
    auto changed = reinterpret_cast<Words>(blended != before);
    return blended | (changed & solid_bit);
}

// Writes blended(i), the new values of the sixteen pixels from i, over
// every pixel of a row of at least sixteen, passing over the sixteen from i
// whole where bare(i) says none of them changes: much of a text's box has
// no ink, and a colour glyph is clear around its picture. The end of the
// row is its last sixteen pixels, of which only those not yet written are
// stored: the others' new values, computed from pixels already blended,
// are dropped.
template <typename Bare, typename Blended>
[[gnu::always_inline]] inline void write_in_sixteens(Pixel* out, int count, Bare&& bare, Blended&& blended) {
    int i = 0;
    for (; i + block <= count; i += block) {
        if (bare(i))
            continue;
        Words pixels = blended(i);
        std::memcpy(out + i, &pixels, sizeof pixels);
    }
    int last = count - block;
    if (i == count || bare(last))
        return;
    constexpr Words lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    auto fresh = lane >= static_cast<std::uint16_t>(i - last);
    Words pixels = fresh ? blended(last) : load(out + last);
    std::memcpy(out + last, &pixels, sizeof pixels);
}

// A row shorter than sixteen pixels goes through sixteen-pixel copies of
// its pixels and inputs; what lies past its end is computed and dropped.
template <typename T>
struct Padded {
    T values[block] = {};
    Padded() = default;
    Padded(const T* from, int count) { std::memcpy(values, from, static_cast<std::size_t>(count) * sizeof(T)); }
};

// Eight bytes from memory as one scalar: the tests for bare pixels read
// them this way, straight into general registers, rather than through a
// vector that would have to be taken apart again.
[[gnu::always_inline]] inline std::uint64_t eight_bytes(const void* from) {
    std::uint64_t value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

[[gnu::always_inline]] inline bool bare_coverage(const std::uint8_t* coverage) {
    return (eight_bytes(coverage) | eight_bytes(coverage + 8)) == 0;
}

// True when all sixteen shares keep all of the background (256 each).
[[gnu::always_inline]] inline bool bare_keep(const std::uint16_t* keep) {
    constexpr std::uint64_t all_kept = 0x0100010001000100ULL;
    return ((eight_bytes(keep) ^ all_kept) | (eight_bytes(keep + 4) ^ all_kept) | (eight_bytes(keep + 8) ^ all_kept) |
            (eight_bytes(keep + 12) ^ all_kept)) == 0;
}

// The three channels of a colour, each in every lane.
struct Channels {
    SignedWords red = {}, green = {}, blue = {};
    explicit Channels(Pixel colour) {
        red += static_cast<std::int16_t>(colour >> 11);
        green += static_cast<std::int16_t>((colour >> 5) & 0x3F);
        blue += static_cast<std::int16_t>(colour & 0x1F);
    }
};

template <bool Marking>
[[gnu::always_inline]] inline void blend_sixteens(Pixel* out, const std::uint8_t* coverage, int count,
                                                  const Channels& colour) {
    write_in_sixteens(
        out, count, [&](int i) __attribute__((always_inline)) { return bare_coverage(coverage + i); },
        [&](int i) __attribute__((always_inline)) {
            Words d = load(out + i);
            Words blended = blend_pixels(d, load_widened(coverage + i), colour.red, colour.green, colour.blue);
            if constexpr (Marking)
                return marked(d, blended);
            return blended;
        });
}

template <bool Marking>
[[gnu::always_inline]] inline void blend_rows(PixelBlock out, ValueRows<std::uint8_t> coverage, Pixel colour) {
    if (out.width <= 0)
        return;
    Channels channels(colour);
    for (int y = 0; y < out.height; ++y) {
        Pixel* row = out.row(y);
        const std::uint8_t* ink = coverage.row(y);
        if (out.width >= block) {
            blend_sixteens<Marking>(row, ink, out.width, channels);
            continue;
        }
        Padded<Pixel> pixels(row, out.width);
        Padded<std::uint8_t> padded_ink(ink, out.width);
        blend_sixteens<Marking>(pixels.values, padded_ink.values, block, channels);
        std::memcpy(row, pixels.values, static_cast<std::size_t>(out.width) * sizeof(Pixel));
    }
}

// Sixteen colour glyph pixels over the background: each channel of the
// background times its share stays within 16 bits (at most 63 times 256).
[[gnu::always_inline]] inline Words lay_colour(Words d, Words colour, Words keep) {
    Words r = (colour >> 11) + (((d >> 11) * keep) >> 8);
    Words g = ((colour >> 5) & 0x3F) + ((((d >> 5) & 0x3F) * keep) >> 8);
    Words b = (colour & 0x1F) + (((d & 0x1F) * keep) >> 8);
    r = r < 31 ? r : 31;
    g = g < 63 ? g : 63;
    b = b < 31 ? b : 31;
    return (r << 11) | (g << 5) | b;
}

template <bool Marking>
[[gnu::always_inline]] inline void colour_sixteens(Pixel* out, const std::uint16_t* colour, const std::uint16_t* keep,
                                                   int count) {
    auto bare = [&](int i) __attribute__((always_inline)) { return bare_keep(keep + i); };
    auto blended = [&](int i) __attribute__((always_inline)) {
        Words d = load(out + i);
        Words laid = lay_colour(d, load(colour + i), load(keep + i));
        if constexpr (Marking)
            return marked(d, laid);
        return laid;
    };
    write_in_sixteens(out, count, bare, blended);
}

template <bool Marking>
[[gnu::always_inline]] inline void colour_rows(PixelBlock out, ValueRows<std::uint16_t> colour,
                                               ValueRows<std::uint16_t> keep) {
    if (out.width <= 0)
        return;
    for (int y = 0; y < out.height; ++y) {
        Pixel* row = out.row(y);
        if (out.width >= block) {
            colour_sixteens<Marking>(row, colour.row(y), keep.row(y), out.width);
            continue;
        }
        Padded<Pixel> pixels(row, out.width);
        Padded<std::uint16_t> colours(colour.row(y), out.width);
        Padded<std::uint16_t> shares(keep.row(y), out.width);
        colour_sixteens<Marking>(pixels.values, colours.values, shares.values, block);
        std::memcpy(row, pixels.values, static_cast<std::size_t>(out.width) * sizeof(Pixel));
    }
}

// Sixteen pixels with every layer of coverage blended in turn, the solid
// bit on each that changed.
[[gnu::always_inline]] inline Words blend_layers(Words d, const std::uint8_t* const* inks, int layer_count,
                                                 const Channels& colour) {
    Words blended = d;
    for (int layer = 0; layer < layer_count; ++layer)
        blended = blend_pixels(blended, load_widened(inks[layer]), colour.red, colour.green, colour.blue);
    return marked(d, blended);
}

[[gnu::always_inline]] inline void layers_rows(PixelBlock out, const ValueRows<std::uint8_t>* layers, int layer_count, Pixel colour) {
    Channels channels(colour);
    const std::uint8_t* inks[blend_layer_limit];
    for (int y = 0; y < out.height; ++y) {
        Pixel* row = out.row(y);
        if (out.width >= block) {
            write_in_sixteens(
                row, out.width, [](int) { return false; },
                [&](int i) __attribute__((always_inline)) {
                    for (int layer = 0; layer < layer_count; ++layer)
                        inks[layer] = layers[layer].row(y) + i;
                    return blend_layers(load(row + i), inks, layer_count, channels);
                });
            continue;
        }
        Padded<Pixel> pixels(row, out.width);
        Padded<std::uint8_t> padded[blend_layer_limit];
        for (int layer = 0; layer < layer_count; ++layer) {
            padded[layer] = Padded<std::uint8_t>(layers[layer].row(y), out.width);
            inks[layer] = padded[layer].values;
        }
        Words blended = blend_layers(load(pixels.values), inks, layer_count, channels);
        std::memcpy(row, &blended, static_cast<std::size_t>(out.width) * sizeof(Pixel));
    }
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) void blend_layers_marked_rows(PixelBlock out,
                                                                                const ValueRows<std::uint8_t>* layers,
                                                                                int layer_count, Pixel colour) {
    if (out.width <= 0 || layer_count <= 0)
        return;
    layers_rows(out, layers, std::min(layer_count, blend_layer_limit), colour);
}

__attribute__((target_clones("avx2", "default"))) void blend_coverage_rows(PixelBlock out,
                                                                           ValueRows<std::uint8_t> coverage,
                                                                           Pixel colour) {
    blend_rows<false>(out, coverage, colour);
}

__attribute__((target_clones("avx2", "default"))) void blend_marked_rows(PixelBlock out,
                                                                         ValueRows<std::uint8_t> coverage,
                                                                         Pixel colour) {
    blend_rows<true>(out, coverage, colour);
}

__attribute__((target_clones("avx2", "default"))) void blend_colour_rows(PixelBlock out,
                                                                         ValueRows<std::uint16_t> colour,
                                                                         ValueRows<std::uint16_t> keep,
                                                                         Marking marking) {
    if (marking == Marking::yes)
        colour_rows<true>(out, colour, keep);
    else
        colour_rows<false>(out, colour, keep);
}

}  // namespace parlex

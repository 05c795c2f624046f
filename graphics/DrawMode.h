#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "graphics/Canvas.h"
#include "graphics/PixelRules.h"

namespace parlex {

// A row operation: how source pixels are combined with destination pixels.
// Every blit and fill resolves its clipping once and then hands whole rows
// to one of these, so the per-pixel work never sees a bounds check or a
// virtual call. The four row forms serve 1:1 copies, scaled copies (source
// positions in fixed point with 10 fraction bits), the pixel-doubled copies
// of skins drawn at scale shift 1, and the repeated middle band of pictures.
class DrawMode {
public:
    virtual ~DrawMode() = default;
    // destination[i] combined with source[i] for every i in [begin, end).
    virtual void row(Pixel* begin, Pixel* end, const Pixel* source) const = 0;
    // The source index of destination pixel i is (start + i * step) >> 10.
    virtual void stretched_row(Pixel* begin, Pixel* end, const Pixel* source_row, int start, int step) const = 0;
    // The source index of destination pixel i is (start + i) >> shift.
    virtual void shifted_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift) const = 0;
    // As the shifted row, but the unshifted index jumps back to wrap_start
    // whenever it reaches wrap_end.
    virtual void wrapped_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift,
                             int wrap_start, int wrap_end) const = 0;
    virtual std::unique_ptr<DrawMode> clone() const = 0;
};

// The 1:1 row of any per-pixel rule as a plain counted loop, which the
// compiler vectorises once the rule is inlined into it.
template <typename Rule>
[[gnu::always_inline]] inline void plain_row(const Rule& rule, Pixel* destination, std::ptrdiff_t count,
                                             const Pixel* source) {
    for (std::ptrdiff_t i = 0; i < count; ++i)
        destination[i] = rule(source[i], destination[i]);
}

// The 1:1 rows of the rules that skins and text use on every frame, built
// once per instruction set (RowKernels.cpp) so that one binary runs the
// widest vectors the processor has. Rows of whole frames go through these.
void fast_row(const KeyRule& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source);
void fast_row(const TranslucentRule<1>& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source);
void fast_row(const TranslucentRule<2>& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source);
void fast_row(const TranslucentRule<3>& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source);
void fast_row(const SolidOnlyRule& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source);
void fast_row(const MarkingRule& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source);
void fast_row(const FadeRule& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source);
// Writes the colour over count pixels, as whole vectors where it can.
void fast_fill(Pixel* destination, std::ptrdiff_t count, Pixel colour);

template <typename Rule>
concept HasFastRow = requires(const Rule& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source) {
    fast_row(rule, destination, count, source);
};

// The four row forms written once for any per-pixel rule. `Rule` is a small
// value type with `Pixel operator()(Pixel source, Pixel destination) const`;
// being inlined into plain counted loops lets the compiler vectorise them.
template <typename Rule>
struct RowKernels {
    static void row(const Rule& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source) {
        // Short runs (glyph columns, picture borders) stay inline; the call
        // through the instruction-set dispatch pays off on longer ones.
        if constexpr (HasFastRow<Rule>) {
            if (count >= 32) {
                fast_row(rule, destination, count, source);
                return;
            }
        }
        plain_row(rule, destination, count, source);
    }

    static void stretched(const Rule& rule, Pixel* destination, std::ptrdiff_t count, const Pixel* source_row,
                          int start, int step) {
        int position = start;
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            destination[i] = rule(source_row[position >> 10], destination[i]);
            position += step;
        }
    }

    static void shifted(const Rule& rule, Pixel* destination, const Pixel* source_row, int start, int count,
                        int shift) {
        if (shift == 0) {
            row(rule, destination, count, source_row + start);
            return;
        }
        if (shift == 1) {
            // Pixel doubling: an odd start first takes the second half of a source pixel.
            int i = 0;
            if ((start & 1) && count > 0) {
                destination[0] = rule(source_row[start >> 1], destination[0]);
                i = 1;
            }
            const Pixel* source = source_row + ((start + i) >> 1);
            int pairs = (count - i) / 2;
            Pixel* out = destination + i;
            for (int k = 0; k < pairs; ++k) {
                out[2 * k] = rule(source[k], out[2 * k]);
                out[2 * k + 1] = rule(source[k], out[2 * k + 1]);
            }
            if ((count - i) & 1)
                out[2 * pairs] = rule(source[pairs], out[2 * pairs]);
            return;
        }
        for (int i = 0; i < count; ++i)
            destination[i] = rule(source_row[(start + i) >> shift], destination[i]);
    }

    static void wrapped(const Rule& rule, Pixel* destination, const Pixel* source_row, int start, int count,
                        int shift, int wrap_start, int wrap_end) {
        int period = wrap_end - wrap_start;
        if (period <= 0) {
            // An empty band has nothing to repeat; every pixel takes the wrap start.
            for (int i = 0; i < count; ++i)
                destination[i] = rule(source_row[wrap_start >> shift], destination[i]);
            return;
        }
        int index = start;
        if (index < wrap_start || index >= wrap_end)
            index = wrap_start + ((index - wrap_start) % period + period) % period;
        if (period < narrow_band && count > 2 * period) {
            repeated(rule, destination, source_row, index, count, shift, wrap_start, period);
            return;
        }
        // Whole runs up to the wrap end go through the shifted form, so a
        // wide band costs a few calls per row instead of a test per pixel.
        while (count > 0) {
            int run = wrap_end - index;
            if (run > count)
                run = count;
            shifted(rule, destination, source_row, index, run, shift);
            destination += run;
            count -= run;
            index = wrap_start;
        }
    }

    // A band narrower than this repeats through a strip.
    static constexpr int narrow_band = 32;

    // The middle of a framed picture is often a pixel or two wide, which
    // would make every run of the wrapped form a call for a few pixels.
    // Such a band is laid out once in a strip, repeated and shifted as the
    // destination sees it, as many whole periods as fit; the row then goes
    // through the strip in long runs of the 1:1 form.
    static void repeated(const Rule& rule, Pixel* destination, const Pixel* source_row, int index, int count,
                         int shift, int wrap_start, int period) {
        constexpr int strip_pixels = 256;
        Pixel strip[strip_pixels];
        int length = strip_pixels / period * period;
        int phase = index - wrap_start;
        int filled = std::min(length, phase + count);
        for (int k = 0; k < period; ++k)
            strip[k] = source_row[(wrap_start + k) >> shift];
        // Whole periods double up to the part of the strip the row needs.
        for (int laid = period; laid < filled; laid *= 2)
            std::memcpy(strip + laid, strip, static_cast<std::size_t>(std::min(laid, filled - laid)) * sizeof(Pixel));
        while (count > 0) {
            int run = std::min(count, length - phase);
            row(rule, destination, run, strip + phase);
            destination += run;
            count -= run;
            phase = 0;
        }
    }
};

// A draw mode defined by its per-pixel rule alone.
template <typename Rule>
class RuleDrawMode : public DrawMode {
public:
    RuleDrawMode() = default;
    explicit RuleDrawMode(Rule rule) : m_rule(rule) {}

    void row(Pixel* begin, Pixel* end, const Pixel* source) const override {
        RowKernels<Rule>::row(m_rule, begin, end - begin, source);
    }
    void stretched_row(Pixel* begin, Pixel* end, const Pixel* source_row, int start, int step) const override {
        RowKernels<Rule>::stretched(m_rule, begin, end - begin, source_row, start, step);
    }
    void shifted_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift) const override {
        RowKernels<Rule>::shifted(m_rule, destination, source_row, start, count, shift);
    }
    void wrapped_row(Pixel* destination, const Pixel* source_row, int start, int count, int shift, int wrap_start,
                     int wrap_end) const override {
        RowKernels<Rule>::wrapped(m_rule, destination, source_row, start, count, shift, wrap_start, wrap_end);
    }
    std::unique_ptr<DrawMode> clone() const override { return std::make_unique<RuleDrawMode<Rule>>(m_rule); }

private:
    Rule m_rule{};
};

// A draw mode that rewrites the destination span by itself and never reads
// a source, so all four row forms come down to the same span. `Derived`
// provides `void span(Pixel* begin, Pixel* end) const`.
template <typename Derived>
class SpanDrawMode : public DrawMode {
public:
    void row(Pixel* begin, Pixel* end, const Pixel*) const override { derived().span(begin, end); }
    void stretched_row(Pixel* begin, Pixel* end, const Pixel*, int, int) const override { derived().span(begin, end); }
    void shifted_row(Pixel* destination, const Pixel*, int, int count, int) const override {
        derived().span(destination, destination + count);
    }
    void wrapped_row(Pixel* destination, const Pixel*, int, int count, int, int, int) const override {
        derived().span(destination, destination + count);
    }

private:
    const Derived& derived() const { return static_cast<const Derived&>(*this); }
};

}  // namespace parlex

// Speed of the pixel engine on a 480x800 frame, each figure against a peer
// measured in the same run: memcpy/memset for the plain copies and fills,
// pixman for compositing, a plain blit for pictures and FreeType rendering
// from scratch for cached text. Each ratio is peer time / our time, so a
// figure above 1 means we are faster than the peer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <pixman.h>

#include "bench/support/BenchDevice.h"
#include "bench/support/BenchRunner.h"

#include "graphics/Bitmap.h"
#include "graphics/Blit.h"
#include "graphics/ColourFillMode.h"
#include "graphics/DrawText.h"
#include "graphics/FontRep.h"
#include "graphics/OpaqueCopyMode.h"
#include "graphics/PictureModes.h"
#include "graphics/Picture.h"
#include "platform/Platform.h"

namespace {

using namespace parlex;

constexpr int frame_width = 480;
constexpr int frame_height = 800;

// Holds one shared source and destination frame for every benchmark, plus pixman images made over
// the same pixel memory, so our blits and pixman's composites read and write identical bytes.
struct Frames {
    platform::Surface source = platform::Surface::create_memory(frame_width, frame_height);
    platform::Surface destination = platform::Surface::create_memory(frame_width, frame_height);
    pixman_image_t* pixman_source = nullptr;
    pixman_image_t* pixman_destination = nullptr;
    pixman_image_t* half_mask = nullptr;

    Frames() {
        // A fixed seed gives every run, and every case in it, the same pixels, so the ratios
        // compare like with like.
        std::mt19937 random(1);
        for (int y = 0; y < frame_height; ++y)
            for (int x = 0; x < frame_width; ++x) {
                // A skin-like mixture: keyed, solid and dark translucent pixels.
                unsigned kind = random() % 8;
                // One pixel in eight is 0xF81F, four in eight are random with bit 0x20 forced on,
                // and three in eight are random masked with 0x39C7, which gives the mixture of
                // kinds named above.
                std::uint16_t value = kind == 0 ? 0xF81F : kind < 5 ? static_cast<std::uint16_t>(random() | 0x20)
                                                                    : static_cast<std::uint16_t>(random() & 0x39C7);
                source.row(y)[x] = value;
                destination.row(y)[x] = static_cast<std::uint16_t>(random());
            }
        // pixman wraps the surfaces' pixels rather than copying them, so writes through either
        // side show up in the other, and the surfaces must outlive these images.
        pixman_source = pixman_image_create_bits(PIXMAN_r5g6b5, frame_width, frame_height,
                                                 reinterpret_cast<uint32_t*>(source.pixels()), source.pitch());
        pixman_destination = pixman_image_create_bits(PIXMAN_r5g6b5, frame_width, frame_height,
                                                      reinterpret_cast<uint32_t*>(destination.pixels()),
                                                      destination.pitch());
        // pixman colour channels run to 0xFFFF, so an alpha of 0x8000 is about half; this solid
        // mask turns OVER into the half-translucent peer of BM_blit_translucent_half.
        pixman_color_t half{0, 0, 0, 0x8000};
        half_mask = pixman_image_create_solid_fill(&half);
    }
    // Only the pixman images need explicit release; the surfaces are members and are destroyed
    // after this body runs.
    ~Frames() {
        pixman_image_unref(pixman_source);
        pixman_image_unref(pixman_destination);
        pixman_image_unref(half_mask);
    }
};

Frames& frames() {
    // Built on the first call, which each benchmark makes before its timed loop, so filling
    // 384,000 pixels is never timed.
    static Frames instance;
    return instance;
}

const Rect whole{0, 0, frame_width, frame_height};

// Each pass draws the whole source onto the destination at the origin through the given mode;
// ClobberMemory keeps the compiler from dropping the writes.
void blit_with(benchmark::State& state, const DrawMode& mode) {
    Frames& f = frames();
    for (auto _ : state) {
        blit(f.destination, 0, 0, frame_width, frame_height, f.source, 0, 0, whole, mode);
        benchmark::ClobberMemory();
    }
}

void BM_memcpy(benchmark::State& state) {
    Frames& f = frames();
    for (auto _ : state) {
        for (int y = 0; y < frame_height; ++y)
            std::memcpy(f.destination.row(y), f.source.row(y), frame_width * 2);
        benchmark::ClobberMemory();
    }
}

void BM_memset(benchmark::State& state) {
    Frames& f = frames();
    for (auto _ : state) {
        for (int y = 0; y < frame_height; ++y)
            std::memset(f.destination.row(y), 0x5A, frame_width * 2);
        benchmark::ClobberMemory();
    }
}

void BM_blit_opaque(benchmark::State& state) { blit_with(state, OpaqueCopyMode::shared()); }
void BM_blit_key(benchmark::State& state) { blit_with(state, mode_for_level(0)); }
void BM_blit_translucent_half(benchmark::State& state) { blit_with(state, mode_for_level(2)); }
void BM_blit_solid(benchmark::State& state) { blit_with(state, mode_for_level(4)); }

void BM_fill(benchmark::State& state) {
    Frames& f = frames();
    // 0x5A5A is the byte 0x5A twice, so this fill, the memset and pixman_fill all write the same
    // frame.
    ColourFillMode mode(0x5A5A);
    for (auto _ : state) {
        fill(f.destination, whole, whole, mode);
        benchmark::ClobberMemory();
    }
}

void BM_pixman_src(benchmark::State& state) {
    Frames& f = frames();
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, f.pixman_source, nullptr, f.pixman_destination, 0, 0, 0, 0, 0, 0,
                                 frame_width, frame_height);
        benchmark::ClobberMemory();
    }
}

void BM_pixman_fill(benchmark::State& state) {
    Frames& f = frames();
    for (auto _ : state) {
        // pixman_fill counts the stride in 32-bit words, hence pitch() / 4, and 16 is the bits per
        // pixel.
        pixman_fill(reinterpret_cast<uint32_t*>(f.destination.pixels()), f.destination.pitch() / 4, 16, 0, 0,
                    frame_width, frame_height, 0x5A5A);
        benchmark::ClobberMemory();
    }
}

void BM_pixman_over_half(benchmark::State& state) {
    Frames& f = frames();
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, f.pixman_source, f.half_mask, f.pixman_destination, 0, 0, 0, 0, 0, 0,
                                 frame_width, frame_height);
        benchmark::ClobberMemory();
    }
}

// A 9-band skin picture: 64x64 with 16-pixel borders and a 32-pixel middle,
// stretched over the whole frame.
void BM_three_band(benchmark::State& state) {
    Frames& f = frames();
    platform::Surface pixels = platform::Surface::create_memory(64, 64);
    // Takes the top-left 64x64 block of the source frame: 64 pixels of 2 bytes is 128 bytes a row.
    for (int y = 0; y < 64; ++y)
        std::memcpy(pixels.row(y), f.source.row(y), 128);
    auto bitmap = std::make_shared<Bitmap>(u"bench", std::move(pixels));
    Picture picture{bitmap, GuidePoints{Point{0, 0}, Point{16, 16}, Point{48, 48}, Point{64, 64}}, 0, Size{64, 64}};
    Canvas canvas = Canvas::over(f.destination);
    for (auto _ : state) {
        picture.draw(canvas, Point{0, 0}, Size{frame_width, frame_height}, OpaqueCopyMode::shared());
        benchmark::ClobberMemory();
    }
}

const std::u16string text_line = u"Meet me at the station at 7, bring tea!!";  // 40 characters

FontRep& bench_font() {
    // A static font keeps its glyph cache from one iteration to the next, which is what lets
    // BM_text_cached stay warm.
    static FontRep font(FontDesc{12, 1, false, false, false, u"Tahoma"});
    return font;
}

void draw_line(benchmark::State& state, bool from_scratch) {
    Frames& f = frames();
    FontRep& font = bench_font();
    Canvas canvas = Canvas::over(f.destination);
    for (auto _ : state) {
        // Emptying the glyph cache each round makes every glyph of the line render again, which is
        // the work the cached case skips.
        if (from_scratch)
            font.clear_glyph_cache();
        draw_text(font, canvas, Colour{20, 20, 20}, text_line, {Point{0, 100}, Size{frame_width, 24}, 0, 1, 0});
        benchmark::ClobberMemory();
    }
}

void BM_text_cached(benchmark::State& state) { draw_line(state, false); }
void BM_text_uncached(benchmark::State& state) { draw_line(state, true); }

// The minimum time, the repetitions and their interleaving come from the
// command line (defaults in main), so a short CTest run and a long manual
// one use the same registrations.
BENCHMARK(BM_memcpy);
BENCHMARK(BM_memset);
BENCHMARK(BM_blit_opaque);
BENCHMARK(BM_fill);
BENCHMARK(BM_pixman_src);
BENCHMARK(BM_pixman_fill);
BENCHMARK(BM_blit_key);
BENCHMARK(BM_blit_solid);
BENCHMARK(BM_blit_translucent_half);
BENCHMARK(BM_pixman_over_half);
BENCHMARK(BM_three_band);
BENCHMARK(BM_text_cached);
BENCHMARK(BM_text_uncached);

}  // namespace

int main(int argc, char** argv) {
    // Times are CPU time, so other load on the machine counts less against either side of a ratio.
    parlex::bench::RatioReporter reporter(parlex::bench::RatioReporter::Clock::Cpu);
    {
        // Fonts log through the device, so the benchmarks run on a headless one.
        parlex::bench::BenchDevice device;
        // A run of a few seconds.
        if (!parlex::bench::run_benchmarks(argc, argv, reporter, "0.02", 9))
            return 2;
    }

    // Each goal: the peer's time over ours must reach the minimum.
    parlex::bench::GoalCheck goals(reporter);
    // Each goal divides the peer's time by ours: for example memcpy at 100 µs and the opaque blit
    // at 105 µs gives 0.95, which passes 0.9.
    goals.speed_at_least("blit_opaque_vs_memcpy", "BM_memcpy", "BM_blit_opaque", 0.9);
    goals.speed_at_least("fill_vs_memset", "BM_memset", "BM_fill", 0.9);
    // At 1.0 the opaque blit must be at least as fast as pixman's SRC composite of the same frame.
    goals.speed_at_least("blit_opaque_vs_pixman", "BM_pixman_src", "BM_blit_opaque", 1.0);
    goals.speed_at_least("fill_vs_pixman", "BM_pixman_fill", "BM_fill", 1.0);
    goals.speed_at_least("blit_key_vs_memcpy", "BM_memcpy", "BM_blit_key", 0.5);
    goals.speed_at_least("blit_solid_vs_memcpy", "BM_memcpy", "BM_blit_solid", 0.5);
    goals.speed_at_least("blit_translucent_half_vs_memcpy", "BM_memcpy", "BM_blit_translucent_half", 0.5);
    // At 2.0 our half-translucent blit must take at most half the time of pixman's OVER with a
    // half mask.
    goals.speed_at_least("blit_translucent_half_vs_pixman", "BM_pixman_over_half", "BM_blit_translucent_half", 2.0);
    goals.speed_at_least("three_band_vs_blit", "BM_blit_opaque", "BM_three_band", 0.7);
    // The cached line must draw at least ten times faster than the same line with every glyph
    // rendered again.
    goals.speed_at_least("text_cached_vs_uncached", "BM_text_uncached", "BM_text_cached", 10.0);
    // The exit status comes from the goals, so a missed figure fails the run.
    return goals.finish();
}

// Speed of text in every script: a screenful of chat-list rows in Arabic,
// Hindi and emoji sequences measured and drawn without the text cache
// against as many rows of plain Latin text, and a row with colour emoji
// drawn again from the text cache against drawing it from scratch. Each
// ratio is measured in the same run.
//
// Without the text cache, every row is shaped, laid out and composed again,
// as rows the list has not shown before are; the glyphs stay rendered, as
// they do once any text has used them. The same rows with the glyphs
// rendered again too are reported beside them: that figure is mostly the
// faces' own work per glyph (the emoji face's pictures are compressed
// images, and some script faces run long hinting programs), done once per
// glyph and size for the life of the program.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/BenchDevice.h"
#include "bench/support/BenchRunner.h"

#include "graphics/DrawText.h"
#include "graphics/FontRep.h"
#include "graphics/TextLayout.h"
#include "platform/Surface.h"

namespace {

using namespace parlex;

constexpr int frame_width = 480;
constexpr int frame_height = 800;
constexpr int row_height = 80;
constexpr int rows_per_screen = frame_height / row_height;

// The excerpts a chat list shows, each longer than its row.
const std::vector<std::u16string> latin_rows = {
    u"Hi! Are we still on for lunch on Friday? I could bring the cake.",
    u"Yes! 12:30 at the usual place? Or would the new one suit you better?",
    u"Count me in! Should I bring the speakers and a few of the old records?",
};
const std::vector<std::u16string> script_rows = {
    u"مرحبا كيف حالك؟ هل ستأتي إلى العشاء الليلة مع العائلة والأصدقاء؟",
    u"नमस्ते, आप कैसे हैं? क्या आप आज रात खाने पर आएंगे? हम इंतज़ार करेंगे।",
    u"👨‍👩‍👧 🇺🇦 👍🏽 1️⃣ 👩‍🚒 🇯🇵 👋🏿 #️⃣ see you all at the party tonight!",
};

FontRep& bench_font() {
    static FontRep font(FontDesc{12, 2, false, false, false, u"Tahoma"});
    return font;
}

platform::Surface& frame() {
    static platform::Surface surface = platform::Surface::create_memory(frame_width, frame_height);
    return surface;
}

// What each round forgets before it draws.
enum class Cold { nothing, texts, glyphs };

// Measures and draws a screenful of rows as the chat list does: each
// excerpt in its row's box, cut with "..." where it is too long.
void draw_rows(benchmark::State& state, const std::vector<std::u16string>& texts, Cold cold) {
    FontRep& font = bench_font();
    Canvas canvas = Canvas::over(frame());
    for (auto _ : state) {
        if (cold == Cold::texts)
            font.clear_text_cache();
        else if (cold == Cold::glyphs)
            font.clear_glyph_cache();
        for (int row = 0; row < rows_per_screen; ++row) {
            const std::u16string& text = texts[static_cast<std::size_t>(row) % texts.size()];
            benchmark::DoNotOptimize(font.measure_line(text));
            draw_text(font, canvas, Colour{20, 20, 20}, text,
                      {Point{16, row * row_height}, Size{frame_width - 140, row_height / 2}, 0, 1, text_single_line});
        }
        benchmark::ClobberMemory();
    }
}

void BM_rows_plain_uncached(benchmark::State& state) { draw_rows(state, latin_rows, Cold::texts); }
void BM_rows_shaped_uncached(benchmark::State& state) { draw_rows(state, script_rows, Cold::texts); }
void BM_rows_plain_from_scratch(benchmark::State& state) { draw_rows(state, latin_rows, Cold::glyphs); }
void BM_rows_shaped_from_scratch(benchmark::State& state) { draw_rows(state, script_rows, Cold::glyphs); }

const std::vector<std::u16string> emoji_row = {u"Party tonight 🎉👨‍👩‍👧🇺🇦👍🏽 bring 🍰!"};

void BM_emoji_text_cached(benchmark::State& state) { draw_rows(state, emoji_row, Cold::nothing); }
void BM_emoji_text_uncached(benchmark::State& state) { draw_rows(state, emoji_row, Cold::glyphs); }

BENCHMARK(BM_rows_plain_uncached);
BENCHMARK(BM_rows_shaped_uncached);
BENCHMARK(BM_rows_plain_from_scratch);
BENCHMARK(BM_rows_shaped_from_scratch);
BENCHMARK(BM_emoji_text_cached);
BENCHMARK(BM_emoji_text_uncached);

}  // namespace

int main(int argc, char** argv) {
    parlex::bench::RatioReporter reporter(parlex::bench::RatioReporter::Clock::Cpu);
    {
        // Fonts log through the device, so the benchmarks run on a headless one.
        parlex::bench::BenchDevice device;
        if (!parlex::bench::run_benchmarks(argc, argv, reporter, "0.02", 9))
            return 2;
    }
    parlex::bench::GoalCheck goals(reporter);
    goals.time_at_most("shaped_text_vs_plain", "BM_rows_shaped_uncached", "BM_rows_plain_uncached", 3.0);
    goals.time_ratio("shaped_text_from_scratch_vs_plain", "BM_rows_shaped_from_scratch", "BM_rows_plain_from_scratch");
    goals.speed_at_least("emoji_text_cached_vs_uncached", "BM_emoji_text_uncached", "BM_emoji_text_cached", 10.0);
    return goals.finish();
}

// Speed of the widget tree, each figure against a peer measured in the same
// run: a decorated panel drawn through its render cache against the same
// panel drawn widget by widget; a tick of a shown form where nothing
// changed, with its repaint check, against composing that form's frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/BenchDevice.h"
#include "bench/support/BenchRunner.h"

#include "graphics/Blit.h"
#include "graphics/PictureModes.h"
#include "platform/Platform.h"
#include "skin/forms/Form.h"
#include "skin/forms/FormStack.h"
#include "skin/tree/Widget.h"

namespace {

using namespace parlex;

constexpr int panel_width = 240;
constexpr int panel_height = 320;

// Stands for a picture of a skin: its art blended translucent over what
// is below, the common case of decorated panels.
class ArtWidget : public Widget {
public:
    ArtWidget(Widget* parent, const platform::Surface& art) : Widget(parent), m_art(art) {}

    void draw(Canvas& target, Point origin) override {
        blit(*target.surface, target.x + origin.x, target.y + origin.y, size().width, size().height, m_art, 0, 0,
             target.area(), mode_for_alpha(128));
        Widget::draw(target, origin);
    }

private:
    const platform::Surface& m_art;
};

// A checkered picture of the panel's size, solid and half translucent.
platform::Surface make_art() {
    platform::Surface art = platform::Surface::create_memory(panel_width, panel_height);
    for (int y = 0; y < panel_height; ++y)
        for (int x = 0; x < panel_width; ++x)
            art.row(y)[x] = static_cast<Pixel>(((x ^ y) & 0x0841) | ((x + y) & 1 ? 0x20 : 0));
    return art;
}

// A panel with a full background and twenty bars, each with an icon: the
// static furniture of a screen.
Widget* add_panel(Widget& parent, const platform::Surface& art) {
    auto* panel = new Widget(&parent);
    auto* background = new ArtWidget(panel, art);
    (void)background;
    for (int i = 0; i < 20; ++i) {
        auto* bar = new ArtWidget(panel, art);
        bar->set_anchor(AnchorMode::BothSide, AnchorMode::MinSide);
        bar->set_borders(Point{4, 16 * i}, Point{4, 0});
        bar->set_design_size(Point{0, 14});
        auto* icon = new ArtWidget(bar, art);
        icon->set_anchor(AnchorMode::MinSide, AnchorMode::Center);
        icon->set_borders(Point{2, 0}, Point{0, 0});
        icon->set_design_size(Point{12, 12});
    }
    return panel;
}

struct Panel {
    explicit Panel(bool cached) {
        root.set_visible(true);
        panel = add_panel(root, art);
        panel->set_cache(cached);
        root.set_horizontal(0, panel_width);
        root.set_vertical(0, panel_height);
    }

    void frame() {
        Canvas canvas = Canvas::over(screen);
        root.draw(canvas, Point{0, 0});
    }

    platform::Surface art = make_art();
    platform::Surface screen = platform::Surface::create_memory(panel_width, panel_height);
    Widget root{nullptr};
    Widget* panel = nullptr;
};

void BM_panel_uncached(benchmark::State& state) {
    Panel panel(false);
    for (auto _ : state) {
        panel.frame();
        benchmark::DoNotOptimize(panel.screen.row(0)[0]);
    }
}

void BM_panel_cached(benchmark::State& state) {
    Panel panel(true);
    panel.frame();
    for (auto _ : state) {
        panel.frame();
        benchmark::DoNotOptimize(panel.screen.row(0)[0]);
    }
}

// A screen of that furniture shown on the form stack, its first frames
// composed so that nothing is left to draw.
struct ShownForm {
    struct Screen final : Form {
        using Form::Form;
        void reload_skin(Properties&) override {}
    };

    ShownForm() {
        add_panel(form, art);
        stack.show_form(form, false);
        while (stack.needs_repaint(true))
            stack.paint(screen);
    }

    platform::Surface art = make_art();
    platform::Surface screen = platform::Surface::create_memory(panel_width, panel_height);
    FormStack stack{Rgba{}, [] { return Size{panel_width, panel_height}; }};
    Screen form{stack};
};

// What the loop does every 10 ms while nothing changes.
void BM_form_unchanged_tick(benchmark::State& state) {
    ShownForm shown;
    for (auto _ : state) {
        shown.stack.tick(0.01);
        benchmark::DoNotOptimize(shown.stack.needs_repaint(true));
    }
    if (shown.stack.needs_repaint(true))
        state.SkipWithError("an unchanged form asked for a frame");
}

// A frame that draws the whole screen: a frame where nothing changed draws
// nothing, so each one is asked for as a repaint is.
void BM_form_full_frame(benchmark::State& state) {
    ShownForm shown;
    for (auto _ : state) {
        shown.stack.set_needs_repaint();
        shown.stack.paint(shown.screen);
        benchmark::DoNotOptimize(shown.screen.row(0)[0]);
    }
}

BENCHMARK(BM_panel_uncached);
BENCHMARK(BM_form_unchanged_tick);
BENCHMARK(BM_form_full_frame);
BENCHMARK(BM_panel_cached);

}  // namespace

int main(int argc, char** argv) {
    parlex::bench::RatioReporter reporter(parlex::bench::RatioReporter::Clock::Cpu);
    {
        parlex::bench::BenchDevice device;
        if (!parlex::bench::run_benchmarks(argc, argv, reporter, "0.02", 9))
            return 2;
    }
    // Our time over the peer's must stay at or below the maximum.
    parlex::bench::GoalCheck goals(reporter);
    goals.time_at_most("cached_panel_vs_uncached", "BM_panel_cached", "BM_panel_uncached", 0.3);
    goals.time_at_most("unchanged_tick_vs_frame", "BM_form_unchanged_tick", "BM_form_full_frame", 0.05);
    goals.time_at_most("relayout_vs_first_layout", "BM_text_relayout", "BM_text_first_layout", 0.3);
    goals.time_at_most("bidi_wrap_vs_ltr_wrap", "BM_wrap_bidi", "BM_wrap_ltr", 2.0);
    goals.time_at_most("vlist_frame_growth", "BM_vlist_frame_10000", "BM_vlist_frame_20", 1.2);
    return goals.finish();
}

// A frame of a scrolling list (a drag by a few pixels, then composing the
// list) holding 10,000 rows, against the same with 20 rows of the same
// look: the list makes only the rows in view, so its size must not show.

#include <benchmark/benchmark.h>

#include "graphics/RenderSurface.h"
#include "skin/widgets/ColorWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace {

using namespace parlex;

constexpr int list_width = 240;
constexpr int list_height = 320;
constexpr int row_height = 40;

// Rows of a chat list's shape: a background and three coloured parts.
class RowAdapter : public ListAdapter {
public:
    void item_clicked(VlistWidget&, int) override {}
    ListItem* make_item(VlistWidget& list, int index) override {
        auto* item = new ListItem(&list);
        item->set_design_size(Point{0, row_height});
        auto* background = new ColorWidget(item);
        background->set_colour(Rgba{255, 255, 255, 255});
        for (int part = 0; part < 3; ++part) {
            auto* mark = new ColorWidget(item);
            mark->set_anchor(AnchorMode::MinSide, AnchorMode::MinSide);
            mark->set_borders(Point{4 + part * 60, 4}, Point{});
            mark->set_design_size(Point{50, row_height - 8});
            mark->set_colour(Rgba{static_cast<std::uint8_t>(index * 40), static_cast<std::uint8_t>(part * 80), 128, 255});
        }
        return item;
    }
};

struct ScrollingList {
    explicit ScrollingList(int count) {
        root.set_visible(true);
        list = new VlistWidget(&root);
        list->set_adapter(&adapter);
        root.set_horizontal(0, list_width);
        root.set_vertical(0, list_height);
        list->reset(count);
        list->scroll_to(count / 2);
        // A drag in progress: the stylus is past a tap's wobble.
        list->pointer_button(stylus(y, true));
        y -= 20;
        list->pointer_move(stylus(y, true));
    }
    PointerEvent stylus(int at, bool pressed) {
        PointerEvent event;
        event.x = list_width / 2;
        event.y = at;
        event.time = time += 16;
        event.pressed = pressed ? 1 : 0;
        return event;
    }
    // Up and down by 8 pixels, five frames each way, so rows keep coming
    // into view and leaving it.
    void frame() {
        y += (step++ / 5) % 2 ? 8 : -8;
        list->pointer_move(stylus(y, true));
        root.draw_child(root, screen.canvas(), Point{0, 0});
    }

    Widget root{nullptr};
    RowAdapter adapter;
    VlistWidget* list = nullptr;
    RenderSurface screen{list_width, list_height};
    int y = 200;
    int step = 0;
    std::uint32_t time = 0;
};

void run_frames(benchmark::State& state, int count) {
    ScrollingList scrolling(count);
    for (auto _ : state) {
        scrolling.frame();
        benchmark::DoNotOptimize(scrolling.screen.surface().row(0)[0]);
    }
}

void BM_vlist_frame_10000(benchmark::State& state) { run_frames(state, 10000); }
void BM_vlist_frame_20(benchmark::State& state) { run_frames(state, 20); }

BENCHMARK(BM_vlist_frame_10000);
BENCHMARK(BM_vlist_frame_20);

}  // namespace

// startup_growth: from the start of the program to the first frame that
// shows the chat list, with the chat cache present, for 100,000 messages
// in 1,000 chats over 1,000 messages in 10 chats. The cache makes the
// start independent of the store's size, so the ratio stays near 1.
//
// chatlist_scroll_frame_vs_screen_copy: one frame of the default skin's
// chat list at 480x800@192 while it coasts after a fling, over one copy
// of the whole frame buffer.
//
// key_move_frame_vs_screen_copy: the frame after Down (or Up) moves the
// highlight in the chat list of 1,000 chats at 480x800@192, key and
// frame, over one copy of the whole frame buffer.
//
// composer_grow_frame_vs_screen_copy: the frame after a typed character
// wraps the composer's reply onto a new line, so the composer grows by a
// line and the conversation above makes room, at 480x800@192, key and
// frame, over one copy of the whole frame buffer.
//
// skin_switch_vs_first_load: switching between the light and the dark
// look with every screen made (the skin loaded and every screen bound to
// it again), over the first load of the default skin.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/MainController.h"
#include "messaging/model/ChatModel.h"
#include "platform/MessageIds.h"
#include "platform/Platform.h"
#include "runtime/Application.h"
#include "bench/screens/SeededDevices.h"
#include "bench/support/BenchRunner.h"
#include "platform/NativeEditBox.h"
#include "screens/FormChat.h"
#include "screens/FormMain.h"
#include "skin/text/EditWidget.h"
#include "skin/forms/FormStack.h"
#include "skin/look/SkinLook.h"
#include "skin/widgets/VlistWidget.h"
#include "testkit/ProgramStage.h"

namespace {

using parlex::testkit::ProgramStage;
namespace fs = std::filesystem;

const parlex::platform::ScreenProfile large{480, 800, 192, false, 0};

parlex::bench::SeededDevices& devices() {
    static parlex::bench::SeededDevices seeded(large);
    return seeded;
}

bool list_shown(ProgramStage& stage) {
    parlex::FormMain* main = stage.controller().main_form();
    return main && stage.forms().top() == main && !main->list().items().empty();
}

void run_start(benchmark::State& state, int chats, int messages) {
    const fs::path& original = devices().with(chats, messages);
    for (auto _ : state) {
        auto stage = std::make_unique<ProgramStage>(large, original);
        auto begin = std::chrono::steady_clock::now();
        stage->start();
        bool shown = false;
        // The splash's half second passes on the virtual clock; what is
        // measured is the work.
        for (int frame = 0; frame < 200 && !shown; ++frame) {
            bool drawn = stage->frame(16);
            shown = drawn && list_shown(*stage);
        }
        auto end = std::chrono::steady_clock::now();
        if (!shown)
            state.SkipWithError("the chat list never showed");
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        stage.reset();
    }
}

void BM_start_1000_in_10(benchmark::State& state) { run_start(state, 10, 1000); }
void BM_start_100000_in_1000(benchmark::State& state) { run_start(state, 1000, 100000); }
BENCHMARK(BM_start_1000_in_10)->UseManualTime()->Iterations(3);
BENCHMARK(BM_start_100000_in_1000)->UseManualTime()->Iterations(3);

// Flings the list upwards from its middle; it coasts on from there.
void fling(ProgramStage& stage, parlex::VlistWidget& list) {
    int x = list.position().x + list.size().width / 2;
    int top = list.position().y + list.size().height / 4;
    int bottom = list.position().y + list.size().height * 3 / 4;
    bool up = (list.first_index() < 500);
    stage.drag(x, up ? bottom : top, x, up ? top : bottom, 8);
}

void BM_chatlist_coasting_frame(benchmark::State& state) {
    const fs::path& original = devices().with(1000, 5000);
    ProgramStage stage(large, original);
    stage.start();
    stage.run_for(600);
    stage.settle();
    parlex::VlistWidget& list = stage.controller().main_form()->list();
    fling(stage, list);
    std::int64_t drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (list.velocity() == 0)
            fling(stage, list);
        state.ResumeTiming();
        drawn += stage.frame_only(16) ? 1 : 0;
    }
    // Every measured frame moved the list and was drawn and shown.
    state.counters["drawn"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_chatlist_coasting_frame);

void BM_key_move_frame(benchmark::State& state) {
    const fs::path& original = devices().with(1000, 5000);
    ProgramStage stage(large, original);
    stage.start();
    stage.run_for(600);
    stage.settle();
    parlex::VlistWidget& list = stage.controller().main_form()->list();
    parlex::platform::WindowSystem& windows = stage.platform().windows();
    std::int64_t moves = 0;
    std::int64_t drawn = 0;
    for (auto _ : state) {
        // Twenty rows down, twenty up: the highlight never meets an end.
        std::uint32_t key = (moves / 20) % 2 == 0 ? parlex::platform::vk::down : parlex::platform::vk::up;
        auto begin = std::chrono::steady_clock::now();
        windows.input_key(parlex::platform::wm::key_down, key, false);
        drawn += stage.frame(16) ? 1 : 0;
        auto end = std::chrono::steady_clock::now();
        ++moves;
        windows.input_key(parlex::platform::wm::key_up, key, false);
        stage.frame(16);
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    if (list.highlighted() < 0)
        state.SkipWithError("the keys moved no highlight");
    state.counters["drawn"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
}
// Timed by the benchmark itself around the key and its frame: pausing the
// library's timer reads the processor clock, a system call as long as a
// tenth of the frame.
BENCHMARK(BM_key_move_frame)->UseManualTime();

void BM_composer_grow_frame(benchmark::State& state) {
    const fs::path& original = devices().with(10, 1000);
    ProgramStage stage(large, original);
    stage.start();
    stage.run_for(600);
    stage.settle();
    parlex::FormMain* main = stage.controller().main_form();
    if (!main || !stage.controller().model()) {
        state.SkipWithError("the chat list never showed");
        return;
    }
    main->open_chat(stage.controller().model()->chat(0));
    stage.settle();
    parlex::EditWidget& edit = main->chat_form().edit();
    stage.tap(edit);
    stage.settle();
    parlex::platform::WindowSystem& windows = stage.platform().windows();
    parlex::platform::WindowHandle box = stage.application().engine().native_edit_window();
    if (box == parlex::platform::no_window) {
        state.SkipWithError("typing did not start");
        return;
    }
    // The reply up to the character that wraps it onto a second line.
    const std::u16string words = u"See you at the usual place at half past twelve, and bring the speakers along";
    std::u16string before;
    for (char16_t c : words) {
        edit.set_text(before + c);
        if (edit.flow().lines().size() > 1)
            break;
        before += c;
    }
    const char16_t wrapping = words[before.size()];
    std::int64_t grown = 0;
    for (auto _ : state) {
        windows.send_message(box, parlex::platform::wm::set_text, 0, reinterpret_cast<std::intptr_t>(before.c_str()));
        edit.set_text(before);
        stage.settle();
        auto begin = std::chrono::steady_clock::now();
        windows.input_character(wrapping);
        stage.frame(16);
        auto end = std::chrono::steady_clock::now();
        grown += edit.shown_lines() == 2 ? 1 : 0;
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    if (grown != static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("a typed character did not grow the composer");
}
BENCHMARK(BM_composer_grow_frame)->UseManualTime();

// The screen skins are loaded for, as the program loads them.
parlex::ScreenInfo skin_metrics() {
    parlex::ScreenInfo metrics = parlex::Application::instance().client_area();
    metrics.dpi = parlex::platform::Platform::instance().windows().screen().dpi;
    return metrics;
}

void BM_first_skin_load(benchmark::State& state) {
    const fs::path& original = devices().with(10, 1000);
    ProgramStage stage(large, original);
    stage.start();
    stage.settle();
    std::u16string path = parlex::main_skin_path(parlex::SkinLook::Light);
    for (auto _ : state) {
        parlex::Properties skin;
        if (!skin.load_skin(path, skin_metrics()))
            state.SkipWithError("the default skin did not load");
        benchmark::DoNotOptimize(skin.loaded());
    }
}
BENCHMARK(BM_first_skin_load)->Unit(benchmark::kMillisecond);

void BM_skin_switch(benchmark::State& state) {
    const fs::path& original = devices().with(10, 1000);
    ProgramStage stage(large, original);
    stage.start();
    // The splash's half second, then the chat list.
    stage.run_for(600);
    stage.settle();
    parlex::FormMain* shown = stage.controller().main_form();
    if (!shown || !stage.controller().model()) {
        state.SkipWithError("the chat list never showed");
        return;
    }
    // Every screen made: a conversation, the contacts and the templates.
    parlex::FormMain& main = *shown;
    main.open_chat(stage.controller().model()->chat(0));
    main.show_contacts(0);
    main.show_templates(0);
    stage.settle();
    parlex::Properties& skin = stage.controller().main_skin();
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        if (!skin.load_skin(parlex::main_skin_path(dark ? parlex::SkinLook::Dark : parlex::SkinLook::Light),
                            skin.metrics()))
            state.SkipWithError("a look did not load");
        skin.send_reload_skin();
    }
}
BENCHMARK(BM_skin_switch)->Unit(benchmark::kMillisecond);

void BM_screen_copy(benchmark::State& state) {
    auto from = parlex::platform::Surface::create_memory(large.width, large.height);
    auto to = parlex::platform::Surface::create_memory(large.width, large.height);
    for (auto _ : state) {
        for (int y = 0; y < from.height(); ++y)
            std::memcpy(to.row(y), from.row(y), static_cast<std::size_t>(from.width()) * 2);
        benchmark::DoNotOptimize(to.row(0)[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_screen_copy);

}  // namespace

int main(int argc, char** argv) {
    parlex::bench::RatioReporter reporter(parlex::bench::RatioReporter::Clock::Measured);
    // What is measured is the program's own drawing, without the tests' check of every frame.
    parlex::testkit::ProgramStage::check_damage_by_default(false);
    if (!parlex::bench::run_benchmarks(argc, argv, reporter, "0.05", 3))
        return 2;
    parlex::bench::GoalCheck goals(reporter);
    goals.time_at_most("startup_growth", "BM_start_100000_in_1000", "BM_start_1000_in_10", 1.3);
    goals.time_at_most("chatlist_scroll_frame_vs_screen_copy", "BM_chatlist_coasting_frame", "BM_screen_copy", 10);
    goals.time_at_most("key_move_frame_vs_screen_copy", "BM_key_move_frame", "BM_screen_copy", 3);
    goals.time_at_most("composer_grow_frame_vs_screen_copy", "BM_composer_grow_frame", "BM_screen_copy", 6);
    goals.time_at_most("skin_switch_vs_first_load", "BM_skin_switch", "BM_first_skin_load", 1.5);
    return goals.finish();
}

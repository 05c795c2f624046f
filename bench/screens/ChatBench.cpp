// open_chat_growth: from opening a conversation of 5,000 messages to the
// first frame that shows it, over the same for a conversation of 50. The
// list makes bubbles only for the messages in view, so the ratio stays
// near 1 however long the conversation is.
//
// find_next_vs_frame: in the same conversation of 5,000 messages with its
// find bar open on a word of a tenth of them, moving to the next match and
// drawing the frame that shows it, over drawing a frame of the
// conversation scrolled to the same message without the find bar's help.
// The matches are found once, as the words are typed; a move only marks
// two bubbles and scrolls, so it costs about a frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainController.h"
#include "bench/screens/SeededDevices.h"
#include "bench/support/BenchRunner.h"
#include "messaging/model/ChatModel.h"
#include "screens/ChatFindBar.h"
#include "screens/FormChat.h"
#include "screens/FormMain.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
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

void run_open(benchmark::State& state, int messages) {
    const fs::path& original = devices().with(1, messages);
    for (auto _ : state) {
        auto stage = std::make_unique<ProgramStage>(large, original);
        stage->start();
        stage->run_for(600);
        stage->settle();
        parlex::FormMain* main = stage->controller().main_form();
        parlex::ChatModel* model = stage->controller().model();
        if (!main || !model || model->chat_count() != 1 ||
            static_cast<int>(model->chat(0).messages.size()) != messages) {
            state.SkipWithError("the conversation was not loaded");
            break;
        }
        auto begin = std::chrono::steady_clock::now();
        main->open_chat(model->chat(0));
        bool shown = false;
        for (int frame = 0; frame < 50 && !shown; ++frame)
            shown = stage->frame_only(16) && stage->forms().top() == &main->chat_form() &&
                    !main->chat_form().list().items().empty();
        auto end = std::chrono::steady_clock::now();
        if (!shown)
            state.SkipWithError("the conversation never showed");
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        stage.reset();
    }
}

// The program showing the conversation of 5,000 messages, its find bar
// open on "12" (12, 120-129 and 1200-1299 of the seeded texts).
struct FindStage {
    std::unique_ptr<ProgramStage> stage;
    parlex::FormChat* chat = nullptr;

    bool open() {
        stage = std::make_unique<ProgramStage>(large, devices().with(1, 5000));
        stage->start();
        stage->run_for(600);
        stage->settle();
        parlex::FormMain* main = stage->controller().main_form();
        parlex::ChatModel* model = stage->controller().model();
        if (!main || !model || model->chat_count() != 1)
            return false;
        main->open_chat(model->chat(0));
        stage->settle();
        chat = &main->chat_form();
        std::u16string text;
        std::vector<parlex::MenuEntry> items;
        chat->on_menu(u"Find", text, items);
        parlex::EditWidget& edit = chat->find_bar().edit();
        edit.set_text(u"12");
        edit.listener()->widget_event(edit);
        // Typing ends, so that frames are drawn directly rather than in
        // answer to the window's paint messages, in both walks alike.
        edit.deactivate();
        stage->settle();
        return chat->find_bar().matches().size() > 100;
    }
};

// Walks the matches back and forth, a step per iteration; each step is
// either the find bar's (find) or a plain scroll to the same message.
void run_walk(benchmark::State& state, bool find) {
    FindStage shown;
    if (!shown.open()) {
        state.SkipWithError("the conversation or its matches were not shown");
        return;
    }
    parlex::ChatFindBar& bar = shown.chat->find_bar();
    const std::vector<int> matches = bar.matches();
    int at = 0;
    int step = 1;
    for (auto _ : state) {
        if (at + step < 0 || at + step >= static_cast<int>(matches.size()))
            step = -step;
        at += step;
        auto begin = std::chrono::steady_clock::now();
        if (find) {
            if (step > 0)
                bar.next();
            else
                bar.previous();
        } else {
            shown.chat->list().keep_in_view(matches[static_cast<std::size_t>(at)]);
        }
        bool drawn = shown.stage->frame_only(16);
        auto end = std::chrono::steady_clock::now();
        if (!drawn)
            state.SkipWithError("the step drew no frame");
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}

void BM_find_next_5000(benchmark::State& state) { run_walk(state, true); }
void BM_frame_5000(benchmark::State& state) { run_walk(state, false); }
BENCHMARK(BM_find_next_5000)->UseManualTime()->Iterations(200);
BENCHMARK(BM_frame_5000)->UseManualTime()->Iterations(200);

void BM_open_chat_50(benchmark::State& state) { run_open(state, 50); }
void BM_open_chat_5000(benchmark::State& state) { run_open(state, 5000); }
BENCHMARK(BM_open_chat_50)->UseManualTime()->Iterations(5);
BENCHMARK(BM_open_chat_5000)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    parlex::bench::RatioReporter reporter(parlex::bench::RatioReporter::Clock::Measured);
    // What is measured is the program's own drawing, without the tests' check of every frame.
    parlex::testkit::ProgramStage::check_damage_by_default(false);
    if (!parlex::bench::run_benchmarks(argc, argv, reporter, "0.05", 3))
        return 2;
    parlex::bench::GoalCheck goals(reporter);
    goals.time_at_most("open_chat_growth", "BM_open_chat_5000", "BM_open_chat_50", 1.5);
    goals.time_at_most("find_next_vs_frame", "BM_find_next_5000", "BM_frame_5000", 2);
    return goals.finish();
}

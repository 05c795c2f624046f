// open_chat_growth: from opening a conversation of 5,000 messages to the
// first frame that shows it, over the same for a conversation of 50. The
// list makes bubbles only for the messages in view, so the ratio stays
// near 1 however long the conversation is.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/MainController.h"
#include "bench/screens/SeededDevices.h"
#include "bench/support/BenchRunner.h"
#include "messaging/model/ChatModel.h"
#include "screens/FormChat.h"
#include "screens/FormMain.h"
#include "skin/forms/FormStack.h"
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

void BM_open_chat_50(benchmark::State& state) { run_open(state, 50); }
void BM_open_chat_5000(benchmark::State& state) { run_open(state, 5000); }
BENCHMARK(BM_open_chat_50)->UseManualTime()->Iterations(5);
BENCHMARK(BM_open_chat_5000)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    parlex::bench::RatioReporter reporter(parlex::bench::RatioReporter::Clock::Measured);
    if (!parlex::bench::run_benchmarks(argc, argv, reporter, "0.05", 3))
        return 2;
    parlex::bench::GoalCheck goals(reporter);
    goals.time_at_most("open_chat_growth", "BM_open_chat_5000", "BM_open_chat_50", 1.5);
    return goals.finish();
}

// The contacts layer while the program idles in the background: how often
// its threads wake, against the once-a-second poll that must be the only
// thing waking the program, and what one look at the change log adds to
// the idle update it rides on.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/support/BenchDevice.h"
#include "bench/support/BenchRunner.h"
#include "bench/support/ThreadWakeups.h"
#include "messaging/contacts/ContactStore.h"
#include "messaging/model/ChatModel.h"

namespace parlex::bench {
namespace {

constexpr int idle_seconds = 4;

ContactRecord someone(const char16_t* name, const char16_t* number) {
    ContactRecord contact;
    contact.first_name = name;
    contact.set_field(0, number);
    return contact;
}

// A window whose procedure hands the change messages to the model's
// contact store, as the program's window procedure does.
platform::WindowHandle change_window(platform::WindowSystem& windows, ChatModel& model, int& handled) {
    windows.register_class({u"ContactsBenchWindow", 0,
                            [&model, &handled](platform::WindowHandle, std::uint32_t m, std::uintptr_t w, std::intptr_t) {
                                if (m >= contact_message::created && m <= contact_message::changed_remote) {
                                    model.contact_store().handle_window_message(m, w);
                                    ++handled;
                                }
                                return std::intptr_t{0};
                            }});
    return windows.create_window(u"ContactsBenchWindow", u"", 0, {}, platform::no_window);
}

void dispatch_queued(platform::WindowSystem& windows) {
    platform::Message message;
    while (windows.peek_message(message))
        windows.dispatch_message(message);
}

// The program in the background: asleep until the next poll, then one
// update (which looks at the contact change log) and the queued messages.
// Another process adds a contact half-way; its change must still arrive.
// Wake-ups of every thread per second; 0 when the change got lost.
double idle_wakeups_per_second() {
    BenchDevice device;
    auto& windows = device.platform().windows();
    ChatModel model(device.platform().database());
    int handled = 0;
    model.load_chats(nullptr, change_window(windows, model, handled));
    platform::DeviceDatabase other;
    other.open(device.platform().device().database_path().string());

    WakeupSample from = sample_wakeups();
    for (int second = 0; second < idle_seconds; ++second) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (second == idle_seconds / 2)
            ContactStore(nullptr, &other, nullptr).add(someone(u"Ann", u"+15550001"));
        model.update_chats(true, nullptr);
        dispatch_queued(windows);
    }
    WakeupSample to = sample_wakeups();
    if (handled != 1) {
        std::printf("contact change handled %d times, wanted once\n", handled);
        return 0;
    }
    std::printf("# %d threads, %llu wake-ups in %d seconds\n", to.threads,
                static_cast<unsigned long long>(to.switches - from.switches), idle_seconds);
    return wakeups_per_second(from, to);
}

struct PollBench {
    BenchDevice device;
    ChatModel model{device.platform().database()};
    int handled = 0;
    PollBench() { model.load_chats(nullptr, change_window(device.platform().windows(), model, handled)); }
};

PollBench& poll_bench() {
    static auto* bench = new PollBench();  // lives for the run
    return *bench;
}

void BM_ContactPoll(benchmark::State& state) {
    ContactStore& store = poll_bench().model.contact_store();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.poll());
}

// The whole idle poll step with nothing new, the contact poll included; on
// an empty store, the cheapest update there is.
void BM_IdleUpdate(benchmark::State& state) {
    ChatModel& model = poll_bench().model;
    for (auto _ : state)
        benchmark::DoNotOptimize(model.update_chats(true, nullptr));
}

BENCHMARK(BM_ContactPoll);
BENCHMARK(BM_IdleUpdate);

}  // namespace
}  // namespace parlex::bench

int main(int argc, char** argv) {
    using namespace parlex::bench;
    // Before the benchmark library's threads (if any) exist.
    double wakeups = idle_wakeups_per_second();
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    if (!run_benchmarks(argc, argv, reporter, "0.05", 6))
        return 2;

    if (wakeups <= 0) {
        std::printf("GOAL MISSED: contacts_watcher_wakeups_per_second could not be measured\n");
        return 1;
    }
    GoalCheck goals(reporter);
    // The poll's own wake-up is the one allowed; the rest is slack for the
    // odd wait inside the update on a busy machine.
    goals.figure_at_most("contacts_watcher_wakeups_per_second", wakeups, 1.5);
    goals.time_at_most("contact_poll_share_of_idle_update", "BM_ContactPoll", "BM_IdleUpdate", 0.25);
    for (auto& [name, seconds] : reporter.times())
        std::printf("# %s %.9f\n", name.c_str(), seconds);
    return goals.finish();
}

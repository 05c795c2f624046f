// The modem bridge against the ModemManager stand-in on a private bus.
//
// modem_receive_vs_deliver: from the stand-in announcing a message (Added)
// to the message committed in the store, over `parlex-device deliver` of
// the same message, 200 messages each. Goal at most 2.
//
// modem_idle_wakeups_per_second: the bridge with a modem and nothing
// arriving, wake-ups per second of all its threads. Goal at most 1.2.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/support/BenchRunner.h"
#include "bench/support/ProgramRun.h"
#include "bench/support/ThreadWakeups.h"
#include "platform/DeviceDatabase.h"
#include "platform/Sqlite.h"
#include "testkit/ChildProgram.h"
#include "testkit/ModemStandIn.h"

namespace {

using namespace std::chrono_literals;
using namespace parlex;
using namespace parlex::bench;
using Clock = std::chrono::steady_clock;

constexpr int message_count = 200;
// A safety net for a message that never arrives, never a measure.
constexpr auto patience = 30s;

std::int64_t stored_messages(platform::SqliteDatabase& db) {
    platform::SqliteStatement count(db, "SELECT count(*) FROM messages");
    return count.step() == platform::SqliteStatement::Step::Row ? count.int64(0) : -1;
}

// Waits until the store holds the count; false when it never does.
bool wait_for(platform::SqliteDatabase& db, std::int64_t count) {
    auto deadline = Clock::now() + patience;
    while (stored_messages(db) < count) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(200us);
    }
    return true;
}

std::string text_of(int i) { return "Message number " + std::to_string(i) + " of the benchmark"; }
std::string time_of(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "2026-11-%02d T%02d:%02d:00+01:00", 1 + i / 1440, (i / 60) % 24, i % 60);
    std::string t = text;
    t.erase(t.find(' '), 1);
    return t;
}

struct Figures {
    double receive_seconds = 0;
    double deliver_seconds = 0;
    double idle_wakeups = -1;
};

Figures measure() {
    Figures figures;
    ScratchDevice device("parlex-modem-bench");
    if (device.empty())
        return figures;
    testkit::ModemStandIn standin(device.root());
    if (!standin.ready()) {
        std::printf("# the stand-in did not come up: %s\n", standin.error().c_str());
        return figures;
    }
    auto modem_device = device.root() / "modem";
    auto simulated_device = device.root() / "simulated";
    if (!run_program(modem_device, {PARLEX_DEVICE_TOOL, "init", "--transport", "modem"}) ||
        !run_program(simulated_device, {PARLEX_DEVICE_TOOL, "init"}))
        return figures;
    pid_t bridge = spawn_program(modem_device, {PARLEX_DEVICE_TOOL, "modem", "--bus", standin.address()},
                                 {"PARLEX_PROGRAM=/bin/true"});
    if (bridge <= 0)
        return figures;

    // Idle first, with the modem there and nothing arriving.
    std::this_thread::sleep_for(1s);
    WakeupSample from = sample_wakeups(bridge);
    std::this_thread::sleep_for(5s);
    WakeupSample to = sample_wakeups(bridge);
    if (from.threads > 0 && to.threads > 0) {
        figures.idle_wakeups = wakeups_per_second(from, to);
        std::printf("# idle bridge: %d threads, %llu wake-ups in %.1f seconds\n", to.threads,
                    static_cast<unsigned long long>(to.switches - from.switches),
                    std::chrono::duration<double>(to.at - from.at).count());
    }

    platform::DeviceDatabase modem_db;
    platform::DeviceDatabase simulated_db;
    if (!modem_db.open((modem_device / "device.db").string()) ||
        !simulated_db.open((simulated_device / "device.db").string())) {
        stop_program(bridge);
        return figures;
    }
    // One message at a time, each from its announcement to its commit.
    auto started = Clock::now();
    for (int i = 0; i < message_count; ++i) {
        standin.receive("+15550100", text_of(i), 3, time_of(i));
        if (!wait_for(modem_db.sqlite(), i + 1)) {
            stop_program(bridge);
            return figures;
        }
    }
    figures.receive_seconds = std::chrono::duration<double>(Clock::now() - started).count();
    stop_program(bridge);

    started = Clock::now();
    for (int i = 0; i < message_count; ++i) {
        if (!run_program(simulated_device, {PARLEX_DEVICE_TOOL, "deliver", "--from", "+15550100", "--text", text_of(i),
                                            "--time", time_of(i)}))
            return figures;
    }
    figures.deliver_seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("# %d messages: %.3f s through the modem, %.3f s by deliver\n", message_count,
                figures.receive_seconds, figures.deliver_seconds);
    return figures;
}

}  // namespace

int main() {
    Figures figures = measure();
    if (figures.receive_seconds <= 0 || figures.deliver_seconds <= 0 || figures.idle_wakeups < 0) {
        std::printf("GOAL MISSED: the modem bridge could not be measured\n");
        return 1;
    }
    RatioReporter reporter(RatioReporter::Clock::Measured);
    GoalCheck goals(reporter);
    goals.figure_at_most("modem_receive_vs_deliver", figures.receive_seconds / figures.deliver_seconds, 2.0);
    // No wake-up at all is the best figure, and still a figure.
    goals.figure_at_most("modem_idle_wakeups_per_second", std::max(figures.idle_wakeups, 1e-9), 1.2);
    return goals.finish();
}

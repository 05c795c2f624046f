// background_wakeups_per_second: the program as the notification broker
// starts it ("message"), on a device with a history and nothing arriving:
// after it settles, how often all its threads together wake up. The poll
// runs once a second; everything else should sleep.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchRunner.h"
#include "bench/support/ThreadWakeups.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto settle_time = 2s;
constexpr auto measured_time = 5s;

// Starts a program on the device, headless, with the rest of this
// process's environment; 0 when it cannot be started.
pid_t spawn(const fs::path& device, std::vector<std::string> args) {
    std::vector<std::string> env_strings = {"PARLEX_DEVICE=" + device.string(), "PARLEX_BACKEND=headless",
                                            "XDG_RUNTIME_DIR=" + (device / "run").string()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PARLEX_", 7) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
            env_strings.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : env_strings)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool run_tool(const fs::path& device, std::vector<std::string> args) {
    pid_t pid = spawn(device, std::move(args));
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Wake-ups per second of the background program; 0 when it could not be
// measured (it did not start, or ended on its own).
double background_wakeups_per_second() {
    std::string pattern = (fs::temp_directory_path() / "parlex-background-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 0;
    fs::path device = pattern;
    fs::create_directory(device / "run");
    double result = 0;
    if (run_tool(device, {PARLEX_DEVICE_TOOL, "init"}) &&
        run_tool(device, {PARLEX_DEVICE_TOOL, "seed", "--chats", "100", "--messages", "5000"})) {
        pid_t program = spawn(device, {PARLEX_PROGRAM, "message"});
        if (program > 0) {
            std::this_thread::sleep_for(settle_time);
            parlex::bench::WakeupSample from = parlex::bench::sample_wakeups(program);
            std::this_thread::sleep_for(measured_time);
            parlex::bench::WakeupSample to = parlex::bench::sample_wakeups(program);
            int status = 0;
            bool running = waitpid(program, &status, WNOHANG) == 0;
            if (running && from.threads > 0 && to.threads > 0) {
                result = parlex::bench::wakeups_per_second(from, to);
                std::printf("# %d threads, %llu wake-ups in %.1f seconds\n", to.threads,
                            static_cast<unsigned long long>(to.switches - from.switches),
                            std::chrono::duration<double>(to.at - from.at).count());
            }
            if (running) {
                kill(program, SIGTERM);
                waitpid(program, &status, 0);
            }
        }
    }
    std::error_code error;
    fs::remove_all(device, error);
    return result;
}

}  // namespace

int main() {
    double wakeups = background_wakeups_per_second();
    if (wakeups <= 0) {
        std::printf("GOAL MISSED: background_wakeups_per_second could not be measured\n");
        return 1;
    }
    parlex::bench::RatioReporter reporter(parlex::bench::RatioReporter::Clock::Cpu);
    parlex::bench::GoalCheck goals(reporter);
    goals.figure_at_most("background_wakeups_per_second", wakeups, 1.2);
    return goals.finish();
}

/*
 * Starts programs with a scratch device in their environment and measures them, through wait
 * results and the /proc files of a running process. ScratchDevice makes the device folder with a
 * "run" subfolder, which spawn_program hands over as XDG_RUNTIME_DIR. stop_program reaps a program
 * that was started, whether or not it was still running.
 */
#include "bench/support/ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "testkit/ChildProgram.h"
#include "testkit/HostFiles.h"

namespace parlex::bench {

namespace fs = std::filesystem;

ScratchDevice::ScratchDevice(const char* name) {
    // On failure m_root stays empty, which empty() reports and which makes the destructor skip
    // removal.
    try {
        m_root = testkit::make_temp_dir(name);
    } catch (const std::exception&) {
        return;
    }
    std::error_code error;
    // This becomes the child's XDG_RUNTIME_DIR; an error here is ignored.
    fs::create_directory(m_root / "run", error);
}

ScratchDevice::~ScratchDevice() {
    if (m_root.empty())
        return;
    std::error_code error;
    fs::remove_all(m_root, error);
}

pid_t spawn_program(const fs::path& device, std::vector<std::string> args, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env = {"PARLEX_DEVICE=" + device.string(), "XDG_RUNTIME_DIR=" + (device / "run").string()};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    return testkit::spawn_program(std::move(args), env);
}

bool run_program(const fs::path& device, std::vector<std::string> args) {
    pid_t pid = spawn_program(device, std::move(args));
    int status = 0;
    // False if the spawn failed, the wait failed, the program was ended by a signal, or it exited
    // with a non-zero status.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double run_program_peak_bytes(const fs::path& device, std::vector<std::string> args) {
    pid_t pid = spawn_program(device, std::move(args));
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    // Linux counts the peak in kilobytes.
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

bool stop_program(pid_t program) {
    if (program <= 0)
        return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the program still runs; a program that has already
    // ended is reaped by this same call.
    bool running = waitpid(program, &status, WNOHANG) == 0;
    if (running) {
        kill(program, SIGTERM);
        waitpid(program, &status, 0);
    }
    return running;
}

double process_cpu_seconds(pid_t process) {
    std::ifstream in("/proc/" + std::to_string(process) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return -1;
    // The command name in parentheses may hold blanks: the fields are
    // counted from the last ")" on, the state being the third field.
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Skipping ") " makes the first token the state, field 3; fields 14 and 15 are user and system
    // time in clock ticks, so 250 + 50 ticks at 100 per second give 3.0 s.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            user = std::stoull(field);
        else if (number == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double process_resident_bytes(pid_t process) {
    std::ifstream in("/proc/" + std::to_string(process) + "/status");
    std::string line;
    const std::string label = "VmRSS:";
    while (std::getline(in, line))
        if (line.compare(0, label.size(), label) == 0)
            return std::stod(line.substr(label.size())) * 1024.0;
    return 0;
}

}  // namespace parlex::bench

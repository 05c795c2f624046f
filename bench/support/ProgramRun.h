#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace parlex::bench {

// A device folder of its own in the temporary directory, removed with the
// object; empty() when it could not be made.
class ScratchDevice {
public:
    explicit ScratchDevice(const char* name);
    ~ScratchDevice();
    ScratchDevice(const ScratchDevice&) = delete;
    ScratchDevice& operator=(const ScratchDevice&) = delete;

    bool empty() const { return m_root.empty(); }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

// Starts a program of ours on the device with this process's environment
// (less its PARLEX_ settings) and the extras, its output thrown away; 0
// when it cannot be started.
pid_t spawn_program(const std::filesystem::path& device, std::vector<std::string> args,
                    const std::vector<std::string>& extra_env = {});
// Runs a program to its end; true when it exited with status 0.
bool run_program(const std::filesystem::path& device, std::vector<std::string> args);
// Runs a program to its end and gives the most memory it held resident at
// any time, in bytes; 0 when it did not exit with status 0.
double run_program_peak_bytes(const std::filesystem::path& device, std::vector<std::string> args);
// Asks a started program to end and waits for it; true when it was still
// running until then (it did not end on its own).
bool stop_program(pid_t program);

// Processor time a process has used so far, all its threads, in seconds;
// negative when it cannot be read.
double process_cpu_seconds(pid_t process);
// Resident memory of a process in bytes; 0 when it cannot be read.
double process_resident_bytes(pid_t process);

}  // namespace parlex::bench

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace parlex::testkit {

// Starts a program without a shell: args[0] is its path. Its environment is
// this process's without the PARLEX_ settings and XDG_RUNTIME_DIR, plus the
// extras ("NAME=value", which come first and so win). Its standard output
// and error go to the file (made anew), or are thrown away when it is
// empty. 0 when it cannot be started.
pid_t spawn_program(std::vector<std::string> args, const std::vector<std::string>& extra_env = {},
                    const std::filesystem::path& output = {});

// Sends the signal when the program still runs, then waits for its end.
// Its exit status, 128 + the signal that ended it, or -1 when it was not a
// child of ours.
int stop_program(pid_t program, int signal);
// Waits for the program's end: its status as stop_program gives it.
int wait_program(pid_t program);

}  // namespace parlex::testkit

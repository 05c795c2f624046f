/*
 * Starts, waits for and stops child processes by pid for tests. spawn_program builds argv and
 * environment arrays that point into local strings and hands them, with file actions, to
 * posix_spawn. wait_program and stop_program reap the child with waitpid and turn its wait status
 * into one integer.
 */
#include "testkit/ChildProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace parlex::testkit {

pid_t spawn_program(std::vector<std::string> args, const std::vector<std::string>& extra_env,
                    const std::filesystem::path& output) {
    std::vector<std::string> env_strings = extra_env;
    // The lengths 7 and 16 are exactly those of "PARLEX_" and "XDG_RUNTIME_DIR=", so the second
    // test drops only that variable and keeps any longer name that merely starts with it.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PARLEX_", 7) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
            env_strings.emplace_back(*e);
    // These char* arrays point into env_strings and args, so both must stay alive until
    // posix_spawn has used them; each array ends with the null posix_spawn needs.
    std::vector<char*> env;
    for (auto& e : env_strings)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string target = output.empty() ? std::string("/dev/null") : output.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 1 opens the file (truncated, mode 0600), and then 2 is made a copy
    // of 1, so both streams share one file and one offset.
    posix_spawn_file_actions_addopen(&actions, 1, target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path; a failure is reported as pid 0.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int wait_program(pid_t program) {
    int status = 0;
    if (program <= 0 || waitpid(program, &status, 0) != program)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Example: a child ended by SIGTERM (15) gives 143.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int stop_program(pid_t program, int signal) {
    if (program <= 0)
        return -1;
    int status = 0;
    // WNOHANG reaps a program that already ended without signalling it. A result of 0 means it
    // still runs, and an error (not our child, or already reaped) gives -1.
    pid_t ended = waitpid(program, &status, WNOHANG);
    if (ended == program)
        return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    if (ended < 0)
        return -1;
    kill(program, signal);
    return wait_program(program);
}

}  // namespace parlex::testkit

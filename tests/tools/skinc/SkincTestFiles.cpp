/*
 * Helpers for tests that run the real skin compiler as its own process. TemporaryFolder makes a
 * scratch directory, lets a test write files into it and removes it with its contents when
 * destroyed. run_skinc forks and, in the child, sends standard error to stderr.txt in that folder,
 * applies the environment settings, moves into the folder and execs the compiler. The parent waits
 * for the child, then reads that file back. Because the child works in the folder, the relative
 * names a test passes, such as "a.src" or "-o a.skin", are found there.
 */
#include "tests/tools/skinc/SkincTestFiles.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/TestDevice.h"

namespace parlex::testing {

TemporaryFolder::TemporaryFolder() : m_path(make_temp_dir("parlex-skinc-test")) {}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // remove_all with an error_code reports failure through it instead of throwing, so the
    // destructor never throws and a folder that is already gone is not an error.
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TemporaryFolder::write(const std::string& name, const std::string& text) const {
    std::filesystem::path path = m_path / name;
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
}

ProgramRun run_skinc(const TemporaryFolder& folder, std::vector<std::string> words,
                     const std::vector<std::string>& settings) {
    std::filesystem::path errors = folder / "stderr.txt";
    // The program path becomes argv[0]; words is taken by value, so the caller's vector is not
    // changed, and the argv pointers stay valid until execv because words lives to the end of the
    // function.
    words.insert(words.begin(), PARLEX_SKINC_PROGRAM);
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        for (const std::string& setting : settings) {
            std::size_t equals = setting.find('=');
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        // The child runs in the folder, so relative file names in the words resolve there; 127 is
        // its exit status if it cannot get there or exec fails.
        if (chdir(folder.path().c_str()) != 0)
            _exit(127);
        // An alarm outlives the exec: a run that hangs ends by it and fails
        // rather than holding up the suite.
        alarm(60);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal, the alarm's SIGALRM included, has no exit status and is
        // reported as -1. If fork fails, the status stays -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.errors = read_file(errors);
    return run;
}

}  // namespace parlex::testing

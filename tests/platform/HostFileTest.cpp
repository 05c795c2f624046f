// Host files are opened only when they are regular files, and whole files
// are read within their limit, whatever stands at the path.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/HostFile.h"
#include "tests/support/TestDevice.h"

namespace parlex::platform {
namespace {

class HostFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::ofstream(file) << "12345678";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Whether the check passed, run in a child process: a check that blocks
    // is ended by an alarm and fails, instead of holding up the suite.
    static bool passes_in_child(const std::function<bool()>& check) {
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            alarm(20);
            _exit(check() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::filesystem::path folder = testing::make_temp_dir("parlex-host-file");
    std::filesystem::path fifo = folder / "fifo";
    std::filesystem::path file = folder / "file";
};

TEST_F(HostFileTest, OnlyARegularFileOpens) {
    struct Case {
        std::filesystem::path path;
        bool opens;
    };
    const Case cases[] = {{fifo, false}, {"/dev/zero", false}, {folder, false}, {file, true}};
    for (const Case& c : cases) {
        for (HostFile::Mode mode :
             {HostFile::Mode::Read, HostFile::Mode::Write, HostFile::Mode::Append, HostFile::Mode::ReadWrite}) {
            SCOPED_TRACE(c.path.string() + " in mode " + std::to_string(static_cast<int>(mode)));
            EXPECT_TRUE(passes_in_child([&] {
                HostFile host;
                return host.open(c.path, mode) == c.opens;
            }));
        }
    }
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo) << "left as it was";
}

TEST_F(HostFileTest, AWholeFileIsReadWithinItsLimitWhateverStandsThere) {
    struct Case {
        std::filesystem::path path;
        std::uint64_t max_size;
        std::string read;  // the bytes, or the reason after the path
    };
    const Case cases[] = {
        {fifo, 1024, ": cannot be read: not a regular file"},
        {"/dev/zero", 1024, ": cannot be read: not a regular file"},
        {folder, 1024, ": cannot be read: Is a directory"},
        {file, 8, "12345678"},
        {file, 7, ": cannot be read: larger than 7 bytes"},
        // A file of the process table tells no size: its limit holds as it
        // is read.
        {"/proc/self/maps", 10, ": cannot be read: larger than 10 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string() + " within " + std::to_string(c.max_size));
        EXPECT_TRUE(passes_in_child([&] {
            auto bytes = HostFile::read_all(c.path, c.max_size);
            std::string read = bytes ? *bytes : bytes.error();
            std::string wanted = bytes ? c.read : c.path.string() + c.read;
            if (read != wanted)
                std::fprintf(stderr, "read \"%s\"\n", read.c_str());
            return read == wanted;
        }));
    }
}

}  // namespace
}  // namespace parlex::platform

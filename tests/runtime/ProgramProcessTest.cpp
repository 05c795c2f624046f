// The program and the device tool as separate processes, the way people
// and the notification broker start them.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/InstanceChannel.h"
#include "platform/Unicode.h"
#include "tests/support/TestDevice.h"

extern char** environ;

namespace parlex {
namespace {

using namespace std::chrono_literals;

class ProgramProcessTest : public ::testing::Test {
protected:
    std::filesystem::path device = testing::make_temp_dir("parlex-process");

    ~ProgramProcessTest() override { std::filesystem::remove_all(device); }

    pid_t start(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
        std::vector<std::string> env_strings = {"PARLEX_DEVICE=" + device.string(), "PARLEX_BACKEND=headless"};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "PARLEX_", 7) != 0)
                env_strings.emplace_back(*e);
        std::vector<char*> env;
        for (auto& e : env_strings)
            env.push_back(e.data());
        env.push_back(nullptr);
        std::vector<std::string> argv_strings = args;
        std::vector<char*> argv;
        for (auto& a : argv_strings)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // The exit status, or -1 when the process did not end in time.
    int wait_for(pid_t pid, std::chrono::milliseconds limit = 20s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    int tool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {PARLEX_DEVICE_TOOL};
        argv.insert(argv.end(), args.begin(), args.end());
        return wait_for(start(argv));
    }

    std::string log_text() {
        std::string bytes = testing::read_file(device / "Temp" / "Parlex.exe.txt");
        std::u16string text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return platform::utf16_to_utf8(text);
    }

    bool wait_for_log(const std::string& needle, std::chrono::milliseconds limit = 20s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (log_text().find(needle) != std::string::npos)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
};

TEST_F(ProgramProcessTest, ASecondStartHandsItsCommandLineToTheRunningInstance) {
    ASSERT_EQ(tool({"init"}), 0);
    ASSERT_EQ(tool({"reg", "set", "HKEY_CURRENT_USER\\Software\\Korva", "Log", "--dword", "1"}), 0);
    pid_t first = start({PARLEX_BINARY});
    ASSERT_TRUE(wait_for_log("total_load_time:")) << log_text();

    pid_t second = start({PARLEX_BINARY, "open:123"});
    EXPECT_EQ(wait_for(second), 0);
    ASSERT_TRUE(wait_for_log("on_other_instance_started:open:123\n")) << log_text();

    pid_t empty = start({PARLEX_BINARY});
    EXPECT_EQ(wait_for(empty), 0);
    EXPECT_TRUE(wait_for_log("on_other_instance_started:\n"));

    // Malformed hand-overs are refused and logged; the instance keeps working.
    auto socket_path = platform::instance_socket_path(device, "TavrinClass_Parlex");
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const char odd[] = {3, 0, 0, 0, 'a', 'b', 'c'};
    ASSERT_EQ(write(fd, odd, sizeof(odd)), static_cast<ssize_t>(sizeof(odd)));
    close(fd);
    EXPECT_TRUE(wait_for_log("hand-over rejected: hand-over of an odd byte count 3\n"));
    EXPECT_EQ(wait_for(start({PARLEX_BINARY, "open:456"})), 0);
    EXPECT_TRUE(wait_for_log("on_other_instance_started:open:456\n"));

    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the running instance kept running";
    kill(first, SIGTERM);
    EXPECT_EQ(wait_for(first), 0);
    EXPECT_TRUE(wait_for_log("Application::~Application()\n")) << "a stop signal ends the loop in order";
    // The later starts never opened the log for writing, so they cannot
    // have truncated it.
    EXPECT_NE(log_text().find("time1: "), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(device / "Program Files" / "Parlex" / "Parlex.exe"));
}

TEST_F(ProgramProcessTest, DeviceToolRegistryVerbs) {
    const std::string key = "HKEY_CURRENT_USER\\Software\\Korva\\Parlex";
    EXPECT_EQ(tool({"reg", "set", key, "Language", "--string", "Русский"}), 0);
    EXPECT_EQ(tool({"reg", "set", key, "Unread", "--dword", "0x10"}), 0);
    auto out = device / "out.txt";
    EXPECT_EQ(wait_for(start({PARLEX_DEVICE_TOOL, "reg", "get", key, "Unread"}, out.string())), 0);
    EXPECT_EQ(testing::read_file(out), "16\n");
    EXPECT_EQ(wait_for(start({PARLEX_DEVICE_TOOL, "reg", "list", key}, out.string())), 0);
    EXPECT_EQ(testing::read_file(out), key + "\tLanguage\tstring\tРусский\n" + key + "\tUnread\tdword\t16\n");
    EXPECT_EQ(tool({"reg", "delete", key, "Unread"}), 0);
    EXPECT_NE(tool({"reg", "get", key, "Unread"}), 0);
    EXPECT_NE(tool({"reg", "delete", key, "Unread"}), 0);
    EXPECT_NE(tool({"reg", "set", key, "Unread", "--dword", "-1"}), 0);
    EXPECT_NE(tool({"reg", "set", key, "Unread", "--dword", "4294967296"}), 0);
    EXPECT_NE(tool({"reg", "set", "Software\\Korva", "X", "--dword", "1"}), 0);
    EXPECT_NE(tool({"reg", "set", key, "Bad", "--string", "\xC3\x28"}), 0) << "invalid UTF-8 is refused";
    EXPECT_EQ(wait_for(start({PARLEX_DEVICE_TOOL, "reg", "--help"}, out.string())), 0);
    EXPECT_NE(testing::read_file(out).find("usage: parlex-device reg"), std::string::npos);
}

}  // namespace
}  // namespace parlex

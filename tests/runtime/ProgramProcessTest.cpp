// The program and the device tool as separate processes, the way people
// and the notification broker start them.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/InstanceChannel.h"
#include "platform/Unicode.h"
#include "tests/support/TestDevice.h"

// The test process's own environment, which start reads to pass on every variable not beginning
// with PARLEX_.
extern char** environ;

namespace parlex {
namespace {

using namespace std::chrono_literals;

class ProgramProcessTest : public ::testing::Test {
protected:
    std::filesystem::path home = testing::make_temp_dir("parlex-process");
    // The device starts as home itself. A test may point it elsewhere inside home before starting
    // anything, so the destructor's remove_all(home) still clears it.
    std::filesystem::path device = home;
    // Beside the device, for what a test keeps outside it.
    std::filesystem::path scratch = testing::make_temp_dir("parlex-process-scratch");
    // NAME=VALUE entries every started process gets besides the device's.
    std::vector<std::string> environment;
    // Whether standard error goes to the output file too.
    bool errors_to_output = false;

    // Programs are killed before the folders are removed, so nothing is still writing into them as
    // they go.
    ~ProgramProcessTest() override {
        // A test that failed must not leave a program running behind it.
        for (pid_t pid : programs_on_device())
            kill(pid, SIGKILL);
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(scratch);
    }

    // settings change the environment of the start: "NAME=value" sets a
    // variable, a bare "NAME" removes it.
    pid_t start(const std::vector<std::string>& args, const std::string& output = "/dev/null",
                const std::vector<std::string>& settings = {}, const std::string& errors = "/dev/null") {
        // The device and the headless backend come first. A setting can still replace them,
        // because each setting erases earlier entries of its own name.
        std::vector<std::string> env_strings = {"PARLEX_DEVICE=" + device.string(), "PARLEX_BACKEND=headless"};
        env_strings.insert(env_strings.end(), environment.begin(), environment.end());
        // Inherited PARLEX_ variables are dropped, so one set in the shell running the tests
        // cannot point a started process at another device or backend.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "PARLEX_", 7) != 0)
                env_strings.emplace_back(*e);
        for (const std::string& setting : settings) {
            std::string name = setting.substr(0, setting.find('='));
            // Matching on NAME= leaves a variable whose name merely begins with NAME alone. The
            // setting DISPLAY erases DISPLAY=... and adds nothing, while PARLEX_BACKEND=sdl erases
            // the headless entry and appends itself.
            std::erase_if(env_strings, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
            if (setting.find('=') != std::string::npos)
                env_strings.push_back(setting);
        }
        // These pointers point into env_strings and argv_strings, which stay alive until the
        // function returns and so outlive posix_spawn.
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
        // Standard output is opened fresh and truncated, with owner-only permissions; by default
        // it goes to /dev/null.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // File actions run in order, so the dup2 copies the descriptor just opened for output, and
        // both streams land in one file.
        if (errors_to_output)
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        // posix_spawn takes argv[0] as a path with no PATH search, so it must name the executable
        // itself. A failed spawn is recorded as a test failure, and pid stays 0.
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // The exit status, or -1 when the process did not end in time.
    int wait_for(pid_t pid, std::chrono::milliseconds limit = 20s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // Polls without blocking every 10 ms, so a hung process costs at most the limit. A
            // process ended by a signal reports 128 plus the signal number, e.g. 137 for SIGKILL
            // (9).
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(10ms);
        }
        // On -1 the process is left running and unreaped; run, and the stop-signal test, kill and
        // reap it themselves.
        return -1;
    }

    struct Ended {
        int status = -1;
        std::string errors;
    };
    // Runs a program to its end; one that outlives the limit is killed and
    // reported with status -1.
    Ended run(const std::vector<std::string>& args, const std::vector<std::string>& settings = {},
              std::chrono::milliseconds limit = 20s) {
        // Standard error goes to a scratch file outside the device, truncated on each start, so
        // the text read back belongs to this run alone.
        auto errors = scratch / "errors.txt";
        pid_t pid = start(args, "/dev/null", settings, errors.string());
        Ended ended;
        ended.status = wait_for(pid, limit);
        if (ended.status == -1) {
            // Reaps the killed process so it does not linger as a zombie, and so the errors file
            // is complete when read.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        ended.errors = testing::read_file(errors);
        return ended;
    }

    // The programs (of any build) that run on this test's device.
    std::vector<pid_t> programs_on_device() {
        std::vector<pid_t> found;
        const std::string setting = "PARLEX_DEVICE=" + device.string();
        std::error_code error;
        // Reads /proc, the Linux process table. A process that ends mid-scan gives an empty link
        // target through error and is passed over.
        for (auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            // Only numeric entries are processes. Matching the executable's file name rather than
            // its full path catches builds from any folder.
            if (name.find_first_not_of("0123456789") != std::string::npos ||
                std::filesystem::read_symlink(entry.path() / "exe", error).filename() != "parlex")
                continue;
            std::string environment = testing::read_file(entry.path() / "environ");
            // The environ file holds NUL-separated entries, so appending NUL makes the match
            // exact: a device path that is a prefix of another does not match.
            if (environment.find(setting + '\0') != std::string::npos)
                found.push_back(std::stoi(name));
        }
        return found;
    }

    void switch_log_on() {
        // Sets the Log value in the device's registry. Tests call it before starting the program
        // whose log they read.
        ASSERT_EQ(tool({"reg", "set", "HKEY_CURRENT_USER\\Software\\Korva", "Log", "--dword", "1"}), 0);
    }

    int tool(const std::vector<std::string>& args) {
        // The tool gets the same environment as the program, so it acts on this test's device.
        std::vector<std::string> argv = {PARLEX_DEVICE_TOOL};
        argv.insert(argv.end(), args.begin(), args.end());
        return wait_for(start(argv));
    }

    // The program's log in the device's Temp folder, decoded by read_log.
    std::string log_text() { return testing::read_log(device / "Temp" / "Parlex.exe.txt"); }

    // Rereads the whole log every 20 ms until the text appears. The log grows while the program
    // runs, so a single check would race it.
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

TEST_F(ProgramProcessTest, OnlyInitMakesADevice) {
    const std::string missing = (device / "missing").string();
    // Where the default device would go: an empty setting must not fall back to it.
    const std::string home = (scratch / "home").string();
    const std::string no_device = "there is no device at " + missing + " (parlex-device init makes one)";
    const std::string empty = "PARLEX_DEVICE is set but empty";
    struct Case {
        std::vector<std::string> args;
        std::string setting;
        std::string error;
    };
    // Each case must end with status 1 and name its reason on standard error. No command creates a
    // missing device, and an empty setting is refused even by init.
    const Case cases[] = {
        {{PARLEX_DEVICE_TOOL, "list"}, "PARLEX_DEVICE=" + missing, no_device},
        {{PARLEX_DEVICE_TOOL, "chats"}, "PARLEX_DEVICE=" + missing, no_device},
        {{PARLEX_DEVICE_TOOL, "reg", "set", "HKEY_CURRENT_USER\\Software\\Korva", "Log", "--dword", "1"},
         "PARLEX_DEVICE=" + missing,
         no_device},
        {{PARLEX_BINARY}, "PARLEX_DEVICE=" + missing, no_device},
        {{PARLEX_DEVICE_TOOL, "list"}, "PARLEX_DEVICE=", empty},
        {{PARLEX_DEVICE_TOOL, "init"}, "PARLEX_DEVICE=", empty},
        {{PARLEX_BINARY}, "PARLEX_DEVICE=", empty},
    };
    for (const Case& c : cases) {
        // HOME and XDG_DATA_HOME point into scratch, so a fallback to a default device would show
        // as a folder created there.
        Ended ended = run(c.args, {c.setting, "HOME=" + home, "XDG_DATA_HOME=" + home});
        // c.args[1 % size] names the verb for tool runs; for the single-argument program run, 1 %
        // 1 = 0 names the program path.
        EXPECT_EQ(ended.status, 1) << c.args[1 % c.args.size()] << " with " << c.setting;
        EXPECT_NE(ended.errors.find(c.error), std::string::npos) << ended.errors;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(home)) << "the default device was made instead";

    // After init, the same path that failed above works for the tool.
    EXPECT_EQ(run({PARLEX_DEVICE_TOOL, "init"}, {"PARLEX_DEVICE=" + missing}).status, 0);
    EXPECT_EQ(run({PARLEX_DEVICE_TOOL, "list"}, {"PARLEX_DEVICE=" + missing}).status, 0);
}

TEST_F(ProgramProcessTest, AStartWithoutItsWindowEndsWithTheReason) {
    ASSERT_EQ(tool({"init"}), 0);
    switch_log_on();
    // Bare names remove those variables, so SDL finds no display of any kind.
    const std::vector<std::string> no_display = {"PARLEX_BACKEND=sdl", "DISPLAY", "WAYLAND_DISPLAY",
                                                 "SDL_VIDEODRIVER"};
    struct Case {
        std::vector<std::string> settings;
        std::string reason;
    };
    const Case cases[] = {
        {{"PARLEX_BACKEND=bogus"}, "PARLEX_BACKEND=\"bogus\" names no backend"},
        {no_display, "cannot open a window: no display"},
        // No display answers: SDL would settle for a driver that shows nothing.
        {{"PARLEX_BACKEND=sdl", "DISPLAY=:9876", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
         "cannot open a window: no display answers"},
    };
    for (const Case& c : cases) {
        // The log is removed before each case, so the reason found belongs to that start.
        std::filesystem::remove(device / "Temp" / "Parlex.exe.txt");
        Ended ended = run({PARLEX_BINARY}, c.settings);
        EXPECT_EQ(ended.status, 1) << c.reason;
        EXPECT_NE(ended.errors.find("parlex: " + c.reason), std::string::npos) << ended.errors;
        EXPECT_NE(log_text().find("Application cannot start: " + c.reason), std::string::npos) << log_text();
    }

    // The notification broker starts the program in the background, where
    // nobody would stop it: it ends there too.
    std::filesystem::remove(device / "Temp" / "Parlex.exe.txt");
    // Registers a notification whose command starts the program with the message argument when a
    // message is delivered.
    ASSERT_EQ(tool({"notifications", "add", "Korva.Parlex.message", "\"\\Program Files\\Parlex\\Parlex.exe\" message"}),
              0);
    // The no-display settings go to the tool. The delivery itself still ends with 0, and the log
    // check below expects the program it started to fail for the same reason.
    EXPECT_EQ(run({PARLEX_DEVICE_TOOL, "deliver", "--from", "+15550001", "--text", "hi"}, no_display).status, 0);
    EXPECT_TRUE(wait_for_log("Application cannot start: cannot open a window: no display")) << log_text();
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // Polls up to 20 s, in 20 ms steps, for every program on the device to have ended.
    while (!programs_on_device().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(programs_on_device().empty()) << "the started program lingers";
}

TEST_F(ProgramProcessTest, ASkinLackingAScreenEndsTheProgramNamingTheSkinFile) {
    ASSERT_EQ(tool({"init"}), 0);
    switch_log_on();
    // The device's own default skin is the splash skin, which has none of
    // the main screen's elements; the bitmaps it names come with it.
    auto own = device / "Program Files" / "Parlex" / "skins" / "bin";
    std::filesystem::create_directories(own);
    std::filesystem::path shipped = std::filesystem::path(PARLEX_DATA_FOLDER) / "skins" / "bin";
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
        if (entry.path().extension() == ".bmp")
            std::filesystem::copy_file(entry.path(), own / entry.path().filename());
    // Only the splash skin is copied under the default name, so the main screen finds none of its
    // elements and the program ends with status 1.
    std::filesystem::copy_file(shipped / "splash.skin", own / "default.skin");

    Ended ended = run({PARLEX_BINARY}, {});
    EXPECT_EQ(ended.status, 1);
    const std::string reason = "the skin %app_path%/skins/bin/default.skin cannot be used: the skin has no element";
    EXPECT_NE(ended.errors.find("parlex: " + reason), std::string::npos) << ended.errors;
    EXPECT_NE(log_text().find("Application cannot go on: " + reason), std::string::npos) << log_text();
    // The destructor's log line shows the failure unwound through normal teardown.
    EXPECT_NE(log_text().find("Application::~Application()"), std::string::npos) << "torn down in order";
}

TEST_F(ProgramProcessTest, AStopSignalEndsTheProgramAtEveryStageOfItsStart) {
    ASSERT_EQ(tool({"init"}), 0);
    switch_log_on();
    enum class Stage { WaitingForTheLock, WaitingForTheRunningInstance, Running };
    const auto lock_path = device / "TavrinClass_Parlex.lock";
    std::string refusal;
    // The socket path is derived from the device; refusal explains an empty result.
    const auto socket_path = platform::instance_socket_path(device, "TavrinClass_Parlex", refusal);
    ASSERT_FALSE(socket_path.empty()) << refusal;
    for (Stage stage : {Stage::WaitingForTheLock, Stage::WaitingForTheRunningInstance, Stage::Running}) {
        for (int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE("stage " + std::to_string(static_cast<int>(stage)) + ", signal " + std::to_string(signal));
            std::filesystem::remove(device / "Temp" / "Parlex.exe.txt");
            // The stand-ins for another instance: one that holds the lock,
            // one that takes a hand-over and never answers.
            int lock = -1;
            int listener = -1;
            int client = -1;
            if (stage == Stage::WaitingForTheLock) {
                // An exclusive flock on the lock file held by the test keeps the started program
                // from taking it, which the log line awaited below confirms.
                lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                ASSERT_EQ(flock(lock, LOCK_EX), 0);
            }
            if (stage == Stage::WaitingForTheRunningInstance) {
                // Binding the socket path makes the test the running instance that the start hands
                // its line to.
                listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
                ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
                ASSERT_EQ(listen(listener, 1), 0);
            }
            pid_t pid = start({PARLEX_BINARY});
            switch (stage) {
            case Stage::WaitingForTheLock:
                ASSERT_TRUE(wait_for_log("show_running_instance_open_bracket cmd_line=")) << log_text();
                break;
            case Stage::WaitingForTheRunningInstance: {
                pollfd wait{listener, POLLIN, 0};
                // Waits up to 20 s for the program to connect, then reads only the 4-byte header,
                // leaving the program waiting for a reply.
                ASSERT_EQ(poll(&wait, 1, 20000), 1);
                client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                timeval limit{20, 0};
                setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
                char header[4];
                ASSERT_EQ(recv(client, header, sizeof(header), MSG_WAITALL), 4);
                break;
            }
            case Stage::Running: ASSERT_TRUE(wait_for_log("total_load_time:")) << log_text(); break;
            }
            // SIGINT and SIGTERM must each end the program with status 0 at every stage, within 10
            // s.
            kill(pid, signal);
            // Well below the 15 s a later start waits for an answer.
            int status = wait_for(pid, 10s);
            EXPECT_EQ(status, 0);
            // A program that ignored the signal is killed and reaped, so it does not hold the lock
            // or socket into the next round.
            if (status == -1) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            if (stage == Stage::Running) {
                EXPECT_TRUE(wait_for_log("Application::~Application()\n")) << "torn down in order";
            }
            for (int fd : {lock, listener, client})
                if (fd >= 0)
                    close(fd);
            std::filesystem::remove(socket_path);
        }
    }
}

// A language file that is no regular file (a FIFO nobody writes to) is
// passed over as a missing one is: the program starts in another language,
// and a stop signal ends it.
TEST_F(ProgramProcessTest, ALanguageFileThatIsNoRegularFileIsPassedOver) {
    ASSERT_EQ(tool({"init"}), 0);
    switch_log_on();
    ASSERT_EQ(tool({"reg", "set", "HKEY_CURRENT_USER\\Software\\Korva\\Parlex", "Language", "--string", "Pipe"}), 0);
    auto folder = device / "Program Files" / "Parlex";
    std::filesystem::create_directories(folder);
    // Opening a FIFO for reading blocks until a writer appears, and nobody writes here. The test
    // expects the file to be passed over, with the program still loading.
    ASSERT_EQ(mkfifo((folder / "Pipe.lng").c_str(), 0600), 0);
    pid_t program = start({PARLEX_BINARY});
    ASSERT_TRUE(wait_for_log("total_load_time:")) << log_text();
    EXPECT_NE(log_text().find("Properties::load_language cannot open %app_path%/Pipe.lng"), std::string::npos)
        << log_text();
    kill(program, SIGTERM);
    // SIGTERM still ends the program with status 0, within 10 s.
    EXPECT_EQ(wait_for(program, 10s), 0);
}

TEST_F(ProgramProcessTest, ASecondStartHandsItsCommandLineToTheRunningInstance) {
    ASSERT_EQ(tool({"init"}), 0);
    ASSERT_EQ(tool({"reg", "set", "HKEY_CURRENT_USER\\Software\\Korva", "Log", "--dword", "1"}), 0);
    pid_t first = start({PARLEX_BINARY});
    ASSERT_TRUE(wait_for_log("total_load_time:")) << log_text();

    // The second start hands over open:123 and ends with 0; the first instance logs the line it
    // received.
    pid_t second = start({PARLEX_BINARY, "open:123"});
    EXPECT_EQ(wait_for(second), 0);
    ASSERT_TRUE(wait_for_log("on_other_instance_started:open:123\n")) << log_text();

    // A start with no arguments hands over an empty line, logged with nothing after the colon.
    pid_t empty = start({PARLEX_BINARY});
    EXPECT_EQ(wait_for(empty), 0);
    EXPECT_TRUE(wait_for_log("on_other_instance_started:\n"));

    // Malformed hand-overs are refused and logged; the instance keeps working.
    std::string refusal;
    auto socket_path = platform::instance_socket_path(device, "TavrinClass_Parlex", refusal);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The first four bytes announce a count of 3, read little-endian as the log message shows, and
    // an odd count is refused. The start that follows shows the instance still serves hand-overs.
    const char odd[] = {3, 0, 0, 0, 'a', 'b', 'c'};
    ASSERT_EQ(write(fd, odd, sizeof(odd)), static_cast<ssize_t>(sizeof(odd)));
    close(fd);
    EXPECT_TRUE(wait_for_log("hand-over rejected: hand-over of an odd byte count 3\n"));
    EXPECT_EQ(wait_for(start({PARLEX_BINARY, "open:456"})), 0);
    EXPECT_TRUE(wait_for_log("on_other_instance_started:open:456\n"));

    // waitpid with WNOHANG returns 0 only while the first instance has not ended.
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the running instance kept running";
    kill(first, SIGTERM);
    EXPECT_EQ(wait_for(first), 0);
    EXPECT_TRUE(wait_for_log("Application::~Application()\n")) << "a stop signal ends the loop in order";
    // The later starts never opened the log for writing, so they cannot
    // have truncated it.
    EXPECT_NE(log_text().find("time1: "), std::string::npos);
    // The started program leaves its executable path in the device as a symbolic link.
    EXPECT_TRUE(std::filesystem::is_symlink(device / "Program Files" / "Parlex" / "Parlex.exe"));
}

TEST_F(ProgramProcessTest, DeviceToolRegistryVerbs) {
    const std::string key = "HKEY_CURRENT_USER\\Software\\Korva\\Parlex";
    EXPECT_EQ(tool({"reg", "set", key, "Language", "--string", "Русский"}), 0);
    // --dword accepts hex: 0x10 is stored, then read back and listed as 16.
    EXPECT_EQ(tool({"reg", "set", key, "Unread", "--dword", "0x10"}), 0);
    auto out = device / "out.txt";
    EXPECT_EQ(wait_for(start({PARLEX_DEVICE_TOOL, "reg", "get", key, "Unread"}, out.string())), 0);
    EXPECT_EQ(testing::read_file(out), "16\n");
    EXPECT_EQ(wait_for(start({PARLEX_DEVICE_TOOL, "reg", "list", key}, out.string())), 0);
    // list prints one tab-separated line per value: key, name, type, value.
    EXPECT_EQ(testing::read_file(out), key + "\tLanguage\tstring\tРусский\n" + key + "\tUnread\tdword\t16\n");
    EXPECT_EQ(tool({"reg", "delete", key, "Unread"}), 0);
    EXPECT_NE(tool({"reg", "get", key, "Unread"}), 0);
    EXPECT_NE(tool({"reg", "delete", key, "Unread"}), 0);
    // Values outside 0 to 4294967295 are refused, -1 below and 2^32 above. So is a key without a
    // root such as HKEY_CURRENT_USER.
    EXPECT_NE(tool({"reg", "set", key, "Unread", "--dword", "-1"}), 0);
    EXPECT_NE(tool({"reg", "set", key, "Unread", "--dword", "4294967296"}), 0);
    EXPECT_NE(tool({"reg", "set", "Software\\Korva", "X", "--dword", "1"}), 0);
    EXPECT_NE(tool({"reg", "set", key, "Bad", "--string", "\xC3\x28"}), 0) << "invalid UTF-8 is refused";
    // --help prints the usage to standard output and ends with 0.
    EXPECT_EQ(wait_for(start({PARLEX_DEVICE_TOOL, "reg", "--help"}, out.string())), 0);
    EXPECT_NE(testing::read_file(out).find("usage: parlex-device reg"), std::string::npos);
}

// A peer of the running instance's socket, as any process of the user
// could open one.
class SocketPeer {
public:
    // Connects at construction. Failures are recorded as test failures rather than thrown, so the
    // peer exists either way.
    explicit SocketPeer(const std::filesystem::path& socket_path) {
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        EXPECT_TRUE(platform::socket_address(socket_path, address));
        EXPECT_EQ(connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    // m_done is set before joining, so the dripping thread leaves within one 50 ms step. The
    // socket is closed only once the thread can no longer send on it.
    ~SocketPeer() {
        m_done = true;
        if (m_dripper.joinable())
            m_dripper.join();
        close(m_fd);
    }
    // Announces a hand-over of 1000 bytes, then sends one byte every 1.5 s.
    void drip() {
        // Read little-endian, the four bytes give 0xE8 + 3 * 256 = 1000, the announced length.
        const char header[] = {static_cast<char>(0xE8), 3, 0, 0};
        EXPECT_EQ(send(m_fd, header, 4, MSG_NOSIGNAL), 4);
        m_dripper = std::thread([this] {
            for (int tick = 1; !m_done; ++tick) {
                std::this_thread::sleep_for(50ms);
                // Sleeping in 50 ms steps and sending on every 30th tick gives one byte per 1.5 s
                // while still noticing m_done quickly. MSG_NOSIGNAL keeps a closed connection from
                // raising SIGPIPE here; the failed send ends the thread instead.
                if (tick % 30 == 0 && send(m_fd, "a", 1, MSG_NOSIGNAL) != 1)
                    return;
            }
        });
    }

private:
    int m_fd = -1;
    // Atomic because the destructor writes it on the test's thread while the dripper reads it.
    std::atomic<bool> m_done{false};
    std::thread m_dripper;
};

TEST_F(ProgramProcessTest, ASlowPeerHoldsNeitherALaterStartNorTheStop) {
    ASSERT_EQ(tool({"init"}), 0);
    ASSERT_EQ(tool({"reg", "set", "HKEY_CURRENT_USER\\Software\\Korva", "Log", "--dword", "1"}), 0);
    pid_t first = start({PARLEX_BINARY});
    ASSERT_TRUE(wait_for_log("total_load_time:")) << log_text();
    std::string refusal;
    auto socket_path = platform::instance_socket_path(device, "TavrinClass_Parlex", refusal);
    SocketPeer slow(socket_path);
    slow.drip();

    // At one byte per 1.5 s, the slow peer needs 1500 s to deliver its 1000 bytes. The later start
    // must still finish within 10 s beside it.
    EXPECT_EQ(wait_for(start({PARLEX_BINARY, "open:789"}), 10s), 0) << "a later start is served beside the slow peer";
    EXPECT_TRUE(wait_for_log("on_other_instance_started:open:789\n", 10s)) << log_text();
    // A second peer connects and sends nothing at all, so the stop is tried with one silent and
    // one slow connection open.
    SocketPeer silent(socket_path);
    kill(first, SIGTERM);
    EXPECT_EQ(wait_for(first, 10s), 0) << "the stop waits on no peer";
}

TEST_F(ProgramProcessTest, OneInstancePerDeviceWhereverItsSocketIs) {
    // A device path longer than a socket address, so the socket cannot sit
    // in the device folder.
    auto runtime = home / "run";
    std::filesystem::create_directories(runtime);
    // Every start gets this runtime folder, where the socket is placed since the device path is
    // too long for one.
    environment = {"XDG_RUNTIME_DIR=" + runtime.string()};
    // Standard error joins standard output, so the second start's message can be read from one
    // file.
    errors_to_output = true;
    // home, the separator and 129 - size - 1 letters make a device path of exactly 129 characters.
    device = home / std::string(129 - home.string().size() - 1, 'd');
    struct Case {
        std::filesystem::perms socket_folder;
        bool handed_over;
    };
    // With the folder private to its owner, the second start hands over. With read and execute for
    // group and others, the first instance places no socket there, and a later start ends with 1.
    for (Case c : {Case{std::filesystem::perms::owner_all, true},
                   Case{std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                            std::filesystem::perms::others_exec,
                        false}}) {
        SCOPED_TRACE(c.handed_over ? "private socket folder" : "socket folder open to others");
        // Each round starts from a new device and a recreated socket folder with that round's
        // permissions.
        std::filesystem::remove_all(device);
        std::filesystem::remove_all(runtime / "parlex");
        std::filesystem::create_directory(runtime / "parlex");
        std::filesystem::permissions(runtime / "parlex", c.socket_folder);
        ASSERT_EQ(tool({"init"}), 0);
        ASSERT_EQ(tool({"reg", "set", "HKEY_CURRENT_USER\\Software\\Korva", "Log", "--dword", "1"}), 0);
        pid_t first = start({PARLEX_BINARY});
        ASSERT_TRUE(wait_for_log("total_load_time:")) << log_text();

        auto said = home / "second.txt";
        // A start whose line reached the running instance ends as usual; one
        // that could not hand it over ends with a failure status.
        EXPECT_EQ(wait_for(start({PARLEX_BINARY, "open:5"}, said.string()), 10s), c.handed_over ? 0 : 1)
            << "a second start ends";
        if (c.handed_over) {
            EXPECT_TRUE(wait_for_log("on_other_instance_started:open:5\n", 10s)) << log_text();
        } else {
            // 0755 is the octal form of the permissions this case set on the folder.
            EXPECT_NE(log_text().find("Application cannot take hand-overs: no place for the hand-over socket: " +
                                      (runtime / "parlex").string() + " is not a folder of this user's alone (mode 0755)"),
                      std::string::npos)
                << log_text();
            EXPECT_NE(testing::read_file(said).find("Parlex already runs on this device"), std::string::npos)
                << testing::read_file(said);
        }
        EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first instance kept running";
        kill(first, SIGTERM);
        EXPECT_EQ(wait_for(first), 0);
    }
}

TEST_F(ProgramProcessTest, LinksInADeviceMakeNeitherProgramNorToolWriteOutsideIt) {
    ASSERT_EQ(tool({"init"}), 0);
    ASSERT_EQ(tool({"reg", "set", "HKEY_CURRENT_USER\\Software\\Korva", "Log", "--dword", "1"}), 0);
    ASSERT_EQ(tool({"deliver", "--from", "+15550001", "--text", "hi"}), 0);
    auto outside = home / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "victim.txt") << "precious";
    std::filesystem::remove(device / "Temp" / "Parlex.exe.txt");
    // The log file and the program folder are replaced by links into the outside folder.
    std::filesystem::create_symlink(outside / "victim.txt", device / "Temp" / "Parlex.exe.txt");
    std::filesystem::remove_all(device / "Program Files" / "Parlex");
    std::filesystem::create_directory_symlink(outside, device / "Program Files" / "Parlex");

    EXPECT_EQ(tool({"chats"}), 0) << "the tool's model saves no cache through the link";
    pid_t program = start({PARLEX_BINARY});
    std::string refusal;
    auto socket_path = platform::instance_socket_path(device, "TavrinClass_Parlex", refusal);
    // Waits up to 20 s, in 10 ms steps, for the socket file as the sign that the program has
    // started.
    for (int i = 0; i < 2000 && !std::filesystem::exists(socket_path); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(std::filesystem::exists(socket_path)) << "the program is up";
    kill(program, SIGTERM);
    EXPECT_EQ(wait_for(program), 0);

    std::vector<std::string> entries;
    for (auto& entry : std::filesystem::directory_iterator(outside))
        entries.push_back(entry.path().filename().string());
    // The outside folder must still hold the one file, unchanged: no cache, executable link or log
    // text came through the links.
    EXPECT_EQ(entries, std::vector<std::string>{"victim.txt"}) << "no cache, no executable link outside";
    EXPECT_EQ(testing::read_file(outside / "victim.txt"), "precious") << "the log did not follow its link";

    // A database that is a link is refused before anything is written to it.
    std::filesystem::rename(device / "device.db", outside / "device.db");
    std::filesystem::create_symlink(outside / "device.db", device / "device.db");
    auto said = home / "said.txt";
    // Standard error goes to the same file, so the refusal's text can be searched there.
    errors_to_output = true;
    EXPECT_NE(wait_for(start({PARLEX_DEVICE_TOOL, "list"}, said.string())), 0);
    EXPECT_NE(testing::read_file(said).find("symbolic link"), std::string::npos) << testing::read_file(said);
}

}  // namespace
}  // namespace parlex

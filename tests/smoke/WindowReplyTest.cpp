// A reply written through the real SDL window: a virtual X server of its
// own, the program on a demo device, and xdotool as the user's hand. A chat
// row is tapped, a reply typed on the keyboard and sent with the button; the
// message must reach the device's store. Every wait polls for what it waits
// for against a generous deadline, as the machine may be slow and shared;
// the program and the X server end with the test whatever happens (they are
// also killed should the test itself die).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/PngReader.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto deadline_span = 90s;

// The environment without the program's own settings, plus the extras.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PARLEX_", 7) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0 &&
            std::strncmp(*e, "SDL_", 4) != 0)
            result.emplace_back(*e);
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// A child process that is stopped with the object: asked to end, then
// killed if it does not within a few seconds. The kernel kills it too
// should this process die first.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keep_fd = -1) {
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            for (int fd = 3; fd < 256; ++fd)
                if (fd != keep_fd)
                    close(fd);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        return m_pid > 0;
    }

    // Ends the child; its exit status, or -1 when it had to be killed.
    int stop() {
        if (m_pid <= 0)
            return m_status;
        kill(m_pid, SIGTERM);
        auto until = Clock::now() + 10s;
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Clock::now() > until) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                m_pid = -1;
                return m_status = -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        m_pid = -1;
        return m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// Runs a short command with the environment's extras, and returns its
// output and error output.
std::string run(const std::string& command, const std::vector<std::string>& env, int* status = nullptr) {
    std::string line = "env";
    for (const auto& e : env)
        line += " '" + e + "'";
    line += " timeout 30 " + command + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        int result = pclose(pipe);
        if (status)
            *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    }
    return output;
}

bool wait_for(const std::function<bool()>& condition, std::chrono::seconds span = deadline_span) {
    auto until = Clock::now() + span;
    while (Clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return condition();
}

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // RGBA

    bool read(const std::string& path) {
        auto image = parlex::platform::read_png(path);
        if (!image)
            return false;
        width = image->width;
        height = image->height;
        pixels = std::move(image->pixels);
        return true;
    }
    const unsigned char* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    // The skin's accent blue (header, send button, splash).
    bool blue(int x, int y) const { return at(x, y)[2] > at(x, y)[0] + 60; }
    bool light(int x, int y) const { return at(x, y)[0] > 220 && at(x, y)[1] > 220 && at(x, y)[2] > 220; }
};

// Where things are on the 240 x 320 screen of the default skin.
constexpr int first_row_x = 120, first_row_y = 76;
constexpr int edit_x = 90, edit_y = 295;

// Both have the blue title bar (the splash is blue all over); only the
// conversation has the composer's light band with the blue send button.
bool shows_chat_list(const Frame& f) {
    return f.width == 240 && f.blue(120, 10) && !f.blue(205, 295) && !f.blue(228, 295) && f.light(5, 272);
}
bool shows_conversation(const Frame& f) {
    return f.width == 240 && f.blue(120, 10) && f.blue(205, 295) && f.blue(228, 295) && f.light(5, 272);
}

// The send button's centre: while typing, the soft-key bar takes the
// bottom of the screen and the composer moves up above it. The button is
// the lowest blue run at its column (sent bubbles above are blue too);
// -1 when none shows.
int send_button_y(const Frame& f) {
    int bottom = f.height - 1;
    while (bottom > f.height / 2 && !f.blue(205, bottom))
        --bottom;
    int top = bottom;
    while (top > 0 && f.blue(205, top - 1))
        --top;
    return bottom > f.height / 2 ? (top + bottom) / 2 : -1;
}
constexpr int send_x = 215;

TEST(WindowReplyTest, AReplyTypedInTheWindowReachesTheStore) {
    char pattern[] = "/tmp/parlex-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path folder = pattern;
    // The device and the last frame stay for a look when the test fails.
    struct Tidy {
        std::filesystem::path folder;
        ~Tidy() {
            if (testing::Test::HasFailure())
                std::printf("kept for a look: %s\n", folder.c_str());
            else
                std::filesystem::remove_all(folder);
        }
    } tidy{folder};
    std::string device = (folder / "device").string();
    std::string dump = (folder / "frame.png").string();
    std::string tool = PARLEX_DEVICE_TOOL;
    std::vector<std::string> device_env = {"PARLEX_DEVICE=" + device};
    int status = -1;
    run(tool + " init --demo", device_env, &status);
    ASSERT_EQ(status, 0) << "parlex-device init --demo failed";

    // A virtual X server of the test's own; it names its display on a pipe.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    Child xvfb;
    ASSERT_TRUE(xvfb.start({XVFB_BINARY, "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", "640x480x24",
                            "-nolisten", "tcp"},
                           environment({}), pipe_fds[1]));
    close(pipe_fds[1]);
    std::string display_number;
    auto until = Clock::now() + deadline_span;
    while (Clock::now() < until && display_number.find('\n') == std::string::npos) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char buffer[32];
            ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            display_number.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(pipe_fds[0]);
    ASSERT_NE(display_number.find('\n'), std::string::npos) << "Xvfb named no display";
    std::string display = "DISPLAY=:" + display_number.substr(0, display_number.find('\n'));

    Child program;
    ASSERT_TRUE(program.start({PARLEX_BINARY},
                              environment({"PARLEX_DEVICE=" + device, "PARLEX_BACKEND=sdl", "PARLEX_SCREEN=240x320@96",
                                           "PARLEX_SDL_FRAME_DUMP=" + dump, display})));

    std::string window;
    ASSERT_TRUE(wait_for([&] {
        int found = -1;
        window = run(std::string(XDOTOOL_BINARY) + " search --name '^Parlex$'", {display}, &found);
        window = window.substr(0, window.find('\n'));
        return found == 0 && !window.empty() && window.find_first_not_of("0123456789") == std::string::npos;
    })) << "no window appeared";
    Frame frame;
    ASSERT_TRUE(wait_for([&] { return frame.read(dump) && shows_chat_list(frame); })) << "the chat list never showed";
    auto click = [&](int x, int y) {
        run(std::string(XDOTOOL_BINARY) + " mousemove --window " + window + " " + std::to_string(x) + " " +
                std::to_string(y) + " click 1",
            {display});
    };

    // The top row is the newest chat (Dmitry's). A tap lost while the
    // window settles is tapped again, as long as the list shows unchanged.
    auto last_click = Clock::now() - 1h;
    std::vector<unsigned char> at_click;
    ASSERT_TRUE(wait_for([&] {
        if (!frame.read(dump))
            return false;
        if (shows_conversation(frame))
            return true;
        bool untouched = at_click.empty() || frame.pixels == at_click;
        if (shows_chat_list(frame) && untouched && Clock::now() - last_click > 5s) {
            at_click = frame.pixels;
            click(first_row_x, first_row_y);
            last_click = Clock::now();
        }
        return false;
    })) << "the tapped chat did not open";

    // Typing goes to the focused window; the tapped edit takes it once the
    // frame shows it active (its caret).
    std::vector<unsigned char> before = frame.pixels;
    run(std::string(XDOTOOL_BINARY) + " windowfocus --sync " + window, {display});
    click(edit_x, edit_y);
    ASSERT_TRUE(wait_for([&] { return frame.read(dump) && frame.pixels != before; })) << "the edit did not take the tap";
    const std::string reply = "Window reply 42";
    before = frame.pixels;
    run(std::string(XDOTOOL_BINARY) + " type --delay 40 '" + reply + "'", {display});
    ASSERT_TRUE(wait_for([&] { return frame.read(dump) && frame.pixels != before; })) << "the typed text never showed";
    // The last key may still be on its way: the send waits until the
    // frame has stopped changing for a moment.
    std::vector<unsigned char> settled;
    wait_for([&] {
        bool same = frame.read(dump) && frame.pixels == settled;
        settled = frame.pixels;
        if (!same)
            std::this_thread::sleep_for(500ms);
        return same;
    }, 20s);
    int send_y = send_button_y(frame);
    ASSERT_GT(send_y, 0) << "no send button shows";
    click(send_x, send_y);

    std::string listed;
    EXPECT_TRUE(wait_for([&] {
        listed = run(tool + " list", device_env);
        return listed.find(reply) != std::string::npos;
    })) << "the reply never reached the store:\n" << listed;
    // The line: identifier, folder, time, flags, "to" and the recipients, text.
    std::string line = listed.substr(listed.rfind('\n', listed.find(reply)) + 1);
    line = line.substr(0, line.find('\n'));
    std::vector<std::string> fields;
    for (std::size_t start = 0, tab = 0; tab != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, (tab = line.find('\t', start)) - start));
    ASSERT_EQ(fields.size(), 6u) << line;
    EXPECT_NE(fields[1], "inbox") << "a reply is an outgoing message: " << line;
    std::string digits;
    for (char c : fields[4])
        if (c >= '0' && c <= '9')
            digits += c;
    EXPECT_EQ(digits, "79165551234") << "the reply goes to the tapped chat's number: " << line;
    EXPECT_EQ(fields[5], reply);

    EXPECT_TRUE(program.running()) << "the program ended on its own";
    EXPECT_EQ(program.stop(), 0) << "a stop signal ends the program cleanly";
    xvfb.stop();
}

}  // namespace

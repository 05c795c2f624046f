/*
 * Helpers for driving the program in a real X window. Child forks and execs a process that the
 * kernel kills if the test dies, run shells out to short commands, and wait_for polls a condition
 * until a deadline. Frame and the shows_ predicates classify the PNG frames the program dumps by
 * sampling a few pixels. WindowSession::start must come before any input: it seeds a demo device,
 * starts Xvfb and learns its display, starts the program on that display, finds the window id with
 * xdotool and waits for the chat list.
 */
#include "tests/smoke/WindowSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/PngReader.h"

extern char** environ;

namespace parlex::test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The argument and environment arrays are built before fork and point into the caller's strings,
// so the child only has to call execve.
bool Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keep_fd) {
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
        // If the parent died before prctl took effect, the death signal would never come, so the
        // child quits at once.
        if (getppid() != parent)
            _exit(127);
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        // Descriptors 3 to 255 are closed except keep_fd, which lets Xvfb keep the write end of
        // the display pipe.
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keep_fd)
                close(fd);
        execve(args[0], args.data(), envp.data());
        // Reached only when execve failed; the parent has already returned true from start, so
        // this shows only as exit status 127.
        _exit(127);
    }
    return m_pid > 0;
}

int Child::stop() {
    if (m_pid <= 0)
        return m_status;
    kill(m_pid, SIGTERM);
    auto until = Clock::now() + 10s;
    int status = 0;
    // Polls every 20 ms for up to 10 s after SIGTERM, then kills and reaps the child.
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

bool Child::running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

std::vector<std::string> environment(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    // Drops the runner's PARLEX_, DISPLAY and SDL_ settings, so the extras alone set the program's
    // device, backend and display.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PARLEX_", 7) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0 &&
            std::strncmp(*e, "SDL_", 4) != 0)
            result.emplace_back(*e);
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

std::string run(const std::string& command, const std::vector<std::string>& env, int* status) {
    std::string line = "env";
    for (const auto& e : env)
        line += " '" + e + "'";
    // With env {"DISPLAY=:1"} the line is env 'DISPLAY=:1' timeout 30 COMMAND 2>&1: env adds to
    // the inherited environment, timeout ends a hung command after 30 s, and error output joins
    // the captured text.
    line += " timeout 30 " + command + " 2>&1";
    std::string output;
    // When popen fails, the output is empty and status is left untouched.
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

bool wait_for(const std::function<bool()>& condition, std::chrono::seconds span) {
    auto until = Clock::now() + span;
    while (Clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    // One last check after the deadline, so a condition that became true during the final sleep
    // still counts.
    return condition();
}

bool Frame::read(const std::string& path) {
    auto image = platform::read_png(path);
    if (!image)
        return false;
    width = image->width;
    height = image->height;
    pixels = std::move(image->pixels);
    return true;
}

bool shows_chat_list(const Frame& f) {
    // Sample points on the 240x320 layout: the title bar at (120,10), the send button area at
    // (205,295) and (228,295), and a light point at (5,272). The width check requires the 240-wide
    // frame these points are taken for.
    return f.width == 240 && f.blue(120, 10) && !f.blue(205, 295) && !f.blue(228, 295) && f.light(5, 272);
}

bool shows_conversation(const Frame& f) {
    return f.width == 240 && f.blue(120, 10) && f.blue(205, 295) && f.blue(228, 295) && f.light(5, 272);
}

bool shows_dimmed_title(const Frame& f) {
    // The title bar's blue is #2a7ab8; a popup's dimming at least halves it.
    return f.width == 240 && f.blue(120, 10) && f.at(120, 10)[2] < 140;
}

WindowSession::WindowSession() {
    char pattern[] = "/tmp/parlex-window-XXXXXX";
    if (mkdtemp(pattern))
        m_folder = pattern;
    m_device = (m_folder / "device").string();
    m_dump = (m_folder / "frame.png").string();
}

WindowSession::~WindowSession() {
    stop();
    // The device and the last frame stay for a look when the test fails.
    if (m_folder.empty())
        return;
    if (testing::Test::HasFailure())
        std::printf("kept for a look: %s\n", m_folder.c_str());
    else
        std::filesystem::remove_all(m_folder);
}

void WindowSession::stop() {
    // The program stops before the X server it draws on.
    m_program.stop();
    m_xvfb.stop();
}

std::string WindowSession::device_tool(const std::string& arguments, int* status) const {
    return run(std::string(PARLEX_DEVICE_TOOL) + " " + arguments, {"PARLEX_DEVICE=" + m_device}, status);
}

bool WindowSession::start() {
    if (m_folder.empty()) {
        m_failure = "no temporary folder";
        return false;
    }
    int status = -1;
    device_tool("init --demo", &status);
    if (status != 0) {
        m_failure = "parlex-device init --demo failed";
        return false;
    }

    // A virtual X server of the session's own; it names its display on a pipe.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        m_failure = "no pipe";
        return false;
    }
    // -displayfd makes Xvfb write its display number and a newline to that descriptor; keep_fd
    // keeps it open across the child's closing of descriptors.
    bool started = m_xvfb.start({XVFB_BINARY, "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0",
                                 "640x480x24", "-nolisten", "tcp"},
                                environment({}), pipe_fds[1]);
    // The parent's copy of the write end is closed so read sees end of file if Xvfb exits without
    // naming a display.
    close(pipe_fds[1]);
    std::string display_number;
    auto until = Clock::now() + window_deadline;
    while (started && Clock::now() < until && display_number.find('\n') == std::string::npos) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char buffer[32];
            ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            display_number.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(pipe_fds[0]);
    if (display_number.find('\n') == std::string::npos) {
        m_failure = "Xvfb named no display";
        return false;
    }
    // For the output "1\n" this gives DISPLAY=:1.
    m_display = "DISPLAY=:" + display_number.substr(0, display_number.find('\n'));

    if (!m_program.start({PARLEX_BINARY},
                         environment({"PARLEX_DEVICE=" + m_device, "PARLEX_BACKEND=sdl", "PARLEX_SCREEN=240x320@96",
                                      "PARLEX_SDL_FRAME_DUMP=" + m_dump, m_display}))) {
        m_failure = "the program did not start";
        return false;
    }
    bool found_window = wait_for([&] {
        int found = -1;
        m_window = run(std::string(XDOTOOL_BINARY) + " search --name '^Parlex$'", {m_display}, &found);
        m_window = m_window.substr(0, m_window.find('\n'));
        // Accepted only when xdotool succeeded and the first line of its output is a bare window
        // id made of digits.
        return found == 0 && !m_window.empty() && m_window.find_first_not_of("0123456789") == std::string::npos;
    });
    if (!found_window) {
        m_failure = "no window appeared";
        return false;
    }
    Frame frame;
    // The first frames can be the splash; start returns only once the list itself is drawn.
    if (!wait_for([&] { return read(frame) && shows_chat_list(frame); })) {
        m_failure = "the chat list never showed";
        return false;
    }
    return true;
}

void WindowSession::xdotool(const std::string& arguments) const {
    run(std::string(XDOTOOL_BINARY) + " " + arguments, {m_display});
}

void WindowSession::click(int x, int y) const {
    xdotool("mousemove --window " + m_window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

void WindowSession::key(const std::string& name) const { xdotool("key " + name); }

void WindowSession::type(const std::string& text) const { xdotool("type --delay 40 '" + text + "'"); }

// --sync waits until the window has the focus, so the keys typed next reach it.
void WindowSession::focus() const { xdotool("windowfocus --sync " + m_window); }

bool WindowSession::open_first_chat(Frame& frame) const {
    // An hour in the past lets the first click happen at once.
    auto last_click = Clock::now() - 1h;
    std::vector<unsigned char> at_click;
    return wait_for([&] {
        if (!read(frame))
            return false;
        if (shows_conversation(frame))
            return true;
        // A list that changed since the last click means the tap was taken and the screen is
        // moving, so it is not tapped again.
        bool untouched = at_click.empty() || frame.pixels == at_click;
        if (shows_chat_list(frame) && untouched && Clock::now() - last_click > 5s) {
            at_click = frame.pixels;
            click(first_row_x, first_row_y);
            last_click = Clock::now();
        }
        return false;
    });
}

}  // namespace parlex::test

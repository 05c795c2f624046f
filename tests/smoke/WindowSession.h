#pragma once

// The real SDL window driven as a user would: a virtual X server of the
// test's own, the program on a demo device, and xdotool as the hand. Every
// wait polls for what it waits for against a generous deadline, as the
// machine may be slow and shared; the program and the X server end with the
// session whatever happens (they are also killed should the test die).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace parlex::test {

inline constexpr std::chrono::seconds window_deadline{90};

// A child process that is stopped with the object: asked to end, then
// killed if it does not within a few seconds. The kernel kills it too
// should this process die first.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keep_fd = -1);
    // Ends the child; its exit status, or -1 when it had to be killed.
    int stop();
    bool running() const;

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// The environment without the program's own settings, plus the extras.
std::vector<std::string> environment(const std::vector<std::string>& extra);
// Runs a short command with the environment's extras, and returns its
// output and error output.
std::string run(const std::string& command, const std::vector<std::string>& env, int* status = nullptr);
bool wait_for(const std::function<bool()>& condition, std::chrono::seconds span = window_deadline);

// One frame the program dumped, as RGBA.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    bool read(const std::string& path);
    const unsigned char* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    // The skin's accent blue (header, send button, splash).
    bool blue(int x, int y) const { return at(x, y)[2] > at(x, y)[0] + 60; }
    bool light(int x, int y) const { return at(x, y)[0] > 220 && at(x, y)[1] > 220 && at(x, y)[2] > 220; }
};

// Where things are on the 240 x 320 screen of the default skin.
inline constexpr int first_row_x = 120, first_row_y = 76;

// Both have the blue title bar (the splash is blue all over); only the
// conversation has the composer's light band with the blue send button.
bool shows_chat_list(const Frame& f);
bool shows_conversation(const Frame& f);
// A popup (a menu) over either: the title bar is dimmed.
bool shows_dimmed_title(const Frame& f);

// A demo device in a temporary folder (kept for a look when the test
// failed), an X server and the program in a 240x320@96 window on it.
class WindowSession {
public:
    WindowSession();
    ~WindowSession();
    // False, with the reason in `failure`, when any part did not start.
    bool start();
    const std::string& failure() const { return m_failure; }

    // The newest frame the program dumped; false while there is none.
    bool read(Frame& frame) const { return frame.read(m_dump); }
    void click(int x, int y) const;
    // Presses and releases a key by its X name ("F1", "Escape", "ctrl+Return"),
    // sent to the focused window as typing is.
    void key(const std::string& name) const;
    void type(const std::string& text) const;
    void focus() const;
    // Taps the top row of the chat list until the conversation shows; a
    // tap lost while the window settles is tapped again, as long as the
    // list shows unchanged.
    bool open_first_chat(Frame& frame) const;
    // Output of the device tool with these arguments.
    std::string device_tool(const std::string& arguments, int* status = nullptr) const;
    Child& program() { return m_program; }
    void stop();

private:
    void xdotool(const std::string& arguments) const;

    std::filesystem::path m_folder;
    std::string m_device;
    std::string m_dump;
    std::string m_display;
    std::string m_window;
    std::string m_failure;
    Child m_xvfb;
    Child m_program;
};

}  // namespace parlex::test

#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "graphics/Canvas.h"
#include "platform/Platform.h"
#include "platform/ScreenProfile.h"

namespace parlex {
class Application;
class FormStack;
class MainController;
class Program;
class Widget;
}  // namespace parlex

namespace parlex::testkit {

// The whole program on a fresh headless device with a virtual clock: the
// build's skins and data and the program as its entry builds it, driven
// frame by frame through the platform's queue, as the message loop drives
// it. Messages arrive in the device's store as the phone network puts them
// there.
class ProgramStage {
public:
    // A fresh device, or a copy of the device directory given (a closed
    // device kept by keep_directory).
    explicit ProgramStage(platform::ScreenProfile screen = {240, 320, 96, false, 0},
                          const std::filesystem::path& copy_of = {});
    ~ProgramStage();
    ProgramStage(const ProgramStage&) = delete;
    ProgramStage& operator=(const ProgramStage&) = delete;

    // Builds the program for the command line. Unless switched off, every
    // frame that draws only where the screen changed is checked against
    // the whole screen drawn again, and a frame that missed a change makes
    // the frame step throw.
    void start(const std::u16string& command_line = u"");
    // Whether stages started from now on check their frames so; benchmarks
    // switch it off, as the check doubles the drawing.
    static void check_damage_by_default(bool on);
    // Ends the program (the controller, then the application), as the end
    // of the loop does.
    void stop();

    // Moves the clock on, runs what is due (timers, input, hand-overs) and
    // one frame step; true when a frame was shown.
    bool frame(std::uint32_t milliseconds = 16);
    // Frames until nothing changes any more, at most the limit.
    int settle(int limit = 300);
    // Frames covering the time.
    void run_for(std::uint32_t milliseconds);
    // Moves the clock on and runs one frame step, leaving timers and input
    // queued: the drawing alone.
    bool frame_only(std::uint32_t milliseconds = 16);
    // Whether the quit message was posted since the start.
    bool quit_posted() const { return m_quit_posted; }

    // Stylus and keys through the platform's input queue, in screen pixels.
    void tap(int x, int y);
    void tap(const Widget& widget);
    void drag(int x, int y, int to_x, int to_y, int steps = 8);
    void key(std::uint32_t virtual_key);
    // Characters typed one by one, as the keyboard or input panel types them.
    void type(std::u16string_view text);
    // The middle of a widget on the screen.
    static Point centre(const Widget& widget);

    // A received, unread message in the inbox; its time as 100 ns ticks UTC.
    void deliver(const std::u16string& number, const std::u16string& text, std::uint64_t time_utc,
                 const std::u16string& name = u"", bool read = false);
    // A message the user sent.
    void sent(const std::u16string& number, const std::u16string& text, std::uint64_t time_utc);
    // Synthetic history: messages spread over chats (StoreWriter::seed).
    void seed(int chats, int messages);
    // The device directory stays when the stage ends.
    void keep_directory() { m_keep = true; }
    // A contact with a mobile number.
    void add_contact(const std::u16string& first, const std::u16string& last, const std::u16string& mobile);
    // 100 ns ticks UTC of a day of 2024 at a time.
    static std::uint64_t at(int month, int day, int hour = 12, int minute = 0);

    platform::Platform& platform() { return *m_platform; }
    platform::HeadlessBackend& backend() { return *m_platform->headless(); }
    const platform::Surface& screen() const { return m_platform->headless()->last_screen(); }
    Program& program() { return *m_program; }
    Application& application();
    FormStack& forms();
    MainController& controller();
    const std::filesystem::path& root() const { return m_root; }
    // Switches the diagnostic log on (it also shows frame times on the screen).
    void set_log(bool on);
    // The diagnostic log so far, as UTF-8.
    std::string log_text() const;

private:
    void pump();
    // Throws when the frame just drawn missed a change.
    void verify_frame();

    std::filesystem::path m_root;
    std::unique_ptr<platform::Platform> m_platform;
    std::unique_ptr<Program> m_program;
    bool m_quit_posted = false;
    bool m_keep = false;
};

}  // namespace parlex::testkit

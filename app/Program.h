#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/Stopwatch.h"

namespace parlex {

namespace platform {
class Platform;
}
class Application;
class FormStack;
class MainController;

// The stopwatches of a start, started before the single-instance check:
// the start logs the lap of each of its steps and, at its end, the whole.
struct StartStopwatches {
    Stopwatch lap;
    Stopwatch total;
};

// The program put together on a device: the application with its text
// painter, form stack and screen modes, and the main controller acting on
// the command line, which hands the screens their world.
//
// The program's entry, the scenario tests and the benchmarks all build
// this one, each on the device it chose (a real window on real time, or
// the headless backend on a virtual clock), so that what they drive is
// the start the user gets.
//
// A skin that lacks what a screen needs raises a SkinFailure from the
// construction or from run(); what was made so far is gone again, in
// order, by the time it arrives.
class Program {
public:
    // The application's name: its window class and instance lock are named after it.
    static constexpr std::u16string_view application_name = u"Parlex";

    // The device must be the platform's one instance: everything below
    // reaches it through Platform::instance().
    Program(platform::Platform& device, const std::u16string& command_line, StartStopwatches stopwatches = {});
    // The controller goes first, then the application.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The message loop, until the quit message.
    void run();

    platform::Platform& device() { return m_device; }
    Application& application() { return *m_application; }
    FormStack& forms() { return *m_forms; }
    MainController& controller() { return *m_controller; }

private:
    platform::Platform& m_device;
    // Members in the order they are made; destroyed in reverse.
    std::unique_ptr<Application> m_application;
    FormStack* m_forms = nullptr;
    std::unique_ptr<MainController> m_controller;
};

}  // namespace parlex

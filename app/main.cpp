// The program's entry: the single-instance rule, then the application and
// its controller around one message loop.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Program.h"
#include "app/StopSignals.h"
#include "platform/Platform.h"
#include "platform/PngWriter.h"
#include "platform/Unicode.h"
#include "runtime/Log.h"
#include "runtime/SingleInstance.h"
#include "screens/SkinFailure.h"
#include "skin/tree/VessikExceptions.h"

namespace {

std::u16string command_line_of(int argc, char** argv) {
    // The handheld passes one command line; words are joined back with spaces.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return parlex::platform::widen_utf8(line);
}

// A start that cannot go on: said on standard error for whoever started the
// program, and in the log for whoever reads it later (the notification
// broker's starts have nobody watching the terminal).
int cannot_start(const std::string& reason) {
    std::fprintf(stderr, "parlex: %s\n", reason.c_str());
    parlex::log_stream() << "Application cannot start: " << parlex::platform::widen_utf8(reason) << "\n";
    return 1;
}

// A skin that lacks what a screen needs: the program cannot show that
// screen and ends, saying which skin file lacks what.
int cannot_go_on(const std::string& reason) {
    std::fprintf(stderr, "parlex: %s\n", reason.c_str());
    parlex::log_stream() << "Application cannot go on: " << parlex::platform::widen_utf8(reason) << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace parlex;
    StopSignals stop_signals;

    platform::PlatformOptions options = platform::PlatformOptions::from_environment();
    options.open_windows = false;
    platform::Platform device(options);
    if (!device.ok()) {
        // No device, so no log either.
        std::fprintf(stderr, "parlex: %s\n", device.error().c_str());
        return 1;
    }
    // A wrong backend is a wrong start whether or not an instance runs.
    if (!options.backend_setting_error.empty())
        return cannot_start(options.backend_setting_error);

    StartStopwatches stopwatches;
    std::u16string command_line = command_line_of(argc, argv);
    const std::u16string application_name(Program::application_name);
    if (show_running_instance_open_bracket(command_line, application_name))
        return running_instance_took_command_line() ? 0 : 1;
    std::error_code error;
    device.device().link_app_executable(std::filesystem::read_symlink("/proc/self/exe", error));
    if (!device.open_window_system()) {
        int status = cannot_start(device.window_error());
        single_instance_shutdown();
        return status;
    }
    StopSignals::QuitLoop quit_on_signal(stop_signals, device.windows());
    log_stream() << "time1: " << stopwatches.lap.lap() << "\n";

    int status = 0;
    try {
        Program program(device, command_line, stopwatches);
        program.run();
    } catch (const SkinFailure& failure) {
        // Everything the start made is gone again, in order, by now.
        status = cannot_go_on(failure.what());
    } catch (const vessik::SkinError& error) {
        // A skin error no screen could name the file of.
        status = cannot_go_on(std::string("a skin cannot be used: ") + error.what());
    }
    // The last frame of the device screen, for whoever checks the program
    // without looking at it (a window on a virtual display too).
    if (const char* png = std::getenv("PARLEX_FRAME_PNG"); png && *png) {
        if (device.headless())
            device.headless()->write_png(png);
        else
            platform::write_png(device.windows().screen_surface(), png);
    }
    return status;
}

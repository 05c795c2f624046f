// The program's entry: the single-instance rule, then the application and
// its controller around one message loop.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <thread>

#include "app/MainController.h"
#include "graphics/EditBoxPainter.h"
#include "platform/Platform.h"
#include "platform/Unicode.h"
#include "runtime/Application.h"
#include "runtime/Log.h"
#include "runtime/SingleInstance.h"
#include "runtime/Stopwatch.h"
#include "skin/FormStack.h"
#include "skin/WidgetTypeRegistry.h"
#include "skin/WidgetTypes.h"

namespace {

// SIGINT and SIGTERM end the program the way "Exit" does: through the quit
// message, so that everything is torn down in order.
void watch_stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int received = 0;
        while (sigwait(&signals, &received) == 0) {
            if (parlex::platform::Platform::exists() && parlex::platform::Platform::instance().has_window_system())
                parlex::platform::Platform::instance().windows().post_quit_message(0);
        }
    }).detach();
}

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

}  // namespace

int main(int argc, char** argv) {
    using namespace parlex;
    watch_stop_signals();

    platform::PlatformOptions options = platform::PlatformOptions::from_environment();
    options.open_windows = false;
    platform::Platform device(options);
    if (!device.ok()) {
        std::fprintf(stderr, "parlex: device %s: %s\n", options.device_root.c_str(), device.error().c_str());
        return 1;
    }

    Stopwatch lap;
    Stopwatch total;
    std::u16string command_line = command_line_of(argc, argv);
    const std::u16string application_name = u"Parlex";
    if (show_running_instance_open_bracket(command_line, application_name))
        return 0;
    std::error_code error;
    device.device().link_app_executable(std::filesystem::read_symlink("/proc/self/exe", error));
    device.open_window_system();
    log_stream() << "time1: " << lap.lap() << "\n";

    {
        // Skins can name every widget kind while the application lives.
        WidgetTypes widget_types(WidgetTypeRegistry::instance());
        Application application(application_name);
        application.set_text_painter(std::make_shared<EditBoxPainter>());
        // The loop ticks, paints and feeds input to the skin's form stack.
        install_form_stack(application);
        application.set_game_input(false);
        application.set_gdi_mode(false);
        application.set_direct_mode(application.engine().screen().orientation);
        log_stream() << "time2: " << lap.lap() << "\n";

        auto controller = std::make_unique<MainController>(command_line);
        log_stream() << "time3:" << lap.lap() << "\n";
        log_stream() << "total_load_time:" << total.lap() << "\n";

        application.run();
        controller.reset();
    }
    if (const char* png = std::getenv("PARLEX_FRAME_PNG"); png && *png && device.headless())
        device.headless()->write_png(png);
    return 0;
}

/*
 * Builds the application on the device that Platform::instance() holds, installs the form stack
 * and sets its modes. It then makes the controller, whose constructor picks the splash or
 * background start. run() enters the loop, and destruction undoes the steps in reverse.
 */
#include "app/Program.h"

#include "app/MainController.h"
#include "platform/Platform.h"
#include "runtime/Application.h"
#include "runtime/Log.h"
#include "skin/forms/FormStack.h"

namespace parlex {

Program::Program(platform::Platform& device, const std::u16string& command_line, StartStopwatches stopwatches)
    : m_device(device) {
    if (!platform::Platform::exists() || &platform::Platform::instance() != &device)
        fatal_error("Program", "the program is built on a device that is not the platform's instance");
    m_application = std::make_unique<Application>(std::u16string(application_name));
    // The loop ticks, paints and feeds input to the skin's form stack.
    m_forms = &install_form_stack(*m_application);
    m_application->set_game_input(false);
    m_application->set_gdi_mode(false);
    m_application->set_direct_mode(m_application->engine().screen().orientation);
    log_stream() << "time2: " << stopwatches.lap.lap() << "\n";

    m_controller = std::make_unique<MainController>(command_line);
    log_stream() << "time3:" << stopwatches.lap.lap() << "\n";
    log_stream() << "total_load_time:" << stopwatches.total.lap() << "\n";
}

Program::~Program() {
    // The controller goes first, while the application it unregisters from still exists.
    m_controller.reset();
    m_forms = nullptr;
    m_application.reset();
}

void Program::run() { m_application->run(); }

}  // namespace parlex

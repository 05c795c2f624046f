#include "app/MainController.h"

#include "runtime/Application.h"
#include "runtime/Log.h"

namespace parlex {

MainController::MainController(const std::u16string& command_line)
    : m_pending_command_line(command_line), m_poll_timer(*this) {
    if (command_line == u"message")
        Application::instance().minimise();
    Application::instance().set_listener(this);
}

MainController::~MainController() {
    if (Application::exists() && Application::instance().listener() == this)
        Application::instance().set_listener(nullptr);
}

void MainController::other_instance_started(const std::u16string& command_line) {
    on_other_instance_started(command_line);
}

void MainController::on_other_instance_started(const std::u16string& command_line) {
    log_stream() << "on_other_instance_started:" << command_line << "\n";
    m_pending_command_line = command_line;
    if (command_line != u"message")
        view_action();
}

void MainController::view_action() {
    if (m_pending_command_line.substr(0, 5) == u"open:")
        log_stream() << "view_action:" << m_pending_command_line << "\n";
    Application::instance().bring_to_front();
}

void MainController::resolution_changed() {
    Application::instance().set_direct_mode(Application::instance().engine().screen().orientation);
}

void MainController::expiry(Timer&) {}

}  // namespace parlex

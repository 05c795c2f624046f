/*
 * Builds and tears down the program's one shell object. The constructor registers it as the
 * singleton, then creates a placeholder form manager and the engine. The destructor takes these
 * down in reverse order and then gives up the registration.
 */
#include "runtime/Application.h"

#include <cstdint>

#include "platform/Surface.h"
#include "runtime/FatalSingleton.h"
#include "runtime/Log.h"

namespace parlex {

Application::Application(const std::u16string& name) : m_name(name) {
    claim_singleton(*this);
    m_forms = std::make_unique<BlankFormManager>(
        platform::rgb565(m_background.red, m_background.green, m_background.blue));
    m_engine = std::make_unique<GameBase>(*this, name);
    log_stream() << "Application::Application() this=" << static_cast<unsigned long long>(
                                                              reinterpret_cast<std::uintptr_t>(this))
                 << "\n";
}

Application::~Application() {
    log_stream() << "Application::~Application()\n";
    // The engine is reset before the form manager, the reverse of construction.
    m_engine.reset();
    m_forms.reset();
    platform::Singleton<Application>::release(*this);
}

Application& Application::instance() {
    return singleton_instance<Application>("Application::instance()", "no application");
}

bool Application::exists() { return platform::Singleton<Application>::current() != nullptr; }

void Application::set_form_manager(std::unique_ptr<FormManager> forms) {
    m_forms = std::move(forms);
    // Marked for repaint so the newly installed manager's forms get drawn.
    m_forms->set_needs_repaint();
}

}  // namespace parlex

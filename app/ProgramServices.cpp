/*
 * Forwards each screen service to the application it was given, or to the free functions of the
 * same names. The parlex:: qualification is needed because the member functions would otherwise
 * hide those free functions.
 */
#include "app/ProgramServices.h"

#include "runtime/Application.h"
#include "runtime/LinkActions.h"
#include "runtime/ShellAccess.h"

namespace parlex {

std::u16string ProgramServices::program_name() const { return m_application.name(); }

bool ProgramServices::in_front() const { return m_application.is_active(); }

void ProgramServices::minimise() { m_application.minimise(); }

void ProgramServices::quit() { m_application.quit(); }

void ProgramServices::mark_external() { m_application.mark_external(); }

bool ProgramServices::execute_file(std::u16string_view file, std::u16string_view parameters) {
    return parlex::execute_file(file, parameters);
}

bool ProgramServices::run_link_command(std::u16string_view command) { return parlex::run_link_command(command); }

}  // namespace parlex

#include "runtime/LinkActions.h"

#include "runtime/Application.h"
#include "runtime/ShellAccess.h"

namespace parlex {

namespace {

// The program is about to lose the screen to another one: it must not
// treat that as the user leaving it.
void mark_external_start() {
    if (Application::exists())
        Application::instance().mark_external();
}

}  // namespace

bool visit_link(std::u16string_view link) {
    mark_external_start();
    return execute_file(u"%windows%/iexplore.exe", link);
}

bool call_number(std::u16string_view number) {
    mark_external_start();
    return make_phone_call(number);
}

bool run_link_command(std::u16string_view command) {
    if (command.starts_with(visit_command))
        visit_link(command.substr(visit_command.size()));
    else if (command.starts_with(call_command))
        call_number(command.substr(call_command.size()));
    else
        return false;
    return true;
}

}  // namespace parlex

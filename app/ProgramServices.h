#pragma once

#include "screens/ScreenServices.h"

namespace parlex {

class Application;

// The screens' services as the running program gives them: the
// application's window, and the device's opener for programs, documents,
// links and numbers.
class ProgramServices final : public ScreenServices {
public:
    explicit ProgramServices(Application& application) : m_application(application) {}

    std::u16string program_name() const override;
    bool in_front() const override;
    void minimise() override;
    void quit() override;
    void mark_external() override;
    bool execute_file(std::u16string_view file, std::u16string_view parameters) override;
    bool run_link_command(std::u16string_view command) override;

private:
    Application& m_application;
};

}  // namespace parlex

#pragma once

#include <string>

#include "runtime/ApplicationListener.h"
#include "runtime/Timer.h"

namespace parlex {

// Decides what is shown for every command line. It is registered as the
// application's listener for its whole life.
class MainController final : public ApplicationListener, public TimerListener {
public:
    explicit MainController(const std::u16string& command_line);
    ~MainController() override;

    void on_other_instance_started(const std::u16string& command_line);
    // Acts on the pending command line.
    void view_action();
    const std::u16string& pending_command_line() const { return m_pending_command_line; }

    // ApplicationListener
    void other_instance_started(const std::u16string& command_line) override;
    bool may_close() override { return true; }
    void form_shown(Form*) override {}
    void form_closing(Form*, int) override {}
    void resolution_changed() override;
    void help() override {}
    void deactivated() override {}
    void activated() override {}
    bool key_preview(const KeyEvent&) override { return false; }

    // TimerListener
    void expiry(Timer& timer) override;

private:
    std::u16string m_pending_command_line;
    Timer m_poll_timer;
};

}  // namespace parlex

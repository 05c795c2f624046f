#pragma once

#include <string>

#include "runtime/KeyCode.h"

namespace parlex {

class Form;

// What the application window tells its controller.
class ApplicationListener {
public:
    virtual ~ApplicationListener() = default;
    // A later start handed over its command line.
    virtual void other_instance_started(const std::u16string& command_line) = 0;
    // The window is asked to close; true lets it be destroyed.
    virtual bool may_close() = 0;
    virtual void form_shown(Form* form) = 0;
    virtual void form_closing(Form* form, int reason) = 0;
    virtual void resolution_changed() = 0;
    virtual void help() = 0;
    virtual void deactivated() = 0;
    virtual void activated() = 0;
    // Sees every key-down and key-up first; true consumes it.
    virtual bool key_preview(const KeyEvent& event) = 0;
};

}  // namespace parlex

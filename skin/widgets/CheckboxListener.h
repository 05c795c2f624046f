#pragma once

namespace parlex {

class CheckboxWidget;

// Told about a checkbox's clicks and state changes.
class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;
    // A click on the present state; with a listener, the checkbox leaves
    // the next state to it.
    virtual void clicked(CheckboxWidget& /*checkbox*/) {}
    virtual void state_changed(CheckboxWidget& /*checkbox*/, bool /*notify*/) {}
};

}  // namespace parlex

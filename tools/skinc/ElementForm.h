#pragma once

#include <string>

#include "skin/forms/Form.h"

namespace parlex::skinc {

// A form that is nothing but the skin element it is built from: what a
// designer sees of an element before any screen's code fills it. It builds
// itself again whenever the skin is loaded again.
class ElementForm final : public Form {
public:
    // Throws vessik::NodeNotFoundInSkin when the skin lacks the element.
    ElementForm(FormStack& forms, const Properties& properties, std::u16string element);

    void reload_skin(Properties& properties) override;
    // No screen code routes keys here, so each key is offered to the
    // widgets in drawing order until one takes it: a button's bound key
    // presses it as the screen that owns it would.
    bool key_event(const KeyEvent& event) override;

private:
    std::u16string m_element;
};

}  // namespace parlex::skinc

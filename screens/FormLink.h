#pragma once

#include <string>

#include "skin/forms/Form.h"
#include "skin/widgets/ButtonListener.h"

namespace parlex {

class ButtonWidget;

// Told which button of the link dialog was pressed, after it closed.
class FormLinkListener {
public:
    virtual ~FormLinkListener() = default;
    virtual void link_button(ButtonWidget& button) = 0;
};

// The dialog that offers the sibling contacts program when it is not
// installed and the conversation has no contact: the skin element
// "FormLink" with the buttons "btnInstall" and "btnAbout" (required) and
// "btnOk", "btnCancel", "caption" and "text" (when the skin has them).
class FormLink final : public Form, public ButtonListener {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound.
    FormLink(FormStack& forms, Properties& properties, FormLinkListener& listener);

    // The conversation screen binds a new dialog with every reload.
    void reload_skin(Properties&) override {}
    // Fills the dialog's text and the captions of its two buttons.
    void set_texts(std::u16string_view text, std::u16string_view install, std::u16string_view about);
    // Closes the dialog, then reports the button.
    void clicked(ButtonWidget& button, Point point) override;

    ButtonWidget& install_button() const { return *m_install; }
    ButtonWidget& about_button() const { return *m_about; }

private:
    FormLinkListener& m_listener;
    ButtonWidget* m_install = nullptr;  // children, found at binding
    ButtonWidget* m_about = nullptr;
};

}  // namespace parlex

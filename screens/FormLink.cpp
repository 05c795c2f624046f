#include "screens/FormLink.h"

#include "skin/forms/FormStack.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/widgets/ButtonWidget.h"

namespace parlex {

namespace {

ButtonWidget* button_child(const Widget& form, std::u16string_view id, bool required) {
    Widget* child = required ? &form.find_required_child(id) : form.find_child(id);
    auto* button = dynamic_cast<ButtonWidget*>(child);
    if (required && !button)
        throw vessik::NodeNotFound(form.id(), std::u16string(id));
    return button;
}

}  // namespace

FormLink::FormLink(Properties& properties, FormLinkListener& listener) : m_listener(listener) {
    bind_required(properties, u"FormLink");
    m_install = button_child(*this, u"btnInstall", true);
    m_about = button_child(*this, u"btnAbout", true);
    for (ButtonWidget* button : {m_install, m_about, button_child(*this, u"btnOk", false),
                                 button_child(*this, u"btnCancel", false)})
        if (button)
            button->set_button_listener(this);
}

void FormLink::set_texts(std::u16string_view text, std::u16string_view install, std::u16string_view about) {
    set_text_by_id(u"text", text);
    m_install->set_caption(install);
    m_about->set_caption(about);
}

void FormLink::clicked(ButtonWidget& button, Point) {
    if (FormStack* stack = application_form_stack())
        stack->close_form(*this);
    m_listener.link_button(button);
}

}  // namespace parlex

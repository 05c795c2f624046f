/*
 * Binds the link dialog to its skin element and sends the click of every button it finds to one
 * handler, which closes the dialog and then passes the pressed button to the listener.
 */
#include "screens/FormLink.h"

#include "skin/forms/FormStack.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/ButtonWidget.h"

namespace parlex {

FormLink::FormLink(FormStack& forms, Properties& properties, FormLinkListener& listener)
    : Form(forms), m_listener(listener) {
    // Binding comes first, because the children are looked up in the element just bound and a
    // missing required one throws.
    bind_required(properties, u"FormLink");
    m_install = &required_child<ButtonWidget>(*this, u"btnInstall");
    m_about = &required_child<ButtonWidget>(*this, u"btnAbout");
    // The other two are optional: a child of another kind is left alone.
    for (ButtonWidget* button : {m_install, m_about, dynamic_cast<ButtonWidget*>(find_child(u"btnOk")),
                                 dynamic_cast<ButtonWidget*>(find_child(u"btnCancel"))})
        if (button)
            button->set_button_listener(this);
}

void FormLink::set_texts(std::u16string_view text, std::u16string_view install, std::u16string_view about) {
    set_text_by_id(u"text", text);
    // Only the two required buttons get new captions; "btnOk" and "btnCancel" keep whatever the
    // skin gives them.
    m_install->set_caption(install);
    m_about->set_caption(about);
}

void FormLink::clicked(ButtonWidget& button, Point) {
    forms().close_form(*this);
    m_listener.link_button(button);
}

}  // namespace parlex

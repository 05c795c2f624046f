/*
 * Shows the program's name and version, and closes by asking the form stack to close it, from its
 * button or the back key.
 */
#include "screens/FormAbout.h"

#include "screens/ScreenServices.h"
#include "skin/file/Properties.h"
#include "skin/forms/BackKey.h"
#include "skin/forms/FormStack.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/ButtonWidget.h"

namespace parlex {

void FormAbout::reload_skin(Properties& properties) {
    bind_required(properties, u"FormAbout");
    required_child<ButtonWidget>(*this, u"btnClose").set_button_listener(this);
    find_required_child(u"name");
    // These are looked up only so that a skin lacking them throws here, before the texts are set.
    find_required_child(u"version");
    set_text_by_id(u"name", m_services.program_name());
    set_text_by_id(u"version", m_version);
}

bool FormAbout::key_event(const KeyEvent& event) {
    // The form's own handling goes first, and back closes only when that left the key unused.
    return Form::key_event(event) || close_on_back(event, [this] { close(); });
}

void FormAbout::clicked(ButtonWidget&, Point) { close(); }

void FormAbout::close() { forms().close_form(*this); }

}  // namespace parlex

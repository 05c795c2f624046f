#include "screens/FormAbout.h"

#include "skin/file/Properties.h"
#include "skin/forms/FormStack.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/widgets/ButtonWidget.h"

namespace parlex {

void FormAbout::reload_skin(Properties& properties) {
    bind_required(properties, u"FormAbout");
    auto* close = dynamic_cast<ButtonWidget*>(&find_required_child(u"btnClose"));
    if (!close)
        throw vessik::NodeNotFound(id(), u"btnClose");
    close->set_button_listener(this);
    find_required_child(u"name");
    find_required_child(u"version");
    set_text_by_id(u"name", Application::exists() ? Application::instance().name() : u"Parlex");
    set_text_by_id(u"version", m_version);
}

bool FormAbout::key_event(const KeyEvent& event) {
    if (Form::key_event(event))
        return true;
    if (event.key != KeyCode::Backspace)
        return false;
    if (event.down)
        close();
    return true;
}

void FormAbout::clicked(ButtonWidget&, Point) { close(); }

void FormAbout::close() {
    if (FormStack* stack = application_form_stack())
        stack->close_form(*this);
}

}  // namespace parlex

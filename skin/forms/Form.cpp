#include "skin/forms/Form.h"

#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"

namespace parlex {

Form::~Form() { m_forms.forget(*this); }

void Form::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_outside_colour = properties.get_colour(element, property::outside_color, Rgba{});
}

EditWidget* Form::active_edit_here() const {
    FormHost* host = m_forms.host();
    auto* edit = host ? dynamic_cast<EditWidget*>(host->text_edit()) : nullptr;
    return edit && edit->root() == this ? edit : nullptr;
}

bool Form::key_event(const KeyEvent& event) {
    EditWidget* edit = active_edit_here();
    return edit && edit->key_event(event);
}

bool Form::key_char(std::u16string_view text) {
    EditWidget* edit = active_edit_here();
    return edit && edit->key_char(text);
}

void Form::end_typing() {
    if (FormHost* host = m_forms.host())
        host->set_text_edit(nullptr, true);
}

}  // namespace parlex

#include "skin/forms/Form.h"

#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"

namespace parlex {

Form::~Form() {
    if (!Application::exists())
        return;
    if (auto* stack = dynamic_cast<FormStack*>(&Application::instance().forms()))
        stack->forget(*this);
}

void Form::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_outside_colour = properties.get_colour(element, property::outside_color, Rgba{});
}

bool Form::key_event(const KeyEvent& event) {
    EditWidget* edit = EditWidget::active_edit();
    return edit && edit->root() == this && edit->key_event(event);
}

bool Form::key_char(std::u16string_view text) {
    EditWidget* edit = EditWidget::active_edit();
    return edit && edit->root() == this && edit->key_char(text);
}

}  // namespace parlex

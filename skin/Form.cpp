/*
 * Takes a dying form off the application's form stack, and reads the colour drawn outside a form
 * from its skin element, with Rgba{} when the skin has none.
 */
#include "skin/Form.h"

#include "skin/FormStack.h"
#include "skin/Properties.h"
#include "skin/PropertyTable.h"

namespace parlex {

Form::~Form() {
    // A form destroyed after the application is gone has no stack to leave.
    if (!Application::exists())
        return;
    if (auto* stack = dynamic_cast<FormStack*>(&Application::instance().forms()))
        stack->forget(*this);
}

void Form::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_outside_colour = properties.get_colour(element, property::outside_color, Rgba{});
}

}  // namespace parlex

#include "skin/Form.h"

#include "skin/Properties.h"
#include "skin/PropertyTable.h"

namespace parlex {

void Form::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_outside_colour = properties.get_colour(element, property::outside_color, Rgba{});
}

}  // namespace parlex

/*
 * Holds one colour, read from the skin's color property with magenta as the fallback, and fills
 * the widget's rectangle with it; changing it asks for a redraw.
 */
#include "skin/widgets/ColorWidget.h"

#include "graphics/Blit.h"
#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"

namespace parlex {

void ColorWidget::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_colour = properties.get_colour(element, property::color, Rgba{255, 0, 255, 255});
}

void ColorWidget::set_colour(Rgba colour) {
    m_colour = colour;
    mark_redraw();
}

void ColorWidget::draw(Canvas& target, Point origin) {
    // Only red, green and blue reach the fill; alpha is not passed.
    fill_canvas_with_colour(target, Rect{origin.x, origin.y, size().width, size().height}, m_colour.red,
                            m_colour.green, m_colour.blue);
}

}  // namespace parlex

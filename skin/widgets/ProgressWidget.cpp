/*
 * Sizes the "#line" child along both axes to the fraction done. set_fraction and both layout
 * passes go through place_line. It takes the room left by the line's required extent, scales it by
 * the fraction, and fits the result with child_extent and child_offset.
 */
#include "skin/widgets/ProgressWidget.h"

#include <algorithm>

#include "skin/tree/WellKnownChild.h"

namespace parlex {

void ProgressWidget::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    // place_line does nothing while m_line is null.
    m_line = take_well_known_child(*this, u"#line");
}

void ProgressWidget::set_fraction(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    // Both axes are placed, since the line may fill along either one.
    place_line(true);
    place_line(false);
}

void ProgressWidget::layout_horizontal() {
    Widget::layout_horizontal();
    place_line(true);
}

void ProgressWidget::layout_vertical() {
    Widget::layout_vertical();
    place_line(false);
}

void ProgressWidget::place_line(bool horizontal) {
    if (!m_line)
        return;
    Widget& line = *m_line;
    AnchorMode mode = horizontal ? line.anchor_x() : line.anchor_y();
    int a = horizontal ? line.border_min().x : line.border_min().y;
    int k = horizontal ? line.border_max().x : line.border_max().y;
    int own = horizontal ? size().width : size().height;
    // For own 100, a required extent of 10 and a fraction of 0.5, done is (100 - 10) * 0.5 = 45.
    int done = static_cast<int>((own - required_extent(mode, a, 0, k)) * m_fraction);
    // A length under one pixel, negatives included, becomes 0.
    if (done < 1)
        done = 0;
    int extent = child_extent(mode, a, done, k, own);
    int offset = child_offset(mode, a, extent, k, own);
    if (horizontal)
        line.set_horizontal(position().x + offset, extent);
    else
        line.set_vertical(position().y + offset, extent);
}

}  // namespace parlex

/*
 * Shows a picture over the widget with a draw mode chosen from the skin's alpha. With grow set,
 * the picture's size also raises the widget's minimum and preferred extents. A new picture then
 * makes the measurement stale instead of only asking for a redraw.
 */
#include "skin/widgets/ImageWidget.h"

#include <algorithm>

#include "graphics/OpaqueCopyMode.h"
#include "graphics/PictureModes.h"
#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"

namespace parlex {

void ImageWidget::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_picture = properties.get_picture(element, property::src, Picture{});
    int alpha = properties.get_integer(element, property::alpha, -1);
    // An alpha of -1, the fallback when the skin gives none, selects opaque copying. Any other
    // value gets the mode for that alpha, cloned so that the widget owns its own mode.
    m_mode = alpha == -1 ? OpaqueCopyMode::shared().clone() : mode_for_alpha(alpha).clone();
    m_grow = properties.get_integer(element, property::grow, 0) != 0;
}

void ImageWidget::set_picture(Picture picture) {
    m_picture = std::move(picture);
    if (m_grow)
        mark_measure_stale();
    else
        mark_redraw();
}

void ImageWidget::draw(Canvas& target, Point origin) {
    // Before load the mode is still null, and opaque copying is used.
    if (!m_mode)
        m_mode = OpaqueCopyMode::shared().clone();
    m_picture.draw(target, origin, size(), *m_mode);
}

void ImageWidget::measure_horizontal(MeasurePair& pair) {
    Widget::measure_horizontal(pair);
    if (m_grow && m_picture.bitmap) {
        int width = m_picture.size.width;  // x3 - x0 of the guides
        pair.preferred = std::max(pair.preferred, width);
        pair.minimum = std::max(pair.minimum, width);
    }
}

void ImageWidget::measure_vertical(MeasurePair& pair) {
    Widget::measure_vertical(pair);
    if (m_grow && m_picture.bitmap) {
        int height = m_picture.size.height;  // y3 - y0
        pair.preferred = std::max(pair.preferred, height);
        pair.minimum = std::max(pair.minimum, height);
    }
}

}  // namespace parlex

/*
 * Draws the children through a ClipGuard set to the widget's own rectangle, with the origin moved
 * by the guard's shift.
 */
#include "skin/widgets/ClipWidget.h"

#include "graphics/ClipGuard.h"

namespace parlex {

void ClipWidget::draw(Canvas& target, Point origin) {
    ClipGuard clip(target, Rect{origin.x, origin.y, size().width, size().height});
    // When the guard reports an empty clip, no child is drawn.
    if (clip.empty())
        return;
    Point shift = clip.shift();
    Widget::draw(target, Point{origin.x + shift.x, origin.y + shift.y});
}

}  // namespace parlex

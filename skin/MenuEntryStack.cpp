/*
 * Stacks menu entries vertically. Its width is the widest child's, its height is the sum of the
 * children's, and layout gives each child the full width and its preferred height, in order from
 * the top.
 */
#include "skin/MenuEntryStack.h"

#include <algorithm>

namespace parlex {

void MenuEntryStack::measure_horizontal(MeasurePair& pair) {
    for (Widget* child : children()) {
        MeasurePair own = child->cached_measure_horizontal();
        pair.minimum = std::max(pair.minimum, own.minimum);
        pair.preferred = std::max(pair.preferred, own.preferred);
    }
}

void MenuEntryStack::measure_vertical(MeasurePair& pair) {
    int minimum = 0, preferred = 0;
    for (Widget* child : children()) {
        MeasurePair own = child->cached_measure_vertical();
        minimum += own.minimum;
        preferred += own.preferred;
    }
    // The sums only raise what the pair already holds; for example, entries of 20 and 30 give at
    // least 50.
    pair.minimum = std::max(pair.minimum, minimum);
    pair.preferred = std::max(pair.preferred, preferred);
}

void MenuEntryStack::layout_horizontal() {
    for (Widget* child : children())
        child->set_horizontal(position().x, size().width);
}

void MenuEntryStack::layout_vertical() {
    int y = position().y;
    for (Widget* child : children()) {
        int height = child->cached_measure_vertical().preferred;
        child->set_vertical(y, height);
        y += height;
    }
}

}  // namespace parlex

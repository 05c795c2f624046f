#pragma once

#include "skin/Widget.h"

namespace parlex {

// The entries of a menu one below the other, each as tall as it asks, all
// as wide as the stack.
class MenuEntryStack : public Widget {
public:
    explicit MenuEntryStack(Widget* parent) : Widget(parent) {}

    void measure_horizontal(MeasurePair& pair) override;
    void measure_vertical(MeasurePair& pair) override;
    void layout_horizontal() override;
    void layout_vertical() override;
};

}  // namespace parlex

#pragma once

#include "skin/tree/Widget.h"

namespace parlex {

// A track with a "#line" child that fills the part of the room between
// the line's margins that the fraction done says.
class ProgressWidget : public Widget {
public:
    explicit ProgressWidget(Widget* parent) : Widget(parent) {}

    void load(const Properties& properties, SkinElement element) override;
    void layout_horizontal() override;
    void layout_vertical() override;

    // Clamped to 0-1; the line is placed again at once.
    void set_fraction(double fraction);
    double fraction() const { return m_fraction; }
    Widget* line() const { return m_line; }

private:
    // The line's extent and offset along one axis of the given own extent.
    void place_line(bool horizontal);

    Widget* m_line = nullptr;  // a child
    double m_fraction = 0;
};

}  // namespace parlex

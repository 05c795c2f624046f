#pragma once

#include "runtime/Rgba.h"
#include "skin/tree/Widget.h"

namespace parlex {

// A rectangle filled with one colour; magenta until the skin says otherwise.
class ColorWidget : public Widget {
public:
    explicit ColorWidget(Widget* parent) : Widget(parent) {}

    void load(const Properties& properties, SkinElement element) override;
    void draw(Canvas& target, Point origin) override;
    Rect opaque_area() const override { return Rect{position().x, position().y, size().width, size().height}; }

    Rgba colour() const { return m_colour; }
    void set_colour(Rgba colour);

private:
    Rgba m_colour{255, 0, 255, 255};
};

}  // namespace parlex

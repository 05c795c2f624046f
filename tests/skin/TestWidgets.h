#pragma once

#include <vector>

#include "graphics/Blit.h"
#include "skin/tree/Widget.h"

namespace parlex::test {

// Fills its own rectangle with one colour and counts how often it drew.
class PaintWidget : public Widget {
public:
    PaintWidget(Widget* parent, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        : Widget(parent), m_red(red), m_green(green), m_blue(blue) {}

    void draw(Canvas& target, Point origin) override {
        ++draws;
        fill_canvas_with_colour(target, Rect{origin.x, origin.y, size().width, size().height}, m_red, m_green,
                                m_blue);
        Widget::draw(target, origin);
    }
    // It paints every pixel of its rectangle, and says so when asked to.
    Rect opaque_area() const override {
        return claims_opaque ? Rect{position().x, position().y, size().width, size().height} : Rect{};
    }

    int draws = 0;
    bool claims_opaque = false;

private:
    std::uint8_t m_red;
    std::uint8_t m_green;
    std::uint8_t m_blue;
};

// Keeps every stylus event it is given; takes them when `accepts` is set.
class RecorderWidget : public Widget {
public:
    explicit RecorderWidget(Widget* parent, bool accepts = true) : Widget(parent), m_accepts(accepts) {}

    bool pointer_button(const PointerEvent& event) override {
        buttons.push_back(event);
        return m_accepts;
    }
    void pointer_move(const PointerEvent& event) override { moves.push_back(event); }

    std::vector<PointerEvent> buttons;
    std::vector<PointerEvent> moves;

private:
    bool m_accepts;
};

// Places a widget by hand on both axes.
inline void place(Widget& widget, int x, int y, int width, int height) {
    widget.set_horizontal(x, width);
    widget.set_vertical(y, height);
}

}  // namespace parlex::test

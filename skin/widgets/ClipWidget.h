#pragma once

#include "skin/tree/Widget.h"

namespace parlex {

// "clip": draws its children as a plain widget does, but nothing of them
// outside its own rectangle.
class ClipWidget : public Widget {
public:
    explicit ClipWidget(Widget* parent) : Widget(parent) {}

    void draw(Canvas& target, Point origin) override;
    bool clips_children() const override { return true; }
};

}  // namespace parlex

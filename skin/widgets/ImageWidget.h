#pragma once

#include <memory>

#include "graphics/Picture.h"
#include "skin/tree/Widget.h"

namespace parlex {

// A picture stretched over the widget by its middle bands.
class ImageWidget : public Widget {
public:
    explicit ImageWidget(Widget* parent) : Widget(parent) {}

    void load(const Properties& properties, SkinElement element) override;
    void draw(Canvas& target, Point origin) override;
    void measure_horizontal(MeasurePair& pair) override;
    void measure_vertical(MeasurePair& pair) override;

    const Picture& picture() const { return m_picture; }
    void set_picture(Picture picture);
    const DrawMode& draw_mode() const { return *m_mode; }

private:
    Picture m_picture;
    std::unique_ptr<DrawMode> m_mode;  // opaque copy, or blending at the skin's alpha
    bool m_grow = false;
};

}  // namespace parlex

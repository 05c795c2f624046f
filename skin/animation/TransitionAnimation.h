#pragma once

#include <memory>

#include "skin/animation/VisibilityAnimation.h"

namespace parlex {

// The visibility animations a skin can name: the widget grows from its
// centre ("scale", "pop"), slides in from an edge pushing the old picture
// out ("right", "bottom", "left", "top"), or turns about its vertical axis
// ("flip": the old picture narrows to nothing, then the widget widens from
// nothing, each half scaled in width by |cos(pi * progress)|).
class TransitionAnimation : public VisibilityAnimation {
public:
    enum class Kind { Scale, Pop, SlideRight, SlideBottom, SlideLeft, SlideTop, Flip };

    explicit TransitionAnimation(Kind kind);

    bool running() const override { return m_direction != 0; }
    // progress += direction * speed * elapsed * 5, with elapsed clamped to
    // 0.001 .. 0.1 s; ends at 1 showing and at 0 hiding.
    void tick(double elapsed_seconds) override;
    void draw(Widget& widget, Canvas& target, Point origin) override;
    void set_draw_mode(std::unique_ptr<DrawMode> mode) override { m_mode = std::move(mode); }
    std::unique_ptr<VisibilityAnimation> clone() const override;
    void start(const RenderSurface& behind, int direction, const RenderSurface& widget) override;
    int direction() const override { return m_direction; }
    void reverse() override { m_direction = -m_direction; }

    Kind kind() const { return m_kind; }
    double progress() const { return m_progress; }
    double speed() const { return m_speed; }
    // The widget's scale at progress p for the growing kinds: p * p for
    // "scale", 1 - cos(1.5 pi p) / (1.5 pi p + 1) for "pop".
    static double scale_factor(Kind kind, double progress);

private:
    void draw_scaled(const RenderSurface& picture, Canvas& target, Point origin, double width_factor,
                     double height_factor, const DrawMode& mode) const;
    void draw_slide(Canvas& target, Point origin) const;

    Kind m_kind;
    int m_direction = 0;       // +1 showing, -1 hiding, 0 idle
    double m_progress = 1;     // 0 hidden .. 1 shown
    double m_speed;
    RenderSurface m_behind;    // what the widget covers; may be empty
    RenderSurface m_widget;    // the widget as it looks shown
    std::unique_ptr<DrawMode> m_mode;  // how the widget's picture is copied
};

}  // namespace parlex

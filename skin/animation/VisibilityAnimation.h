#pragma once

#include <memory>
#include <string_view>

#include "graphics/Canvas.h"
#include "graphics/DrawMode.h"
#include "graphics/RenderSurface.h"

namespace parlex {

class Widget;

// A transition a widget plays when it is shown or hidden. While one runs it
// draws the widget in the widget's place, from snapshots it took when it
// started, and nothing below the widget is drawn directly.
class VisibilityAnimation {
public:
    virtual ~VisibilityAnimation() = default;

    virtual bool running() const = 0;
    // Advances the transition by the time since the last tick, in seconds.
    virtual void tick(double elapsed_seconds) = 0;
    // Draws the widget as the transition shows it now, so that the widget's
    // own position maps to `origin` of the target.
    virtual void draw(Widget& widget, Canvas& target, Point origin) = 0;
    // The animation copies its pictures through this mode from now on.
    virtual void set_draw_mode(std::unique_ptr<DrawMode> mode) = 0;
    virtual std::unique_ptr<VisibilityAnimation> clone() const = 0;

    // What the form stack needs to play a form's animation over the whole
    // screen as the transition between two forms. `behind` is what the
    // screen shows beneath the form (may be empty), `widget` the form as
    // rendered into its cache; direction +1 shows, -1 hides. Kinds that
    // cannot start stay idle, so the change happens at once.
    virtual void start(const RenderSurface& /*behind*/, int /*direction*/, const RenderSurface& /*widget*/) {}
    // +1 while showing, -1 while hiding, 0 when idle.
    virtual int direction() const { return 0; }
    // Plays the running transition back the other way from where it is.
    virtual void reverse() {}
};

// The animation a "visibility_animation" value names; null for a value that
// names none.
std::unique_ptr<VisibilityAnimation> make_visibility_animation(std::u16string_view name);

}  // namespace parlex

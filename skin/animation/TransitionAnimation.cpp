/*
 * Animates a widget appearing or disappearing. start copies the picture behind and the widget's
 * picture and sets a direction. tick moves progress between 0 and 1 at the kind's speed, and at
 * the end it drops both copies and sets the direction to zero. draw combines the copies as a
 * slide, a centred scale or pop, or a flip.
 */
#include "skin/animation/TransitionAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/OpaqueCopyMode.h"
#include "graphics/PictureModes.h"

namespace parlex {

namespace {

constexpr double normal_speed = 0.125;
constexpr double pop_speed = 0.5;

// The animation keeps its own copies: the surfaces it is started from are
// caches that their owners drop or redraw while it runs.
void copy_picture(const RenderSurface& from, RenderSurface& to) {
    Size size = from.size();
    to.recreate(size.width, size.height);
    // A zero-width source is recreated but not drawn onto.
    if (size.width > 0)
        from.draw_onto(to.canvas(), Point{0, 0}, OpaqueCopyMode::shared());
}

}  // namespace

TransitionAnimation::TransitionAnimation(Kind kind)
    : m_kind(kind), m_speed(kind == Kind::Pop ? pop_speed : normal_speed), m_mode(KeyMode().clone()) {}

std::unique_ptr<VisibilityAnimation> TransitionAnimation::clone() const {
    auto copy = std::make_unique<TransitionAnimation>(m_kind);
    copy->m_mode = m_mode->clone();
    return copy;
}

void TransitionAnimation::start(const RenderSurface& behind, int direction, const RenderSurface& widget) {
    if (direction == 0)
        return;
    copy_picture(behind, m_behind);
    copy_picture(widget, m_widget);
    m_direction = direction > 0 ? 1 : -1;
    // A positive direction runs progress from 0 to 1, and a negative one from 1 to 0.
    m_progress = m_direction > 0 ? 0.0 : 1.0;
}

void TransitionAnimation::tick(double elapsed_seconds) {
    if (!running())
        return;
    // The frame time is held between 1 and 100 ms. At normal speed, a 0.02 s frame adds
    // 0.125*0.02*5 = 0.0125, so a run takes 80 frames, or 1.6 s; a 1 s stall counts as 0.1 and
    // adds 0.0625.
    double elapsed = std::clamp(elapsed_seconds, 0.001, 0.1);
    m_progress += m_direction * m_speed * elapsed * 5;
    if ((m_direction > 0 && m_progress >= 1) || (m_direction < 0 && m_progress <= 0)) {
        m_progress = m_direction > 0 ? 1.0 : 0.0;
        m_direction = 0;
        m_behind.recreate(0, 0);
        m_widget.recreate(0, 0);
    }
}

double TransitionAnimation::scale_factor(Kind kind, double progress) {
    if (kind == Kind::Pop) {
        double turn = 1.5 * std::numbers::pi * progress;
        // Pop overshoots. The factor is 0 at progress 0 and 1 at progress 1 (cos 1.5π is 0); at
        // 2/3 the turn is π and the factor is 1 + 1/(π+1), about 1.24.
        return 1 - std::cos(turn) / (turn + 1);
    }
    return progress * progress;
}

void TransitionAnimation::draw(Widget&, Canvas& target, Point origin) {
    switch (m_kind) {
    case Kind::Scale:
    case Kind::Pop: {
        m_behind.draw_onto(target, origin, OpaqueCopyMode::shared());
        double f = scale_factor(m_kind, m_progress);
        draw_scaled(m_widget, target, origin, f, f, *m_mode);
        return;
    }
    case Kind::Flip: {
        // The turn's first half shows the old picture edge-on at a quarter
        // turn; the second half the widget coming round.
        double width_factor = std::abs(std::cos(std::numbers::pi * m_progress));
        if (m_progress < 0.5)
            draw_scaled(m_behind, target, origin, width_factor, 1, OpaqueCopyMode::shared());
        else
            draw_scaled(m_widget, target, origin, width_factor, 1, *m_mode);
        return;
    }
    default:
        draw_slide(target, origin);
    }
}

void TransitionAnimation::draw_scaled(const RenderSurface& picture, Canvas& target, Point origin,
                                      double width_factor, double height_factor, const DrawMode& mode) const {
    Size size = picture.size();
    double width = size.width * width_factor;
    double height = size.height * height_factor;
    // The scaled picture stays centred on the widget's area: a width of 100 at factor 0.5 is drawn
    // 50 wide, starting 25 in.
    Rect destination{origin.x + static_cast<int>((size.width - width) * 0.5),
                     origin.y + static_cast<int>((size.height - height) * 0.5), static_cast<int>(width),
                     static_cast<int>(height)};
    // A factor of 0, as at the flip's midpoint, gives an empty rectangle, and nothing is drawn.
    if (destination.empty())
        return;
    picture.draw_scaled_onto(target, destination, Rect{0, 0, size.width, size.height}, mode);
}

void TransitionAnimation::draw_slide(Canvas& target, Point origin) const {
    Size size = m_widget.size();
    bool vertical = m_kind == Kind::SlideBottom || m_kind == Kind::SlideTop;
    int extent = vertical ? size.height : size.width;
    // Truncated toward zero; the old picture moves with the widget, one
    // extent further on.
    auto offset = static_cast<int>((1 - m_progress) * extent);
    int old_offset = offset - extent;
    if (m_kind == Kind::SlideLeft || m_kind == Kind::SlideTop) {
        // Left and top slides mirror the offsets. With width 100 at progress 0.25, a right slide
        // puts the widget at 75 and the old picture at -25, while a left slide puts them at -75
        // and 25.
        offset = -offset;
        old_offset = offset + extent;
    }
    auto at = [&](int shift) {
        return vertical ? Point{origin.x, origin.y + shift} : Point{origin.x + shift, origin.y};
    };
    m_behind.draw_onto(target, at(old_offset), OpaqueCopyMode::shared());
    m_widget.draw_onto(target, at(offset), *m_mode);
}

}  // namespace parlex

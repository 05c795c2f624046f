#pragma once

#include <cstdint>
#include <deque>

#include "graphics/Canvas.h"

namespace parlex {

// Follows one stylus drag: ignores the small wobble of a tap, then keeps
// recent samples for the speed of a fling. Texts and lists share it.
class DragTracker {
public:
    // Moves closer to the press point than this on both axes are a tap's wobble.
    static constexpr int slop = 10;
    static constexpr std::size_t max_samples = 25;
    static constexpr std::uint32_t sample_window_ms = 250;
    static constexpr std::uint32_t min_span_ms = 50;

    struct Velocity {
        double x = 0;  // pixels per second
        double y = 0;
    };

    // Starts a drag at the press point; earlier samples are forgotten.
    void press(Point point, std::uint32_t time);
    // Records a move. True once the drag left the wobble zone; `delta` is
    // then the movement since the previous sample (the press point first).
    bool move(Point point, std::uint32_t time, Point& delta);
    void release() { m_down = false; }
    bool down() const { return m_down; }
    bool dragging() const { return m_dragging; }
    // (oldest - newest) * 1000 / span per axis; 0 below the minimum span.
    Velocity velocity() const;

private:
    struct Sample {
        Point point;
        std::uint32_t time = 0;
    };
    Point m_press;
    Point m_previous;
    bool m_down = false;
    bool m_dragging = false;
    std::deque<Sample> m_samples;
};

}  // namespace parlex

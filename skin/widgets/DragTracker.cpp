/*
 * Runs one drag: press resets the state, and move stays silent until the point leaves the slop
 * square, then records samples. The speed is read from the oldest and newest samples kept.
 */
#include "skin/widgets/DragTracker.h"

#include <cstdlib>

namespace parlex {

void DragTracker::press(Point point, std::uint32_t time) {
    (void)time;
    m_press = point;
    m_previous = point;
    m_down = true;
    m_dragging = false;
    m_samples.clear();
}

bool DragTracker::move(Point point, std::uint32_t time, Point& delta) {
    delta = Point{0, 0};
    if (!m_down)
        return false;
    if (!m_dragging) {
        // Both axes must stay under slop for the move to count as a tap's wobble, so a move of 12,
        // 0 from the press already starts the drag.
        if (std::abs(point.x - m_press.x) < slop && std::abs(point.y - m_press.y) < slop)
            return false;
        m_dragging = true;
    }
    m_samples.push_back(Sample{point, time});
    while (m_samples.size() > max_samples)
        m_samples.pop_front();
    while (time - m_samples.front().time > sample_window_ms)
        m_samples.pop_front();
    // The first delta counts from the press point, so it includes the slop that was crossed.
    delta = Point{point.x - m_previous.x, point.y - m_previous.y};
    m_previous = point;
    return true;
}

DragTracker::Velocity DragTracker::velocity() const {
    if (m_samples.size() < 2)
        return {};
    const Sample& oldest = m_samples.front();
    const Sample& newest = m_samples.back();
    std::uint32_t span = newest.time - oldest.time;
    if (span < min_span_ms)
        return {};
    // The sign is oldest minus newest, so a drag of 100 pixels to the right over 100 ms gives x =
    // -1000.
    return Velocity{(oldest.point.x - newest.point.x) * 1000.0 / span,
                    (oldest.point.y - newest.point.y) * 1000.0 / span};
}

}  // namespace parlex

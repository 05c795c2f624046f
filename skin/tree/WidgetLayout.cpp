// The measuring and placing half of Widget: per axis, measures go bottom-up
// through the caches and placing goes top-down through the setters.
#include <algorithm>

#include "skin/tree/Widget.h"

namespace parlex {

namespace {

int along(Point point, bool horizontal) { return horizontal ? point.x : point.y; }

}  // namespace

void Widget::set_horizontal(int x, int width) {
    if (x == m_position.x && width == m_size.x && !m_needs_layout)
        return;
    bool moved = x != m_position.x || width != m_size.x;
    m_position.x = x;
    m_size.x = width;
    m_needs_layout = true;
    redraw_after_layout(moved);
    if (m_listener)
        m_listener->horizontal_geometry_changed(*this, width);
    layout_horizontal();
}

void Widget::set_vertical(int y, int height) {
    if (y == m_position.y && height == m_size.y && !m_needs_layout)
        return;
    bool moved_only = height == m_size.y && !m_needs_layout && !m_needs_redraw;
    bool moved = y != m_position.y || height != m_size.y;
    m_position.y = y;
    m_size.y = height;
    // The horizontal pass always runs first, so after this one the widget
    // is placed on both axes.
    m_needs_layout = false;
    redraw_after_layout(moved);
    if (m_listener)
        m_listener->vertical_geometry_changed(*this, height);
    layout_vertical();
    keep_cache_when_moved(moved_only);
}

// A widget laid out again is drawn again; its place on the screen changed
// only when it moved or took another size (what changes below it marks
// its own place).
void Widget::redraw_after_layout(bool moved) {
    if (moved)
        mark_redraw();
    else
        request_redraw();
}

// A cached widget that only moved up or down (a list row scrolling) looks as it did:
// its picture is copied to the new place rather than drawn again. What is
// around it is drawn again all the same.
void Widget::keep_cache_when_moved(bool moved_only) {
    if (!moved_only || !m_cache || m_cache_surface.size() != Size{m_size.x, m_size.y})
        return;
    m_needs_redraw = false;
}

MeasurePair Widget::cached_measure_horizontal() { return cached_measure(Axis::Horizontal); }

MeasurePair Widget::cached_measure_vertical() { return cached_measure(Axis::Vertical); }

MeasurePair Widget::cached_measure(Axis axis) {
    MeasurePair& cache = axis == Axis::Horizontal ? m_measure_horizontal : m_measure_vertical;
    if (cache.stale()) {
        // The kind's own measure decides, starting from nothing.
        cache = MeasurePair{0, 0};
        if (axis == Axis::Horizontal)
            measure_horizontal(cache);
        else
            measure_vertical(cache);
    }
    return cache;
}

void Widget::measure_horizontal(MeasurePair& pair) { measure_along(Axis::Horizontal, pair); }

void Widget::measure_vertical(MeasurePair& pair) { measure_along(Axis::Vertical, pair); }

void Widget::measure_along(Axis axis, MeasurePair& pair) {
    bool horizontal = axis == Axis::Horizontal;
    int design = along(m_design_size, horizontal);
    pair.preferred = std::max(pair.preferred, design);
    pair.minimum = std::max(pair.minimum, design);
    // Hidden children count too: showing one must not change its parent's size.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        Widget& child = *m_children[i];
        MeasurePair measured = child.cached_measure(axis);
        AnchorMode mode = horizontal ? child.m_anchor_x : child.m_anchor_y;
        int required = required_extent(mode, along(child.m_border_min, horizontal), measured.preferred,
                                       along(child.m_border_max, horizontal));
        pair.preferred = std::max(pair.preferred, required);
        pair.minimum = std::max(pair.minimum, measured.minimum + (required - measured.preferred));
    }
}

void Widget::layout_horizontal() { layout_along(Axis::Horizontal); }

void Widget::layout_vertical() { layout_along(Axis::Vertical); }

void Widget::layout_along(Axis axis) {
    for (std::size_t i = 0; i < m_children.size(); ++i)
        layout_child(axis, *m_children[i]);
}

void Widget::layout_child(Axis axis, Widget& child) {
    bool horizontal = axis == Axis::Horizontal;
    int own_start = along(m_position, horizontal);
    int own_extent = along(m_size, horizontal);
    MeasurePair measured = child.cached_measure(axis);
    AnchorMode mode = horizontal ? child.m_anchor_x : child.m_anchor_y;
    int a = along(child.m_border_min, horizontal);
    int k = along(child.m_border_max, horizontal);
    int extent = child_extent(mode, a, measured.preferred, k, own_extent);
    int offset = child_offset(mode, a, extent, k, own_extent);
    if (horizontal)
        child.set_horizontal(own_start + offset, extent);
    else
        child.set_vertical(own_start + offset, extent);
}

}  // namespace parlex

#pragma once

#include <vector>

#include "skin/tree/Widget.h"

namespace parlex {

// "htable" and "vtable": the children stand in a row or a column and share
// the table's extent along that axis. Across it each child is placed as in
// a plain widget. The sharing is integer arithmetic only.
class TableWidget : public Widget {
public:
    enum class Direction { Row, Column };

    TableWidget(Widget* parent, Direction direction) : Widget(parent), m_direction(direction) {}

    void layout_horizontal() override;
    void layout_vertical() override;
    void measure_horizontal(MeasurePair& pair) override;
    void measure_vertical(MeasurePair& pair) override;

    Direction direction() const { return m_direction; }

    // One child's part in a sharing pass. `preferred` and `minimum` exclude
    // the margins; `assigned` is the result.
    struct Entry {
        int preferred = 0;
        int minimum = 0;
        int margins = 0;
        int ratio = 0;
        int assigned = 0;
        bool placed = false;  // false for hidden children: they get nothing
    };
    // Shares `available` (the table's extent less every margin) among the
    // entries: minimums first, then up to the preferred extents, then what
    // is left by ratio; or, when even the minimums do not fit, in
    // proportion to the minimums.
    static void share(std::vector<Entry>& entries, int available);

private:
    bool along_row(bool horizontal) const { return horizontal == (m_direction == Direction::Row); }
    void layout_along_axis(bool horizontal);
    void measure_along_axis(bool horizontal, MeasurePair& pair);

    Direction m_direction;
};

// The room a child's margins take along a table's axis, by its anchor mode.
int table_margins(AnchorMode mode, int a, int k);

}  // namespace parlex

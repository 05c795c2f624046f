/*
 * Lays a table's children out one after another along an axis when along_row holds for that axis;
 * otherwise Widget handles the axis. Each visible child becomes an Entry with its cached measure,
 * margins and ratio. share gives out the room left after the margins. When the minimums don't fit,
 * the room goes by minimum. Otherwise entries grow from their minimums toward their preferred
 * extents. Any room past the preferred total is split by ratio. Measuring along the axis sums the
 * children's required extents.
 */
#include "skin/widgets/TableWidget.h"

#include <algorithm>
#include <cstdint>

namespace parlex {

namespace {

int along(Point point, bool horizontal) { return horizontal ? point.x : point.y; }

// floor(total * part / whole) without overflow for any int inputs.
int share_of(int total, std::int64_t part, std::int64_t whole) {
    // The product is taken in 64 bits, so total * part cannot overflow before the division.
    return static_cast<int>(static_cast<std::int64_t>(total) * part / whole);
}

}  // namespace

int table_margins(AnchorMode mode, int a, int k) {
    // The MinSide and MaxSide modes count only the margin on their own side; any other mode counts
    // both.
    switch (mode) {
    case AnchorMode::MinSide:
    case AnchorMode::MinSideNoSize:
        return a;
    case AnchorMode::MaxSide:
    case AnchorMode::MaxSideNoSize:
        return k;
    default:
        return a + k;
    }
}

namespace {

using Entry = TableWidget::Entry;

// Not even the minimums fit: each placed entry takes its minimum's part of
// the room.
void share_by_minimum(std::vector<Entry>& entries, int available, std::int64_t sum_minimum) {
    std::int64_t before = 0;
    for (Entry& entry : entries) {
        if (!entry.placed || sum_minimum == 0)
            continue;
        // Taking cumulative shares makes the parts add up to the room exactly: available 10 with
        // minimums 4, 4 and 4 gives 3, 3 and 4.
        entry.assigned =
            share_of(available, before + entry.minimum, sum_minimum) - share_of(available, before, sum_minimum);
        before += entry.minimum;
    }
}

// From the minimums up to the preferred extents, `extra` at most, in
// rounds: an entry's share beyond what it lacks goes back to those still
// short.
void grow_to_preferred(std::vector<Entry>& entries, std::int64_t extra) {
    for (Entry& entry : entries)
        if (entry.placed)
            entry.assigned = entry.minimum;
    while (extra > 0) {
        std::vector<Entry*> growable;
        for (Entry& entry : entries)
            if (entry.placed && entry.assigned < entry.preferred)
                growable.push_back(&entry);
        // The loop stops once every entry has reached its preferred extent, whatever extra is
        // left.
        if (growable.empty())
            break;
        auto n = static_cast<std::int64_t>(growable.size());
        std::int64_t left_over = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            // Splits extra into n parts that differ by at most one and add up to extra.
            std::int64_t amount = (i + 1) * extra / n - i * extra / n;
            Entry& entry = *growable[static_cast<std::size_t>(i)];
            std::int64_t lacking = entry.preferred - entry.assigned;
            std::int64_t given = std::min(amount, lacking);
            entry.assigned += static_cast<int>(given);
            left_over += amount - given;
        }
        // Worked case: extra 8 over two entries lacking 2 and 10. The first round gives 2 and 4
        // with 2 left over. The second round gives that 2 to the other entry, which ends at 6.
        extra = left_over;
    }
}

// The room beyond the preferred extents goes to the entries with a ratio,
// each in proportion to its ratio. The weights are summed rather than
// counted, so that the parts never add up to more than the room.
void share_by_ratio(std::vector<Entry>& entries, int room, std::int64_t ratio_sum) {
    std::int64_t before = 0;
    for (Entry& entry : entries) {
        if (!entry.placed || entry.ratio <= 0)
            continue;
        // Room 10 with ratios 1 and 2 gives parts of 3 and 7.
        entry.assigned += share_of(room, before + entry.ratio, ratio_sum) - share_of(room, before, ratio_sum);
        before += entry.ratio;
    }
}

}  // namespace

void TableWidget::share(std::vector<Entry>& entries, int available) {
    std::int64_t sum_preferred = 0;
    std::int64_t sum_minimum = 0;
    std::int64_t ratio_sum = 0;
    for (const Entry& entry : entries) {
        if (!entry.placed)
            continue;
        sum_preferred += entry.preferred;
        sum_minimum += entry.minimum;
        if (entry.ratio > 0)
            ratio_sum += entry.ratio;
    }
    // Unplaced entries also end with assigned 0.
    for (Entry& entry : entries)
        entry.assigned = 0;
    // With no room at all, every entry keeps 0.
    if (available <= 0)
        return;
    if (sum_minimum >= available) {
        share_by_minimum(entries, available, sum_minimum);
        return;
    }
    // The extra is capped by the room: when available is below the preferred total, entries grow
    // only up to available minus the minimums.
    grow_to_preferred(entries, std::min<std::int64_t>(sum_preferred, available) - sum_minimum);
    // Room past the preferred total stays unassigned when no entry has a ratio.
    if (sum_preferred < available && ratio_sum > 0)
        share_by_ratio(entries, static_cast<int>(available - sum_preferred), ratio_sum);
}

void TableWidget::layout_horizontal() {
    if (along_row(true))
        layout_along_axis(true);
    else
        Widget::layout_horizontal();
}

void TableWidget::layout_vertical() {
    if (along_row(false))
        layout_along_axis(false);
    else
        Widget::layout_vertical();
}

void TableWidget::measure_horizontal(MeasurePair& pair) {
    if (along_row(true))
        measure_along_axis(true, pair);
    else
        Widget::measure_horizontal(pair);
}

void TableWidget::measure_vertical(MeasurePair& pair) {
    if (along_row(false))
        measure_along_axis(false, pair);
    else
        Widget::measure_vertical(pair);
}

void TableWidget::layout_along_axis(bool horizontal) {
    const std::vector<Widget*>& kids = children();
    // Entries are indexed like the children. An invisible child leaves an unplaced entry, so it is
    // neither measured nor positioned.
    std::vector<Entry> entries(kids.size());
    int margins = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        Widget& child = *kids[i];
        if (!child.visible())
            continue;
        MeasurePair measured = horizontal ? child.cached_measure_horizontal() : child.cached_measure_vertical();
        AnchorMode mode = horizontal ? child.anchor_x() : child.anchor_y();
        Entry& entry = entries[i];
        entry.placed = true;
        entry.preferred = measured.preferred;
        entry.minimum = measured.minimum;
        entry.margins = table_margins(mode, along(child.border_min(), horizontal), along(child.border_max(), horizontal));
        entry.ratio = child.table_ratio();
        margins += entry.margins;
    }
    int own_start = along(position(), horizontal);
    // available goes negative when the margins exceed the size, and share then gives nothing.
    int available = (horizontal ? size().width : size().height) - margins;
    share(entries, available);
    int cursor = own_start;
    // By index: a child's geometry listener may not change the children,
    // but the vector is re-read each step all the same.
    for (std::size_t i = 0; i < entries.size() && i < kids.size(); ++i) {
        const Entry& entry = entries[i];
        if (!entry.placed)
            continue;
        Widget& child = *kids[i];
        int start = own_start;
        int extent = 0;
        // With no room, placed children are set at the table's start with extent 0, and the cursor
        // does not move.
        if (available > 0) {
            AnchorMode mode = horizontal ? child.anchor_x() : child.anchor_y();
            int a = along(child.border_min(), horizontal);
            int k = along(child.border_max(), horizontal);
            // The slot is the assigned share plus the child's margins, and the child's anchor fits
            // it within the slot.
            int slot = entry.assigned + entry.margins;
            extent = child_extent(mode, a, entry.assigned, k, slot);
            start = cursor + child_offset(mode, a, extent, k, slot);
            // The next child starts where this slot ends.
            cursor += slot;
        }
        if (horizontal)
            child.set_horizontal(start, extent);
        else
            child.set_vertical(start, extent);
    }
}

void TableWidget::measure_along_axis(bool horizontal, MeasurePair& pair) {
    int sum_required = 0;
    int sum_slack = 0;
    for (Widget* child : children()) {
        if (!child->visible())
            continue;
        MeasurePair measured = horizontal ? child->cached_measure_horizontal() : child->cached_measure_vertical();
        AnchorMode mode = horizontal ? child->anchor_x() : child->anchor_y();
        sum_required += required_extent(mode, along(child->border_min(), horizontal), measured.preferred,
                                        along(child->border_max(), horizontal));
        // Slack is how far each child can shrink below its preferred extent.
        sum_slack += measured.preferred - measured.minimum;
    }
    // The design extent raises only the preferred value.
    pair.preferred = std::max({pair.preferred, along(design_size(), horizontal), sum_required});
    // Two children, each with a required extent of 30, preferred 20 and minimum 5, give 60 with
    // slack 30, so the minimum is at least 30.
    pair.minimum = std::max(pair.minimum, sum_required - sum_slack);
}

}  // namespace parlex

#include "skin/widgets/VlistWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "graphics/Blit.h"
#include "graphics/ClipGuard.h"
#include "runtime/Log.h"
#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"
#include "skin/widgets/OldTextWidget.h"
#include "skin/widgets/TextWidget.h"

namespace parlex {

namespace {

constexpr double max_fling_speed = 2000;   // pixels per second
constexpr double spring_back_speed = 400;  // pixels per second
constexpr double overshoot_pull = 50;      // braking per pixel past an end

void show_state(Widget& item, std::u16string_view id, bool shown) {
    if (Widget* child = item.find_child(id))
        child->set_visible(shown);
}

// The colour of the first text below the widget, in tree order.
std::optional<Colour> first_text_colour(const Widget& widget) {
    for (const Widget* child : widget.children()) {
        if (const auto* old_text = dynamic_cast<const OldTextWidget*>(child))
            return old_text->colour();
        if (const auto* text = dynamic_cast<const TextWidget*>(child))
            return text->colour();
        if (std::optional<Colour> found = first_text_colour(*child))
            return found;
    }
    return std::nullopt;
}

}  // namespace

void VlistWidget::load(const Properties& properties, SkinElement element) {
    // Binding destroyed every child already, the items among them.
    m_items.clear();
    m_pressed = nullptr;
    m_spare = nullptr;
    m_spare_picture.recreate(0, 0);
    m_first = 0;
    Widget::load(properties, element);
    m_scroll_border_min = properties.get_point(element, property::scroll_border_min, Point{}).y;
    m_scroll_border_max = properties.get_point(element, property::scroll_border_max, Point{}).y;
    m_locked = properties.get_integer(element, property::locked, 0) != 0;
    m_grow = properties.get_integer(element, property::grow, 0) != 0;
    m_offset = m_scroll_border_min;
    m_outline_width = 1 << properties.scale_shift();
}

// ---- The model ----

void VlistWidget::drop_items() {
    m_pressed = nullptr;
    while (!m_items.empty())
        destroy_item(m_items.size() - 1);
    drop_spare();
}

void VlistWidget::drop_spare() {
    delete m_spare;
    m_spare = nullptr;
}

void VlistWidget::retire_item(std::size_t position) {
    ListItem* item = m_items[position];
    if (item == m_pressed) {
        destroy_item(position);
        return;
    }
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
    drop_spare();
    // A hidden row lets its picture go; the next row made takes its memory.
    m_spare_picture.swap(item->cache_surface());
    item->set_visible(false);
    item->set_index(-1);
    m_spare = item;
}

void VlistWidget::destroy_item(std::size_t position) {
    ListItem* item = m_items[position];
    if (item == m_pressed)
        m_pressed = nullptr;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
    delete item;
}

ListItem* VlistWidget::create_item(int index) {
    ListItem* item = nullptr;
    if (m_spare) {
        std::unique_ptr<ListItem> spare(m_spare);
        m_spare = nullptr;
        item = m_adapter->remake_item(*this, index, spare);
        m_spare = spare.release();
    } else {
        item = m_adapter->make_item(*this, index);
    }
    if (!item)
        return nullptr;
    if (item->cache() && item->cache_surface().size() == Size{} && m_spare_picture.size() != Size{}) {
        // Whatever the memory shows is drawn over before it is shown.
        item->cache_surface().swap(m_spare_picture);
        item->request_redraw();
    }
    item->set_index(index);
    item->set_shown_states(ListItem::unknown_states);
    item->update_from_model(*this);
    item->set_visible(true);
    item->set_horizontal(position().x, size().width);
    MeasurePair measured = item->cached_measure_vertical();
    item->set_vertical(item->position().y, measured.preferred);
    return item;
}

void VlistWidget::reset(int count) {
    drop_items();
    m_count = std::max(0, count);
    if (m_highlight >= m_count)
        m_highlight = m_count - 1;
    m_first = 0;
    m_offset = m_scroll_border_min;
    m_velocity = 0;
    fill_window();
}

void VlistWidget::item_inserted(int index) {
    ++m_count;
    if (m_highlight >= index)
        ++m_highlight;
    int created = static_cast<int>(m_items.size());
    if (index < m_first) {
        ++m_first;
    } else if (index < m_first + created && m_adapter) {
        // The new row is made at once, so the created items stay a run of
        // consecutive indexes.
        for (ListItem* item : m_items)
            if (item->index() >= index)
                item->set_index(item->index() + 1);
        if (ListItem* item = create_item(index))
            m_items.insert(m_items.begin() + (index - m_first), item);
    }
    fill_window();
    update_item_states();
}

void VlistWidget::item_removed(int index) {
    if (index < 0 || index >= m_count)
        return;
    --m_count;
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    // The highlight stays where it was: on the next row, or the last.
    if (m_highlight > index || m_highlight >= m_count)
        --m_highlight;
    if (index < m_first) {
        --m_first;
    } else if (index < m_first + static_cast<int>(m_items.size())) {
        std::size_t position = static_cast<std::size_t>(index - m_first);
        m_items[position]->set_index(-1);
        destroy_item(position);
        for (std::size_t i = position; i < m_items.size(); ++i)
            m_items[i]->set_index(m_items[i]->index() - 1);
        if (position == 0 && m_items.empty() && m_first > m_count)
            m_first = m_count;
    }
    fill_window();
    update_item_states();
}

void VlistWidget::refresh_item(int index) {
    int position = index - m_first;
    if (position < 0 || position >= static_cast<int>(m_items.size()))
        return;
    m_items[static_cast<std::size_t>(position)]->update_from_model(*this);
    update_item_states();
}

void VlistWidget::scroll_to(int index) {
    if (m_pressed)
        return;
    m_pinned_to_end = false;
    int count = m_count;
    drop_items();
    m_first = std::clamp(index, 0, count);
    m_offset = m_scroll_border_min;
    m_velocity = 0;
    fill_window();
}

void VlistWidget::scroll_to_end() {
    if (m_pressed)
        return;
    scroll_to(m_count > 0 ? m_count - 1 : 0);
    m_pinned_to_end = true;
    rest_at_end();
}

void VlistWidget::stay_at_end() {
    m_end_held = false;
    if (m_pressed)
        return;
    if (m_items.empty() || m_first + static_cast<int>(m_items.size()) != m_count) {
        scroll_to_end();
        return;
    }
    m_pinned_to_end = true;
    m_velocity = 0;
    m_offset = bottom_rest();
    fill_window();
    rest_at_end();
}

void VlistWidget::hold_end() { m_end_held = !m_pressed; }

void VlistWidget::rest_at_end() {
    // Each pass brings in the items above; a few suffice, as each fills the
    // list's height.
    for (int pass = 0; pass < 4; ++pass) {
        double gap = bottom_overshoot();
        if (gap <= 0)
            break;
        m_offset += gap;
        fill_window();
    }
}

VlistWidget::VisibleRange VlistWidget::visible_range() const {
    if (m_count == 0 || m_items.empty() || size().height <= 0)
        return {};
    double row = static_cast<double>(content_height()) / static_cast<double>(m_items.size());
    double whole = row * m_count + m_scroll_border_min + m_scroll_border_max;
    if (whole <= 0)
        return {};
    double top = row * m_first + m_scroll_border_min - m_offset;
    VisibleRange range;
    range.top = std::clamp(top / whole, 0.0, 1.0);
    range.bottom = std::clamp((top + size().height) / whole, range.top, 1.0);
    return range;
}

void VlistWidget::set_selected(int index) {
    m_selected = index;
    update_item_states();
}

// Each state shown or hidden marks its own place. A row without a focus
// state gets the list's outline instead, so the rows that gain or lose it
// are drawn again.
void VlistWidget::update_item_states() {
    int outlined = highlight_shown() ? m_highlight : -1;
    for (ListItem* item : m_items) {
        bool pressed = item == m_pressed && !item->captured_child();
        bool selected = !pressed && item->index() == m_selected;
        bool focused = item->index() == outlined;
        unsigned states = (pressed ? 1u : 0u) | (selected ? 2u : 0u) | (focused ? 4u : 0u);
        if (states != item->shown_states()) {
            // Only a row whose states changed looks its state children up.
            show_state(*item, u"#vlist_pressed", pressed);
            show_state(*item, u"#vlist_selected", selected);
            show_state(*item, u"#vlist_normal", !pressed && !selected);
            show_state(*item, u"#vlist_focus", focused);
            // The highlighted row is drawn straight onto the screen, not
            // into its picture and out again; it gets a picture once the
            // highlight leaves it.
            item->set_drawn_past_cache(focused);
            item->set_shown_states(states);
        }
        if (focused != (item->index() == m_outlined))
            item->mark_redraw();
    }
    m_outlined = outlined;
    request_redraw();
}

// ---- Keys ----

ListItem* VlistWidget::item_at(int index) const {
    int position = index - m_first;
    if (position < 0 || position >= static_cast<int>(m_items.size()))
        return nullptr;
    return m_items[static_cast<std::size_t>(position)];
}

void VlistWidget::set_highlight(int index) {
    if (m_count == 0)
        return;
    m_highlight = std::clamp(index, 0, m_count - 1);
    m_highlight_shown = true;
    keep_in_view(m_highlight);
    update_item_states();
}

void VlistWidget::hide_highlight() {
    if (!m_highlight_shown)
        return;
    m_highlight_shown = false;
    update_item_states();
}

void VlistWidget::keep_in_view(int index) {
    if (index < 0 || index >= m_count || m_pressed)
        return;
    m_velocity = 0;
    m_pinned_to_end = false;
    ListItem* item = item_at(index);
    int top = position().y;
    int bottom = top + size().height;
    if (item && item->position().y >= top && item->position().y + item->size().height <= bottom)
        return;
    // A row next to those made (the one a key step brings in) is made
    // where it belongs, so the list scrolls to it as a drag would: the rows
    // still in view stay and only those that leave or come in change.
    if (!item && index == m_first + static_cast<int>(m_items.size())) {
        if ((item = create_item(index)))
            m_items.push_back(item);
    } else if (!item && index == m_first - 1) {
        if ((item = create_item(index))) {
            m_items.insert(m_items.begin(), item);
            --m_first;
            m_offset -= item->size().height;
        }
    }
    if (!item) {
        bool below = index >= m_first;
        scroll_to(index);
        if (below)
            rest_at_bottom(index);
        return;
    }
    place_items();
    if (item->position().y + item->size().height > bottom) {
        rest_at_bottom(index);
    } else {
        m_offset += top + m_scroll_border_min - item->position().y;
        fill_window();
    }
}

// The row rests at the bottom, the rows above it filling the list.
void VlistWidget::rest_at_bottom(int index) {
    ListItem* shown = item_at(index);
    if (!shown || shown->size().height >= size().height)
        return;
    int rest = position().y + size().height - m_scroll_border_max;
    m_offset += rest - (shown->position().y + shown->size().height);
    fill_window();
    double gap = top_overshoot();
    if (gap > 0) {
        m_offset -= gap;
        fill_window();
    }
}

int VlistWidget::rows_in_view() const {
    int rows = 0;
    for (const ListItem* item : m_items)
        if (item->position().y >= position().y &&
            item->position().y + item->size().height <= position().y + size().height)
            ++rows;
    return std::max(1, rows);
}

int VlistWidget::highlight_target(KeyCode key) const {
    int last = m_count - 1;
    bool navigation = key == KeyCode::Up || key == KeyCode::Down || key == KeyCode::PageUp ||
                      key == KeyCode::PageDown || key == KeyCode::Home || key == KeyCode::End;
    if (!navigation)
        return -1;
    if (m_highlight < 0 || m_highlight > last) {
        // The first key lands on the first row in view going down, the
        // last going up.
        int first_in_view = m_first;
        for (const ListItem* item : m_items)
            if (item->position().y >= position().y) {
                first_in_view = item->index();
                break;
            }
        bool upward = key == KeyCode::Up || key == KeyCode::PageUp || key == KeyCode::End;
        if (key == KeyCode::End)
            return last;
        if (key == KeyCode::Home)
            return 0;
        if (upward)
            return std::min(last, first_in_view + rows_in_view() - 1);
        return std::min(last, first_in_view);
    }
    switch (key) {
    case KeyCode::Up: return m_highlight - 1;
    case KeyCode::Down: return m_highlight + 1 > last ? -1 : m_highlight + 1;
    case KeyCode::PageUp: return std::max(0, m_highlight - std::max(1, rows_in_view() - 1));
    case KeyCode::PageDown: return std::min(last, m_highlight + std::max(1, rows_in_view() - 1));
    case KeyCode::Home: return 0;
    default: return last;
    }
}

bool VlistWidget::key_event(const KeyEvent& event) {
    if (!event.down || !m_adapter || m_count == 0)
        return false;
    if (event.key == KeyCode::Enter) {
        if (!highlight_shown())
            return false;
        // The screen may replace the rows or the whole list: nothing of
        // the list is touched after the click.
        m_adapter->item_clicked(*this, m_highlight);
        return true;
    }
    int target = highlight_target(event.key);
    if (target < 0)
        return false;
    // A key after a tap first shows where the highlight is.
    if (!m_highlight_shown && m_highlight >= 0 && m_highlight < m_count &&
        (event.key == KeyCode::Up || event.key == KeyCode::Down))
        target = m_highlight;
    set_highlight(target);
    return true;
}

void VlistWidget::draw(Canvas& target, Point origin) {
    ClipWidget::draw(target, origin);
    ListItem* row = highlight_shown() ? item_at(m_highlight) : nullptr;
    if (!row || row->find_child(u"#vlist_focus"))
        return;
    ClipGuard clip(target, Rect{origin.x, origin.y, size().width, size().height});
    if (clip.empty())
        return;
    Point shift = clip.shift();
    int x = origin.x + shift.x + row->position().x - position().x;
    int y = origin.y + shift.y + row->position().y - position().y;
    int w = row->size().width;
    int h = row->size().height;
    int t = std::min({m_outline_width, w / 2, h / 2});
    Colour c = first_text_colour(*row).value_or(Colour{});
    for (Rect edge : {Rect{x, y, w, t}, Rect{x, y + h - t, w, t}, Rect{x, y, t, h}, Rect{x + w - t, y, t, h}})
        fill_canvas_with_colour(target, edge, c.red, c.green, c.blue);
}

Rect VlistWidget::opaque_area() const {
    Rect covered;
    for (const ListItem* item : m_items) {
        Rect row = item->opaque_cover();
        bool next = covered.empty() || (row.x == covered.x && row.width == covered.width && row.y == covered.bottom());
        if (row.empty() || !next)
            break;
        covered = unite(covered, row);
    }
    return intersect(covered, Rect{position().x, position().y, size().width, size().height});
}

// ---- The window of created items ----

int VlistWidget::content_height() const {
    int height = 0;
    for (const ListItem* item : m_items)
        height += item->size().height;
    return height;
}

double VlistWidget::bottom_rest() const {
    // Content shorter than the list rests at the top: the list never
    // shows a gap above its first item to close one below its last.
    double bottom = size().height - m_scroll_border_max - content_height();
    return m_first == 0 ? std::min(bottom, static_cast<double>(m_scroll_border_min)) : bottom;
}

double VlistWidget::top_overshoot() const {
    return m_first == 0 ? std::max(0.0, m_offset - m_scroll_border_min) : 0.0;
}

double VlistWidget::bottom_overshoot() const {
    if (m_first + static_cast<int>(m_items.size()) < m_count)
        return 0.0;
    return std::max(0.0, bottom_rest() - m_offset);
}

void VlistWidget::fill_window() {
    if (!m_adapter || m_count == 0) {
        drop_items();
        m_first = 0;
        place_items();
        return;
    }
    // A list that measures itself by its content makes every row: its
    // height comes from them, not the other way round.
    int height = m_grow ? std::numeric_limits<int>::max() : size().height;
    // Items that left the view go first: above, then below. A pressed
    // item stays, and with it those beyond it.
    while (!m_items.empty() && m_items.front() != m_pressed && m_offset + m_items.front()->size().height <= 0) {
        m_offset += m_items.front()->size().height;
        retire_item(0);
        ++m_first;
    }
    while (!m_items.empty() && m_items.back() != m_pressed &&
           m_offset + content_height() - m_items.back()->size().height >= height) {
        retire_item(m_items.size() - 1);
    }
    if (m_items.empty())
        m_first = std::clamp(m_first, 0, m_count);
    // Then the items that came into view, below and above.
    double bottom = m_offset + content_height();
    while (bottom < height && m_first + static_cast<int>(m_items.size()) < m_count) {
        ListItem* item = create_item(m_first + static_cast<int>(m_items.size()));
        if (!item)
            break;
        m_items.push_back(item);
        bottom += item->size().height;
    }
    while (m_offset > 0 && m_first > 0) {
        ListItem* item = create_item(m_first - 1);
        if (!item)
            break;
        m_items.insert(m_items.begin(), item);
        --m_first;
        m_offset -= item->size().height;
    }
    update_item_states();
    place_items();
}

void VlistWidget::place_items() {
    int y = position().y + static_cast<int>(std::floor(m_offset));
    for (ListItem* item : m_items) {
        int height = item->size().height;
        item->set_horizontal(position().x, size().width);
        item->set_vertical(y, height);
        y += height;
    }
    // The rows that moved mark their old and new places.
    request_redraw();
}

// ---- Layout and drawing ----

bool VlistWidget::is_row(const Widget& child) const {
    return &child == m_spare || std::find(m_items.begin(), m_items.end(), &child) != m_items.end();
}

// The plain layout places the decorations only. The rows are the list's to
// place: sized to the whole list for a moment, each would lose its layout
// and its picture on every change of the list's height.
void VlistWidget::layout_horizontal() {
    for (Widget* child : children())
        if (!is_row(*child))
            layout_child_horizontal(*child);
    for (ListItem* item : m_items)
        item->set_horizontal(position().x, size().width);
}

void VlistWidget::layout_vertical() {
    for (Widget* child : children())
        if (!is_row(*child))
            layout_child_vertical(*child);
    // The items go by the offset, each as tall as it asks to be at the
    // list's width.
    for (ListItem* item : m_items)
        item->set_vertical(item->position().y, item->cached_measure_vertical().preferred);
    // Held at its end, the list keeps its last item on the bottom rest:
    // the rows leaving are those at the top.
    if (m_end_held && !m_items.empty() && m_first + static_cast<int>(m_items.size()) == m_count)
        m_offset = bottom_rest();
    fill_window();
    if (m_pinned_to_end)
        rest_at_end();
}

void VlistWidget::measure_vertical(MeasurePair& pair) {
    Widget::measure_vertical(pair);
    if (!m_grow)
        return;
    int wanted = content_height() + m_scroll_border_min + m_scroll_border_max;
    pair.preferred = std::max(pair.preferred, wanted);
    log_stream() << "Desired size=" << pair.preferred << "\n";
}

// ---- Motion ----

void VlistWidget::drag(int dy) {
    m_pinned_to_end = false;
    double height = std::max(1, size().height);
    double factor = 1;
    double top = top_overshoot();
    double bottom = bottom_overshoot();
    // Past an end the content follows the stylus less and less.
    if (dy > 0 && top > 0)
        factor = std::max(0.0, 1 - 2 * top / height);
    else if (dy < 0 && bottom > 0)
        factor = std::max(0.0, 1 - 2 * bottom / height);
    m_offset += dy * factor;
    fill_window();
}

void VlistWidget::tick(double elapsed_seconds) {
    Widget::tick(elapsed_seconds);
    if (m_count == 0 || !m_adapter) {
        m_velocity = 0;
        if (m_offset != m_scroll_border_min) {
            m_offset = m_scroll_border_min;
            place_items();
        }
        return;
    }
    // A list at rest, not held, within its ends: nothing moves, and a
    // still list must not ask for a new frame on every tick.
    if (m_velocity == 0 && !m_tracker.down() && top_overshoot() <= 0 && bottom_overshoot() <= 0)
        return;
    double t = elapsed_seconds;
    double before = m_offset;
    m_offset += m_velocity * t;
    fill_window();
    double top = top_overshoot();
    double bottom = bottom_overshoot();
    double braking = 2 * std::abs(m_velocity) + 9;
    // A touch brakes a moving list hard.
    if (m_tracker.down() && !m_pressed)
        braking *= 5;
    if (m_velocity < 0) {
        double rise = braking * t + (bottom > 0 ? (bottom + 1) * t * overshoot_pull : 0);
        m_velocity = std::min(0.0, m_velocity + rise);
    } else if (m_velocity > 0) {
        double fall = braking * t + (top > 0 ? (top + 1) * t * overshoot_pull : 0);
        m_velocity = std::max(0.0, m_velocity - fall);
    }
    if (!m_tracker.down() && m_velocity == 0) {
        double step = spring_back_speed * t;
        if (top > 0)
            m_offset = std::max<double>(m_scroll_border_min, m_offset - step);
        else if (bottom > 0)
            m_offset = std::min(bottom_rest(), m_offset + step);
    }
    if (m_offset != before)
        fill_window();
}

bool VlistWidget::animating() const {
    if (m_velocity != 0)
        return true;
    if (m_count == 0 || !m_adapter)
        return m_offset != m_scroll_border_min || ClipWidget::animating();
    return (!m_tracker.down() && (top_overshoot() > 0 || bottom_overshoot() > 0)) || ClipWidget::animating();
}

void VlistWidget::end_press(const PointerEvent* release) {
    ListItem* item = m_pressed;
    if (!item)
        return;
    m_pressed = nullptr;
    if (item->captured_child()) {
        PointerEvent ending;
        if (release)
            ending = *release;
        else
            ending.cancelled = 1;
        ending.pressed = 0;
        item->pointer_button(ending);
    } else if (release && m_adapter) {
        m_adapter->item_clicked(*this, item->index());
    }
    update_item_states();
}

bool VlistWidget::pointer_button(const PointerEvent& event) {
    Point point{event.x, event.y};
    if (event.pressed && !event.cancelled) {
        m_tracker.press(point, event.time);
        if (m_velocity != 0) {
            // A touch on a moving list only stops it.
            m_velocity = 0;
            return true;
        }
        for (ListItem* item : m_items) {
            if (item->hit_test(point)) {
                m_highlight = item->index();
                m_highlight_shown = false;
                m_pressed = item;
                item->pointer_button(event);
                break;
            }
        }
        update_item_states();
        return true;
    }
    bool dragged = m_tracker.dragging();
    m_tracker.release();
    if (event.cancelled) {
        end_press(nullptr);
        return true;
    }
    if (m_pressed) {
        end_press(&event);
    } else if (dragged) {
        if (top_overshoot() > 0 || bottom_overshoot() > 0)
            m_velocity = 0;
        else
            m_velocity = std::clamp(-m_tracker.velocity().y, -max_fling_speed, max_fling_speed);
    }
    return true;
}

void VlistWidget::pointer_move(const PointerEvent& event) {
    Point delta;
    if (!m_tracker.move(Point{event.x, event.y}, event.time, delta)) {
        if (m_pressed && m_pressed->captured_child())
            m_pressed->pointer_move(event);
        return;
    }
    // Once the stylus leaves a tap's wobble it scrolls: the pressed item,
    // if any, gets a cancelled release.
    if (m_pressed && !m_locked)
        end_press(nullptr);
    if (m_locked) {
        if (m_pressed && m_pressed->captured_child())
            m_pressed->pointer_move(event);
        return;
    }
    drag(delta.y);
}

}  // namespace parlex

/*
 * Keeps the caption string beside a TextFlow of runs, and every change to either goes through
 * text_changed, which lays the flow out again and then asks the parent to measure anew when the
 * widget sizes itself by its text, or only redraws otherwise. Horizontal layout places the "#left"
 * and "#right" decoration children first, because the lines wrap beside them, and lays the flow
 * out again only when the width or the decorations changed. Vertical scroll lives in m_scroll,
 * kept between zero and the text height less scroll_room. A stylus drag, a coasting fling in tick,
 * or set_scroll moves it, while unwrapped text may also shift sideways by m_offset_x.
 */
#include "skin/widgets/TextWidget.h"

#include <algorithm>
#include <cmath>

#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"
#include "skin/tree/WellKnownChild.h"

namespace parlex {

void TextWidget::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_text = TextProperties::load(properties, element);
    // grow_min implies grow: the natural width becomes a minimum, so it must also count toward the
    // preferred width.
    m_grow_min = properties.get_integer(element, property::grow_min, 0) != 0;
    if (m_grow_min)
        m_text.grow = true;
    m_left = take_well_known_child(*this, u"#left");
    m_right = take_well_known_child(*this, u"#right");
    m_caption.clear();
    m_flow.clear();
    // The flow is rebuilt directly, not through set_text, which would return early when the new
    // caption equals the one left from an earlier load.
    m_flow.append(m_text.caption, m_text.font, m_text.colour, 0, m_text.wrap);
    m_caption = m_text.caption;
    m_scroll = 0;
    m_offset_x = 0;
    layout();
}

TextFrame TextWidget::frame() const {
    return TextFrame{size().width,     size().height,  m_text.horizontal_alignment, m_text.vertical_alignment,
                     m_text.wrap, m_decorations, m_caret_following};
}

void TextWidget::set_caret_following(bool on) {
    if (on == m_caret_following)
        return;
    m_caret_following = on;
    m_offset_x = 0;
    text_changed();
}

void TextWidget::follow_caret(TextCaret caret) {
    // Redraws only when the caret moved the sideways shift.
    int offset = m_flow.caret_offset(caret, frame(), m_offset_x);
    if (offset == m_offset_x)
        return;
    m_offset_x = offset;
    mark_redraw();
}

void TextWidget::layout() {
    m_flow.layout(frame());
    // Recorded so layout_horizontal can skip a new layout when neither the width nor the
    // decorations changed.
    m_laid_out_width = size().width;
}

void TextWidget::set_text_by_id(std::u16string_view id, std::u16string_view text) {
    // An empty id never matches; the base call still passes the id on.
    if (!id.empty() && id == this->id())
        set_text(text);
    Widget::set_text_by_id(id, text);
}

void TextWidget::set_text(std::u16string_view text) {
    // An unchanged caption costs neither a layout nor a redraw.
    if (text == m_caption)
        return;
    m_caption.assign(text);
    m_flow.clear();
    m_flow.append(text, m_text.font, m_text.colour, 0, m_text.wrap);
    text_changed();
}

void TextWidget::append_text(std::u16string_view text, std::shared_ptr<FontRep> font, std::optional<Colour> colour,
                             int value) {
    m_caption.append(text);
    m_flow.append(text, font ? font : m_text.font, colour.value_or(m_text.colour), value, m_text.wrap);
    text_changed();
}

void TextWidget::text_changed() {
    layout();
    if (m_text.grow)
        mark_measure_stale();
    else
        mark_redraw();
}

// ---- Measure and layout ----

void TextWidget::measure_horizontal(MeasurePair& pair) {
    Widget::measure_horizontal(pair);
    if (m_text.grow)
        pair.preferred = std::max(pair.preferred, m_flow.natural_width());
    if (m_grow_min)
        pair.minimum = std::max(pair.minimum, m_flow.natural_width());
}

void TextWidget::measure_vertical(MeasurePair& pair) {
    Widget::measure_vertical(pair);
    if (!m_text.grow)
        return;
    int height = m_flow.text_height();
    pair.preferred = std::max(pair.preferred, height);
    // A wrapped text may give up height for width, down to a line or so.
    int minimum = m_text.wrap && !m_grow_min ? std::min(height, 20) : height;
    pair.minimum = std::max(pair.minimum, minimum);
}

void TextWidget::layout_horizontal() {
    Widget::layout_horizontal();
    int width = size().width;
    int left = m_left ? m_left->cached_measure_horizontal().preferred : 0;
    int right = m_right ? m_right->cached_measure_horizontal().preferred : 0;
    // For example, width 100 with left 80 and right 40 gives (16000 + 120) / 240 = 67 for left and
    // 33 for right; the 64-bit products keep large widths from overflowing. At zero width the
    // decorations keep their preferred widths.
    if (left + right > width && width > 0) {
        // Both shrink in proportion, the left share rounded half up.
        left = static_cast<int>((2LL * width * left + (left + right)) / (2LL * (left + right)));
        right = width - left;
    }
    TextDecorations decorations;
    if (m_left) {
        m_left->set_horizontal(position().x, left);
        decorations.left = Size{left, m_left->cached_measure_vertical().preferred};
    }
    if (m_right) {
        m_right->set_horizontal(position().x + width - right, right);
        decorations.right = Size{right, m_right->cached_measure_vertical().preferred};
    }
    bool decorations_changed = decorations.left != m_decorations.left || decorations.right != m_decorations.right;
    m_decorations = decorations;
    // The decoration sizes are stored even when no new layout follows.
    if (width == m_laid_out_width && !decorations_changed)
        return;
    int height_before = m_flow.text_height();
    layout();
    // The height follows the width: a parent sizing this text asks again.
    if (m_text.grow && m_flow.text_height() != height_before)
        mark_measure_stale();
}

void TextWidget::layout_vertical() {
    Widget::layout_vertical();
    for (Widget* decoration : {m_left, m_right})
        if (decoration)
            decoration->set_vertical(position().y, decoration->cached_measure_vertical().preferred);
    // A new width may shorten the text, so the scroll is kept within the text again.
    m_scroll = std::clamp(m_scroll, 0.0, static_cast<double>(std::max(0, m_flow.text_height() - scroll_room())));
}

// ---- Drawing ----

void TextWidget::draw(Canvas& target, Point origin) {
    int scroll = static_cast<int>(std::lround(m_scroll));
    m_flow.draw(target, origin, frame(), scroll, m_offset_x);
    for (Widget* child : children()) {
        // Children hold positions in the parent's space; this maps them onto the drawing origin.
        Point at{origin.x + child->position().x - position().x, origin.y + child->position().y - position().y};
        if (child == m_left || child == m_right) {
            // Decorations scroll with the text and are left out once above the box.
            at.y -= scroll;
            // A decoration whose bottom edge reaches no lower than the box's top is skipped.
            if (at.y + child->size().height <= origin.y)
                continue;
        }
        draw_child(*child, target, at);
    }
}

// ---- Stylus scroll ----

void TextWidget::set_scroll(double scroll) {
    double clamped = std::clamp(scroll, 0.0, static_cast<double>(std::max(0, m_flow.text_height() - scroll_room())));
    if (clamped == m_scroll)
        return;
    m_scroll = clamped;
    mark_redraw();
}

void TextWidget::orientation_changed() {
    m_laid_out_width = -1;
    text_changed();
}

void TextWidget::tick(double elapsed_seconds) {
    Widget::tick(elapsed_seconds);
    if (m_coast_velocity == 0 || elapsed_seconds <= 0)
        return;
    // Constant deceleration, so a fling stops within a second or two.
    constexpr double deceleration = 2000;  // pixels per second per second
    // For example, at 1000 pixels per second and 0.1 seconds, the scroll moves 100 and the speed
    // drops to 800; reaching either end stops it at once.
    double bottom = std::max(0, m_flow.text_height() - scroll_room());
    double before = m_scroll;
    m_scroll = std::clamp(m_scroll + m_coast_velocity * elapsed_seconds, 0.0, bottom);
    double slowed = std::abs(m_coast_velocity) - deceleration * elapsed_seconds;
    m_coast_velocity = slowed <= 0 || m_scroll == 0 || m_scroll == bottom ? 0 : std::copysign(slowed, m_coast_velocity);
    if (m_scroll != before)
        mark_redraw();
}

bool TextWidget::animating() const { return m_coast_velocity != 0 || Widget::animating(); }

bool TextWidget::scrolls_horizontally() const {
    // Only unwrapped text, aligned left or centred and wider than the widget, shifts sideways.
    return !m_text.wrap &&
           (m_text.horizontal_alignment == align_left || m_text.horizontal_alignment == align_center) &&
           m_flow.natural_width() > size().width;
}

bool TextWidget::pointer_button(const PointerEvent& event) {
    if (Widget::pointer_button(event))
        return true;
    // A release or cancel reports handled only if this widget held a press.
    if (!event.pressed || event.cancelled) {
        bool was_down = m_drag.down();
        // A lifted stylus lets the text coast on at the drag's speed; a
        // cancelled one stops it where it is.
        if (was_down && m_drag.dragging() && !event.cancelled)
            m_coast_velocity = m_drag.velocity().y;
        m_drag.release();
        return was_down;
    }
    // Any new press stops a coast first.
    m_coast_velocity = 0;
    // Only text that does not fit takes the stylus, so a plain label never
    // keeps a press from what lies under it.
    if (!scrolls_vertically() && !scrolls_horizontally())
        return false;
    m_drag.press(Point{event.x, event.y}, event.time);
    return true;
}

void TextWidget::pointer_move(const PointerEvent& event) {
    if (captured_child()) {
        Widget::pointer_move(event);
        return;
    }
    Point delta;
    if (!m_drag.move(Point{event.x, event.y}, event.time, delta))
        return;
    double before = m_scroll;
    int offset_before = m_offset_x;
    double bottom = std::max(0, m_flow.text_height() - scroll_room());
    // Moving the stylus down (positive delta.y) scrolls toward the top of the text.
    m_scroll = std::clamp(m_scroll - delta.y, 0.0, bottom);
    if (scrolls_horizontally())
        m_offset_x = std::clamp(m_offset_x + delta.x, -(m_flow.natural_width() - size().width), 0);
    if (m_scroll != before || m_offset_x != offset_before)
        mark_redraw();
}

}  // namespace parlex

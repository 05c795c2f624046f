/*
 * Draws a caption with a single text call. The caption's drawn extent is cached in m_extent, where
 * -1 marks it stale; load and set_text reset it. When grow is set, the extent raises the measured
 * sizes.
 */
#include "skin/widgets/OldTextWidget.h"

#include <algorithm>

#include "graphics/TextLayout.h"

namespace parlex {

void OldTextWidget::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_text = TextProperties::load(properties, element);
    m_extent = Size{-1, -1};
}

void OldTextWidget::set_text_by_id(std::u16string_view id, std::u16string_view text) {
    // An empty id never matches, even when the widget's own id is empty. The call goes on to
    // Widget either way.
    if (!id.empty() && id == this->id())
        set_text(text);
    Widget::set_text_by_id(id, text);
}

void OldTextWidget::set_text(std::u16string_view text) {
    // An unchanged caption leaves the cache and the layout alone.
    if (text == m_text.caption)
        return;
    m_text.caption.assign(text);
    m_extent = Size{-1, -1};
    if (m_text.grow)
        mark_measure_stale();
    else
        mark_redraw();
}

namespace {

unsigned wrap_flag(bool wrap) { return wrap ? text_word_break : text_single_line; }

}  // namespace

Size OldTextWidget::drawn_extent() {
    if (m_extent.width < 0) {
        // Unwrapped, the caption's own extent; wrapped, its extent in the present width.
        int width = m_text.wrap && size().width > 0 ? size().width : 0x7FFF;
        Rect bounds = layout_text(*m_text.font, m_text.caption, Size{width, 0x7FFF},
                                  text_calculate_rect | text_no_prefix | wrap_flag(m_text.wrap))
                          .bounds;
        // The extent reaches to the right and bottom edges of the bounds, so any offset of the
        // layout from zero is counted too.
        m_extent = Size{bounds.right(), bounds.bottom()};
    }
    return m_extent;
}

void OldTextWidget::measure_horizontal(MeasurePair& pair) {
    Widget::measure_horizontal(pair);
    // Only the preferred width grows; the minimum is left as the base measured it.
    if (m_text.grow)
        pair.preferred = std::max(pair.preferred, drawn_extent().width);
}

void OldTextWidget::measure_vertical(MeasurePair& pair) {
    Widget::measure_vertical(pair);
    if (!m_text.grow)
        return;
    int height = drawn_extent().height;
    pair.preferred = std::max(pair.preferred, height);
    pair.minimum = std::max(pair.minimum, height);
}

void OldTextWidget::draw(Canvas& target, Point origin) {
    // The text drawing knows no justified lines: those are drawn from the left.
    int horizontal = m_text.horizontal_alignment <= 2 ? m_text.horizontal_alignment : 0;
    unsigned flags = wrap_flag(m_text.wrap) | (m_text.ellipsis ? text_end_ellipsis : 0u);
    draw_text(*m_text.font, target, m_text.colour, m_text.caption,
              {origin, size(), horizontal, m_text.vertical_alignment, flags});
    // Children are drawn after the text, so they appear on top of it.
    Widget::draw(target, origin);
}

}  // namespace parlex

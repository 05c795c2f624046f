/*
 * Keeps the conversation screen's scroll bar in step with its message list. attach records the
 * widgets and the skin's top margins, and attach_composer records the bottom margins. The screen
 * then calls follow_composer before each layout and update once a frame. update moves the list and
 * the track down by the panel's height when that height changes, and sizes the thumb from the part
 * of the list in view. It also carries out a scroll place asked for through pointer_button or
 * pointer_move, kept in m_request as a fraction of the track, with -1 meaning none waits.
 */
#include "screens/ChatScrollBar.h"

#include <algorithm>

#include "messaging/model/Chat.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace parlex {

namespace {

// Rounds half up, as the scroll bar's positions are.
int round_half_up(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

void ChatScrollBar::attach(Widget& screen, VlistWidget& list, Widget& panel, Widget& scroll, ButtonWidget& track,
                           Widget& thumb) {
    m_screen = &screen;
    m_list = &list;
    m_panel = &panel;
    m_scroll = &scroll;
    m_track = &track;
    m_thumb = &thumb;
    m_list_border = list.border_min();
    m_track_border = track.border_min();
    // -1 matches no real height, so the first update after a binding applies the panel's offset
    // and lays out again.
    m_panel_height = -1;
    // Each binding drops any composer from an earlier one, so attach_composer has to come after
    // attach.
    m_composer = nullptr;
}

void ChatScrollBar::attach_composer(Widget& composer) {
    m_composer = &composer;
    // These are taken once, because follow_composer adds the growth to them; reading the current
    // maxima again would add it twice.
    m_list_border_max = m_list->border_max();
    m_scroll_border_max = m_scroll->border_max();
}

void ChatScrollBar::follow_composer() {
    if (!m_composer)
        return;
    // A hidden composer (the find bar stands in its place) takes no more
    // than its own line.
    int grown = m_composer->visible()
                    ? std::max(0, m_composer->cached_measure_vertical().preferred - m_composer->design_size().y)
                    : 0;
    // Only the bottom margin changes, keeping any panel offset update set on the top. For example,
    // a composer designed 40 high that asks for 64 adds 24 to the bottom margin.
    m_list->set_borders(m_list->border_min(), Point{m_list_border_max.x, m_list_border_max.y + grown});
    m_scroll->set_borders(m_scroll->border_min(), Point{m_scroll_border_max.x, m_scroll_border_max.y + grown});
}

void ChatScrollBar::update(const Chat* chat) {
    int panel = m_panel->size().height;
    // Borders and layout are redone only when the panel's height changes, not on every frame.
    if (panel != m_panel_height) {
        m_panel_height = panel;
        // The top is the skin's margin plus the panel's height: a margin of 10 and a panel 30 high
        // put the list's top margin at 40.
        m_list->set_borders(Point{m_list_border.x, m_list_border.y + panel}, m_list->border_max());
        m_track->set_borders(Point{m_track_border.x, m_track_border.y + panel}, m_track->border_max());
        m_screen->layout_vertical();
        m_scroll->layout_vertical();
    }
    VlistWidget::VisibleRange range = m_list->visible_range();
    // The range's top and bottom are fractions of the whole list, so a value of 1 or more means
    // everything fits and the bar is hidden.
    double shown = range.bottom - range.top;
    m_scroll->set_visible(shown < 1);
    if (shown < 1) {
        int track = m_track->size().height;
        // A track 200 high with a range of 0.25 to 0.5 gives y1 = 50 and y2 = 100, so the thumb is
        // 50 high and starts 50 below the track's top.
        int y1 = round_half_up(range.top * track);
        int y2 = round_half_up(range.bottom * track);
        Point border = m_thumb->border_min();
        Point size = m_thumb->design_size();
        // The track's top is recomputed from the same margin and panel height that update set
        // above, so the thumb lines up within this frame.
        int top = m_track_border.y + panel + y1;
        // Layout and redraw happen only when the thumb really moved or changed height.
        if (border.y != top || size.y != y2 - y1) {
            m_thumb->set_borders(Point{border.x, top}, m_thumb->border_max());
            m_thumb->set_design_size(Point{size.x, y2 - y1});
            m_thumb->mark_measure_stale();
            m_scroll->layout_vertical();
            m_scroll->mark_redraw();
        }
    }
    // While no chat is shown the request stays, for a later frame that has one.
    if (m_request >= 0 && chat) {
        int count = static_cast<int>(chat->messages.size());
        // The place asked for becomes the middle of the view. With 100 messages, half the list
        // shown and a request of 0.6, max(0, 0.6 - 0.25) = 0.35 gives message 35. A request near
        // the top is clamped at 0.
        int target = round_half_up(count * std::max(0.0, m_request - shown / 2));
        m_list->scroll_to(target);
        m_request = -1.0;
    }
}

void ChatScrollBar::request_at(int pointer_y) {
    int height = m_track->size().height;
    // The value is the pointer's fraction of the track from its top, and a track of no height asks
    // for the top. Dragging above the track gives a negative value, which update reads as no
    // request.
    m_request = height < 1 ? 0.0 : static_cast<double>(pointer_y - m_track->position().y) / height;
}

void ChatScrollBar::pointer_button(const PointerEvent& event) {
    // Only a press on the visible track starts a drag; m_track is null until attach.
    if (event.pressed && m_track && m_track->effectively_visible() && m_track->hit_test(Point{event.x, event.y})) {
        m_pressed = true;
        request_at(event.y);
    } else if (!event.pressed) {
        // Any release ends the drag, wherever the pointer is.
        m_pressed = false;
    }
}

void ChatScrollBar::pointer_move(const PointerEvent& event) {
    if (m_pressed)
        request_at(event.y);
}

}  // namespace parlex

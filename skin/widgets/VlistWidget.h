#pragma once

#include <vector>

#include "graphics/DrawText.h"
#include "skin/widgets/ClipWidget.h"
#include "skin/widgets/DragTracker.h"
#include "skin/widgets/ListAdapter.h"
#include "skin/widgets/ListItem.h"

namespace parlex {

// "vlist": a scrolling column of items made on demand by an adapter. Only
// the items in view (and a pressed one) exist as widgets, so a list of
// thousands costs a screenful. The content follows the stylus, coasts
// after a fling, brakes, and springs back inside its borders. It draws as
// a clip does, so rows half out of view stay inside the list.
class VlistWidget : public ClipWidget {
public:
    explicit VlistWidget(Widget* parent) : ClipWidget(parent) {}

    void load(const Properties& properties, SkinElement element) override;
    void tick(double elapsed_seconds) override;
    // Coasting, or springing back over an end.
    bool animating() const override;
    void layout_horizontal() override;
    void layout_vertical() override;
    void measure_vertical(MeasurePair& pair) override;
    void pointer_move(const PointerEvent& event) override;
    bool pointer_button(const PointerEvent& event) override;
    // Draws the rows, then the plain outline of the highlighted row when
    // its element has no "#vlist_focus" look of its own.
    void draw(Canvas& target, Point origin) override;
    // The run of opaque rows from the first, inside the list.
    Rect opaque_area() const override;
    // Up and Down move the highlight a row, PageUp and PageDown a list's
    // height, Home and End to the ends, and Enter runs the highlighted row
    // as a tap would. A key that moves nothing (Down on the last row) is
    // left to the form, which may move on to the next part of the screen.
    bool key_event(const KeyEvent& event) override;

    // The model changes a screen reports.
    void reset(int count);
    void item_inserted(int index);
    void item_removed(int index);
    void refresh_item(int index);
    // Starts the view at the index; ignored while an item is pressed.
    void scroll_to(int index);
    // Shows the last item resting at the bottom at once (a conversation
    // opens at its newest message), and keeps it there through layouts
    // until the list is scrolled another way.
    void scroll_to_end();
    // The same for a list whose last item is made (its end was in view)
    // and whose height changed: the rows made stay, only those that leave
    // or come in change, as when the composer below grows a line.
    void stay_at_end();
    // Called before a layout that stay_at_end() follows: the layouts until
    // then keep the last item resting at the bottom, so the rows at the
    // bottom stay (moving with the list's bottom edge, their pictures
    // kept) and those leaving at the top go.
    void hold_end();

    // The part of the content in view, as fractions of the whole from its
    // top: rows not made count as tall as the made ones are on average.
    struct VisibleRange {
        double top = 0;
        double bottom = 1;
    };
    VisibleRange visible_range() const;

    void set_adapter(ListAdapter* adapter) { m_adapter = adapter; }
    ListAdapter* adapter() const { return m_adapter; }
    int count() const { return m_count; }
    int selected() const { return m_selected; }
    void set_selected(int index);

    // The highlight marks the row keys act on. A tap moves it to the
    // tapped row but hides it until the next key, as desktop toolkits hide
    // focus rings from the mouse; -1 when no row has it.
    int highlighted() const { return m_highlight; }
    bool highlight_shown() const { return m_highlight_shown && m_highlight >= 0; }
    // Puts the highlight on the row, shown, and scrolls it into view.
    void set_highlight(int index);
    void hide_highlight();
    // Scrolls the least that shows the whole row (at the top when it is
    // taller than the list).
    void keep_in_view(int index);

    // The created items in index order, and the index of the first.
    const std::vector<ListItem*>& items() const { return m_items; }
    int first_index() const { return m_first; }
    ListItem* pressed_item() const { return m_pressed; }
    double offset() const { return m_offset; }
    double velocity() const { return m_velocity; }
    bool locked() const { return m_locked; }
    int scroll_border_min() const { return m_scroll_border_min; }
    int scroll_border_max() const { return m_scroll_border_max; }

private:
    int content_height() const;
    // How far the content stands past its top or bottom rest (0 when not,
    // or when the created window does not reach that end).
    double top_overshoot() const;
    double bottom_overshoot() const;
    double bottom_rest() const;
    void drop_items();
    void destroy_item(std::size_t position);
    ListItem* create_item(int index);
    // Creates the items that came into view and destroys those that left
    // it, then places them from the offset down.
    void fill_window();
    void place_items();
    void update_item_states();
    // The highlight's next row for a navigation key; -1 for other keys.
    int highlight_target(KeyCode key) const;
    // How many whole rows the list shows, at least one.
    int rows_in_view() const;
    ListItem* item_at(int index) const;
    // Whether the child is a row (made or spare) rather than a decoration.
    bool is_row(const Widget& child) const;
    // An item that left the view is kept hidden as the spare the next new
    // row may be made from; the spare it replaces goes.
    void retire_item(std::size_t position);
    void drop_spare();
    void end_press(const PointerEvent* release);
    void drag(int dy);
    void rest_at_end();
    void rest_at_bottom(int index);

    ListAdapter* m_adapter = nullptr;
    int m_count = 0;
    std::vector<ListItem*> m_items;  // created items, in index order; owned as children
    int m_first = 0;                 // index of the first created item
    int m_selected = -1;
    int m_highlight = -1;            // the row keys act on
    bool m_highlight_shown = false;  // drawn: a key moved it since the last tap
    int m_outlined = -1;             // the highlighted row as last drawn
    int m_outline_width = 1;         // in pixels, doubled on dense screens
    ListItem* m_pressed = nullptr;
    ListItem* m_spare = nullptr;     // a hidden child, or null
    // The picture memory of the last row retired, for the next row made:
    // a row scrolling in takes it rather than a new one.
    RenderSurface m_spare_picture;
    double m_offset = 0;             // top of the first created item below the list's top
    double m_velocity = 0;           // pixels per second; positive moves the content down
    int m_scroll_border_min = 0;
    int m_scroll_border_max = 0;
    bool m_locked = false;
    bool m_grow = false;
    bool m_pinned_to_end = false;    // scroll_to_end holds until the next scroll
    bool m_end_held = false;         // hold_end until stay_at_end
    DragTracker m_tracker;
};

}  // namespace parlex

#pragma once

#include <vector>

#include "runtime/NativeTextEdit.h"
#include "runtime/Rgba.h"
#include "skin/widgets/TextWidget.h"

namespace parlex {

class FormHost;

// A text the user types into: a blinking caret placed by the stylus and
// moved by the arrow keys, typed characters inserted at it. At most one
// edit is active; the application window holds it and raises the input
// panel for it. An edit reaches that window through the form it lies on;
// one on no form, or on a stack without a window, never becomes active.
// An edit with the native flag is typed into through the platform's own
// text box laid over it, and takes that box's text and caret after every
// change; the box draws through the edit. A wrapped edit given a number of
// lines ("max_lines") grows a line at a time as its text wraps, up to that
// many lines, and scrolls inside from then on.
class EditWidget : public TextWidget, public NativeTextEdit {
public:
    explicit EditWidget(Widget* parent) : TextWidget(parent) {}
    // Stops being the window's active edit: the window never keeps a dead one.
    ~EditWidget() override;

    void load(const Properties& properties, SkinElement element) override;
    bool key_event(const KeyEvent& event) override;
    bool key_char(std::u16string_view text) override;
    bool pointer_button(const PointerEvent& event) override;
    void tick(double elapsed_seconds) override;
    // The caret of an active edit blinks.
    bool animating() const override;
    void on_visibility_changed(bool flag) override;
    void draw(Canvas& target, Point origin) override;
    void measure_vertical(MeasurePair& pair) override;
    void layout_horizontal() override;
    void layout_vertical() override;
    // Past its lines a grown edit scrolls through the band of whole lines.
    int scroll_room() const override;

    // Makes this edit the active one and hands it to the window.
    void activate();
    // Ends typing into this edit when it is the active one: the input
    // panel closes and the display returns to direct mode.
    void deactivate();
    bool active() const;

    // Replaces the text; the caret goes to its end.
    void set_text(std::u16string_view text);
    const std::u16string& text() const { return caption(); }
    // Caret position in the text, in UTF-16 code units.
    int caret() const { return m_caret; }
    void set_caret(int index);
    // The widget's own caret; the platform's box shows its own instead.
    bool caret_shown() const { return active() && !m_read_only && !m_native && !m_caret_hidden; }
    double blink_phase() const { return m_blink_phase; }

    bool read_only() const { return m_read_only; }
    void set_read_only(bool on) { m_read_only = on; }
    bool native() const { return m_native; }
    void set_native(bool on) { m_native = on; }
    Rgba background_colour() const { return m_background; }
    // The most lines the edit grows to; 1 keeps it at its design height.
    int max_lines() const { return m_max_lines; }
    // The lines of text the edit is tall enough for now.
    int shown_lines() const;

    // Where the caret stands on screen: its line and its left edge from
    // the left of the widget, before any sideways shift.
    using Spot = TextSpot;
    Spot caret_spot() const;

    // NativeTextEdit
    platform::Rect native_rect() const override;
    bool native_multi_line() const override;
    std::u16string native_text() const override { return caption(); }
    void native_text_changed(const std::u16string& text) override;
    void native_caret_changed(std::size_t caret, std::size_t anchor) override;
    void native_paint(platform::Surface& target, platform::Rect rect,
                      const platform::TextBoxContent& content) override;
    std::size_t native_step(std::size_t caret, platform::CaretStep step) const override;
    std::uint16_t native_text_colour() const override;
    std::uint16_t native_background_colour() const override;
    int native_font_height() const override;

private:
    // The window of the stack this edit's form is on, or null.
    FormHost* host_of_form() const;
    // Lets go of the window's typing, which goes to this edit.
    void give_up_typing();
    // Where the caret stands among the tokens after each code unit of the text.
    using Mark = TextMark;
    std::vector<Mark> marks() const;
    Spot spot_of(const Mark& mark) const;
    // The text index of a place among the tokens.
    int index_of(int token, int offset) const;
    // The caret index a press at x within line `line` gives.
    int index_at(int line, int x) const;
    // The index one cluster before (step -1) or after (step 1) an index.
    int neighbour_cluster(int from, int step) const;
    // The index one cluster to the left (step -1) or right (step 1) as shown.
    int visual_neighbour(int from, int step) const;
    // The direction of the paragraph the index is in.
    TextDirection paragraph_direction_at(int index) const;
    // How far the text's first shown line stands below the edit's top.
    int vertical_shift() const;
    // More lines than a grown edit shows: it scrolls by whole lines.
    bool runs_past_lines() const;
    // The height of the lines a grown edit shows.
    int line_band_height() const;
    // The text, cut to whole lines when it runs past them.
    void draw_lines(Canvas& target, Point origin);
    // The caret moved or the text changed: keep the caret in view, and
    // grow or shrink with the text's lines.
    void caret_moved();
    // Scrolls a wrapped text so that the caret's line is inside the box.
    void keep_caret_in_view();
    // The height the edit adds to its design height for its shown lines.
    int growth() const;
    // Asks the parent to lay the edit out again when its growth changed.
    void follow_line_count();
    // Fills the selection's clusters, line by line, in the highlight colour.
    void draw_selection(Canvas& target, Point origin, int from, int to) const;
    void draw_caret_at(Canvas& target, Point origin, int index) const;
    void reset_blink();
    void insert(std::u16string_view text);
    bool moves_by_keys() const;

    FormHost* m_host = nullptr;  // the window this edit was last made active in
    int m_caret = 0;
    double m_blink_phase = 1.0;  // seconds into the blink; 1.0 while inactive
    bool m_caret_hidden = false;
    bool m_read_only = false;
    bool m_native = false;
    int m_max_lines = 1;
    int m_growth = 0;  // what growth() was when the edit was last measured
    Rgba m_background{0, 0, 0, 255};
    TextProperties m_style;  // the font, colour and layout settings the text was loaded with
};

}  // namespace parlex

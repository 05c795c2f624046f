#pragma once

#include <optional>

#include "skin/file/TextProperties.h"
#include "skin/text/TextFlow.h"
#include "skin/tree/Widget.h"
#include "skin/widgets/DragTracker.h"

namespace parlex {

// A text laid out by the widget itself: mixed fonts and colours by
// appended runs, word wrap beside the "#left" and "#right" decorations,
// justified lines, a shortened right-aligned line, and a stylus scroll of
// text that does not fit.
class TextWidget : public Widget {
public:
    explicit TextWidget(Widget* parent) : Widget(parent) {}

    void load(const Properties& properties, SkinElement element) override;
    void set_text_by_id(std::u16string_view id, std::u16string_view text) override;
    void draw(Canvas& target, Point origin) override;
    void layout_horizontal() override;
    void layout_vertical() override;
    void measure_horizontal(MeasurePair& pair) override;
    void measure_vertical(MeasurePair& pair) override;
    bool pointer_button(const PointerEvent& event) override;
    void pointer_move(const PointerEvent& event) override;
    // Carries a flung text on, slowing down, after the stylus was lifted.
    void tick(double elapsed_seconds) override;
    // A fling still coasting.
    bool animating() const override;

    // The screen turned: the lines are made again even at an unchanged width,
    // as the fonts may measure differently now.
    void orientation_changed();

    // Replaces the caption and every run by the text in the widget's font and colour.
    void set_text(std::u16string_view text);
    // Adds a run in its own font and colour (the widget's where omitted).
    void append_text(std::u16string_view text, std::shared_ptr<FontRep> font = nullptr,
                     std::optional<Colour> colour = std::nullopt, int value = 0);
    // Edits keep every token on one line and show the part around the caret.
    void set_caret_following(bool on);
    void follow_caret(TextCaret caret);
    // Lays the tokens out again for the present width and decorations.
    void layout();

    Colour colour() const { return m_text.colour; }
    const std::u16string& caption() const { return m_caption; }
    const TextFlow& flow() const { return m_flow; }
    // The frame the text is laid out and drawn in.
    TextFrame frame() const;
    double scroll() const { return m_scroll; }
    // Scrolls to the position, kept within the text.
    void set_scroll(double scroll);
    bool coasting() const { return m_coast_velocity != 0; }
    int offset_x() const { return m_offset_x; }
    // The height the text scrolls through: the widget's own by default.
    virtual int scroll_room() const { return size().height; }
    Widget* left_decoration() const { return m_left; }
    Widget* right_decoration() const { return m_right; }

private:
    bool scrolls_vertically() const { return m_flow.text_height() > scroll_room(); }
    bool scrolls_horizontally() const;
    // Size changes reach the parent only when the widget sizes itself by its text.
    void text_changed();

    TextProperties m_text;
    bool m_grow_min = false;
    std::u16string m_caption;
    TextFlow m_flow;
    Widget* m_left = nullptr;   // top-left decoration child, not owned separately
    Widget* m_right = nullptr;  // top-right decoration child
    TextDecorations m_decorations;
    int m_laid_out_width = -1;  // the width the lines were made for
    double m_scroll = 0;        // vertical scroll, 0 at the top of the text
    int m_offset_x = 0;         // sideways shift of an unwrapped line
    bool m_caret_following = false;
    DragTracker m_drag;
    double m_coast_velocity = 0;  // pixels per second of scroll after a fling
};

}  // namespace parlex

#pragma once

#include "skin/file/TextProperties.h"
#include "skin/tree/Widget.h"

namespace parlex {

// A caption handed whole to the text drawing, for labels that need no runs,
// decorations or scrolling.
class OldTextWidget : public Widget {
public:
    explicit OldTextWidget(Widget* parent) : Widget(parent) {}

    void load(const Properties& properties, SkinElement element) override;
    void set_text_by_id(std::u16string_view id, std::u16string_view text) override;
    void draw(Canvas& target, Point origin) override;
    void measure_horizontal(MeasurePair& pair) override;
    void measure_vertical(MeasurePair& pair) override;

    void set_text(std::u16string_view text);
    const std::u16string& caption() const { return m_text.caption; }
    Colour colour() const { return m_text.colour; }

private:
    // The caption's extent as drawn, measured once per caption.
    Size drawn_extent();

    TextProperties m_text;
    Size m_extent{-1, -1};
};

}  // namespace parlex

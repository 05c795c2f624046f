#pragma once

#include "platform/TextPainter.h"

namespace parlex {

class NativeTextEdit;

// The painter the window hands its platform text box: the box's text is
// the active edit's, so the edit lays it out and draws it, with its font,
// colours, lines and scrolling, through the program's one text renderer.
// Without an active edit the box shows its background colour only.
class NativeEditPainter final : public platform::TextPainter {
public:
    // `edit` is the window's pointer to its active edit, read at each call.
    explicit NativeEditPainter(NativeTextEdit* const& edit) : m_edit(edit) {}

    void paint(platform::Surface& target, platform::Rect rect, const platform::TextBoxContent& content) override;
    std::size_t step(std::u16string_view text, std::size_t caret, platform::CaretStep step) override;

private:
    NativeTextEdit* const& m_edit;
};

}  // namespace parlex

#include "runtime/NativeEditPainter.h"

#include "runtime/NativeTextEdit.h"

namespace parlex {

void NativeEditPainter::paint(platform::Surface& target, platform::Rect rect, const platform::TextBoxContent& content) {
    if (m_edit)
        m_edit->native_paint(target, rect, content);
}

std::size_t NativeEditPainter::step(std::u16string_view text, std::size_t caret, platform::CaretStep step) {
    // The box tells its edit of every change before it moves on, so the
    // texts agree; a box out of step keeps its caret where it is.
    if (!m_edit || m_edit->native_text() != text)
        return caret;
    return m_edit->native_step(caret, step);
}

}  // namespace parlex

#pragma once

#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "runtime/NativeTextEdit.h"

namespace parlex::testing {

// An edit that draws the box as a stand-in for text: a dark cell per code
// unit on its background, and a record of what it was asked to draw.
class FakeTextEdit final : public NativeTextEdit {
public:
    std::u16string text = u"Hi";
    std::vector<std::u16string> changes;
    std::vector<std::size_t> carets;
    platform::Rect painted{};
    platform::TextBoxContent content;
    std::u16string painted_text;

    platform::Rect native_rect() const override { return {10, 600, 300, 40}; }
    bool native_multi_line() const override { return true; }
    std::u16string native_text() const override { return text; }
    void native_text_changed(const std::u16string& now) override {
        text = now;
        changes.push_back(now);
    }
    void native_caret_changed(std::size_t caret, std::size_t) override { carets.push_back(caret); }
    void native_paint(platform::Surface& target, platform::Rect rect,
                      const platform::TextBoxContent& shown) override {
        painted = rect;
        content = shown;
        painted_text = std::u16string(shown.text);
        target.fill(rect, native_background_colour());
        for (std::size_t i = 0; i < shown.text.size(); ++i)
            target.fill(platform::Rect{rect.x + 4 + 6 * static_cast<int>(i), rect.y + 4, 4, 8}, native_text_colour());
    }
    // Whole code points, as a stand-in for the widget's clusters.
    std::size_t native_step(std::size_t caret, platform::CaretStep step) const override {
        bool back = step == platform::CaretStep::left || step == platform::CaretStep::back;
        if (back) {
            for (std::size_t i = 0; i < caret;) {
                std::size_t units = platform::code_point_at(text, i).units;
                if (i + units >= caret)
                    return i;
                i += units;
            }
            return 0;
        }
        return caret < text.size() ? caret + platform::code_point_at(text, caret).units : caret;
    }
    std::uint16_t native_text_colour() const override { return 0; }
    std::uint16_t native_background_colour() const override { return 0xFFFF; }
    int native_font_height() const override { return 16; }
};

}  // namespace parlex::testing

#pragma once

#include <string>
#include <string_view>

#include "skin/file/SkinElement.h"
#include "skin/widgets/ButtonListener.h"
#include "skin/widgets/RulerListener.h"

namespace parlex {

class Properties;
class Widget;

// A column of letters sampled evenly from an alphabet, as many as fit in
// the container's "ruler_table". The buttons over it ("ruler_button", and
// "ruler_button2" where the skin has one) report the letter under the stylus.
class AlphabetRuler : public ButtonListener {
public:
    explicit AlphabetRuler(RulerListener* listener = nullptr) : m_listener(listener) {}
    ~AlphabetRuler() override;
    AlphabetRuler(const AlphabetRuler&) = delete;
    AlphabetRuler& operator=(const AlphabetRuler&) = delete;

    // Finds the parts in the container (throws vessik::NodeNotFound for a
    // missing button or table) and learns an item's height from one item
    // made from the element.
    void attach(Widget& container, const Properties& properties, std::u16string_view item_element,
                std::u16string_view letters);
    void set_letters(std::u16string_view letters);
    // Keeps exactly as many items as fit, each showing its sampled letter,
    // and lays the table out again.
    void relayout();

    // The letters shown now, top to bottom.
    std::u16string shown_letters() const;
    int item_height() const { return m_item_height; }

    void pressed_changed(ButtonWidget& button, Point point, bool cancelled) override;
    Point dragged(ButtonWidget& button, Point point, Point delta) override;

private:
    // The letter of the item under the stylus's height; 0 for none.
    char16_t letter_at(int y) const;
    void detach();

    RulerListener* m_listener;
    Widget* m_table = nullptr;
    ButtonWidget* m_buttons[2] = {nullptr, nullptr};
    const Properties* m_properties = nullptr;
    SkinElement m_element;
    std::u16string m_letters;
    std::u16string m_shown;  // one letter per item
    int m_item_height = 0;
};

}  // namespace parlex

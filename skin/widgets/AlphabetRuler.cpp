/*
 * Reduces an alphabet to the letters that fit in a table, and turns presses and drags on one or
 * two overlay buttons into letter reports. attach finds the parts, listens to the buttons and
 * measures one sample item. relayout sizes the table's children to what fits and writes the
 * sampled letters. letter_at maps a stylus height to a letter, reported with true on a drag and
 * false on a release.
 */
#include "skin/widgets/AlphabetRuler.h"

#include <cstdint>

#include "skin/file/Properties.h"
#include "skin/tree/RequiredChild.h"
#include "skin/tree/Widget.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/TextWidget.h"

namespace parlex {

namespace {

// TextWidget items take the letter directly; any other item gets it in its child with id "#text".
void show_letter(Widget& item, char16_t letter) {
    std::u16string text(1, letter);
    if (auto* text_widget = dynamic_cast<TextWidget*>(&item))
        text_widget->set_text(text);
    else
        item.set_text_by_id(u"#text", text);
}

}  // namespace

AlphabetRuler::~AlphabetRuler() { detach(); }

void AlphabetRuler::detach() {
    // A button is unhooked only while it still points at this ruler, so a listener installed since
    // is left alone. Both slots are cleared either way.
    for (ButtonWidget*& button : m_buttons) {
        if (button && button->button_listener() == this)
            button->set_button_listener(nullptr);
        button = nullptr;
    }
}

void AlphabetRuler::attach(Widget& container, const Properties& properties, std::u16string_view item_element,
                           std::u16string_view letters) {
    detach();
    m_buttons[0] = &required_child<ButtonWidget>(container, u"ruler_button");
    m_buttons[1] = dynamic_cast<ButtonWidget*>(container.find_child(u"ruler_button2"));
    m_table = &container.find_required_child(u"ruler_table");
    for (ButtonWidget* each : m_buttons)
        if (each)
            each->set_button_listener(this);
    m_properties = &properties;
    m_element = properties.find_element(item_element);
    m_item_height = 0;
    if (m_element) {
        // One item, made and measured, then dropped again.
        Widget sample(nullptr);
        sample.load(properties, m_element);
        Widget& item = sample.create_child(properties, m_element);
        // The item's height includes both borders; for example, preferred 20 with borders 2 and 3
        // gives 25.
        m_item_height = item.cached_measure_vertical().preferred + item.border_min().y + item.border_max().y;
    }
    set_letters(letters);
}

void AlphabetRuler::set_letters(std::u16string_view letters) {
    m_letters = letters;
    relayout();
}

void AlphabetRuler::relayout() {
    if (!m_table)
        return;
    int count = static_cast<int>(m_letters.size());
    int room = m_table->size().height - m_table->border_min().y - m_table->border_max().y;
    // Example: 26 letters, room 130 and item height 25 give min(26, 5) = 5. A zero item height
    // gives 0, and so does negative room.
    int fit = m_item_height > 0 ? std::min(count, std::max(0, room) / m_item_height) : 0;
    if (!m_element)
        fit = 0;
    // Extra items go from the end, missing ones are made from the element.
    while (static_cast<int>(m_table->children().size()) > fit)
        delete m_table->children().back();
    while (static_cast<int>(m_table->children().size()) < fit)
        m_table->create_child(*m_properties, m_element);
    m_shown.clear();
    for (int i = 0; i < fit; ++i) {
        // The product is widened to 64 bits before dividing. With 26 letters and 5 items the
        // indices are 0, 5, 10, 15, 20.
        auto letter = m_letters[static_cast<std::size_t>(static_cast<std::int64_t>(i) * count / fit)];
        m_shown.push_back(letter);
        show_letter(*m_table->children()[static_cast<std::size_t>(i)], letter);
    }
    // The table's children changed, so its cached measure is dropped before it is placed again.
    // Horizontal goes first, as set_vertical expects.
    m_table->mark_measure_stale();
    m_table->set_horizontal(m_table->position().x, m_table->size().width);
    m_table->set_vertical(m_table->position().y, m_table->size().height);
}

std::u16string AlphabetRuler::shown_letters() const { return m_shown; }

char16_t AlphabetRuler::letter_at(int y) const {
    if (!m_table || m_shown.empty())
        return 0;
    const auto& items = m_table->children();
    // The first item whose bottom lies below y wins. A y above the table gives the first letter;
    // one below every item falls through to the last.
    for (std::size_t i = 0; i < items.size() && i < m_shown.size(); ++i) {
        int top = items[i]->position().y;
        if (y < top + items[i]->size().height)
            return m_shown[i];
    }
    return m_shown.back();
}

void AlphabetRuler::pressed_changed(ButtonWidget& button, Point point, bool) {
    // A press is reported through dragged(), which the button calls on the
    // press too; here only the release.
    if (button.pressed())
        return;
    char16_t letter = letter_at(point.y);
    if (m_listener && letter)
        m_listener->letter_pressed(letter, false);
}

Point AlphabetRuler::dragged(ButtonWidget&, Point point, Point) {
    char16_t letter = letter_at(point.y);
    if (m_listener && letter)
        m_listener->letter_pressed(letter, true);
    // The ruler scrolls nothing, so it returns no correction.
    return Point{0, 0};
}

}  // namespace parlex

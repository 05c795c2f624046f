/*
 * Drives a button's look and its listener reports from three sources of press: the stylus, a bound
 * key, and a press set by code. Each handler records the state of pressed() before it updates its
 * own flag. press_changed then compares that state with the new one, reports the change and clicks
 * only on a proper release. choose_state shows one of the "#normal", "#pressed" and "#disabled"
 * children. A shared per-key table counts how many buttons bind each key.
 */
#include "skin/widgets/ButtonWidget.h"

#include <array>
#include <string>

#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"
#include "skin/tree/WellKnownChild.h"

namespace parlex {

namespace {

// An empty name, or one with any non-ASCII character, gives KeyCode::None, so the button binds no
// key.
KeyCode key_by_name(std::u16string_view name) {
    std::string narrow;
    for (char16_t c : name) {
        if (c > 0x7F)
            return KeyCode::None;  // key names are ASCII
        narrow.push_back(static_cast<char>(c));
    }
    return narrow.empty() ? KeyCode::None : key_code_by_name(narrow);
}

// How many buttons are bound to each key.
std::array<int, key_code_count>& bound_counts() {
    static std::array<int, key_code_count> counts{};
    return counts;
}

// Every key but None has a count.
bool counted(KeyCode key) {
    // Values outside the array are rejected as well, so the counts are never indexed out of range.
    auto index = static_cast<std::int32_t>(key);
    return index > 0 && index < key_code_count;
}

}  // namespace

// Binding to None takes this button out of its key's count before it is destroyed.
ButtonWidget::~ButtonWidget() { set_bound_key(KeyCode::None); }

bool ButtonWidget::any_bound_to(KeyCode key) {
    return counted(key) && bound_counts()[static_cast<std::size_t>(key)] > 0;
}

void ButtonWidget::set_bound_key(KeyCode key) {
    // The old key leaves its count before the new one joins, so rebinding to the same key leaves
    // the count unchanged.
    if (counted(m_key))
        --bound_counts()[static_cast<std::size_t>(m_key)];
    m_key = key;
    if (counted(m_key))
        ++bound_counts()[static_cast<std::size_t>(m_key)];
}

void ButtonWidget::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_normal = take_well_known_child(*this, u"#normal");
    m_pressed = take_well_known_child(*this, u"#pressed");
    m_disabled = take_well_known_child(*this, u"#disabled");
    set_bound_key(key_by_name(properties.get_string(element, property::bind_key, u"")));
    set_caption(properties.lookup_text(properties.get_string(element, property::text, u"")));
    choose_state();
}

void ButtonWidget::set_caption(std::u16string_view caption) {
    if (caption == m_caption)
        return;
    m_caption.assign(caption);
    set_text_by_id(u"#text", m_caption);
}

void ButtonWidget::choose_state() {
    // Disabled takes priority over pressed. A missing look falls back to "#normal"; for example, a
    // disabled button with no "#disabled" child shows its normal child.
    Widget* wanted = !effectively_enabled() ? m_disabled : pressed() ? m_pressed : m_normal;
    if (!wanted)
        wanted = m_normal;
    for (Widget* look : {m_normal, m_pressed, m_disabled})
        if (look)
            look->set_visible(look == wanted);
}

void ButtonWidget::on_enabled_changed(bool flag) {
    Widget::on_enabled_changed(flag);
    choose_state();
}

void ButtonWidget::set_code_pressed(bool pressed) {
    m_code_pressed = pressed;
    choose_state();
}

void ButtonWidget::press_changed(bool was_pressed, bool cancelled, Point point) {
    bool now = pressed();
    if (now != was_pressed) {
        if (m_button_listener)
            m_button_listener->pressed_changed(*this, point, !effectively_enabled() || cancelled);
        choose_state();
    }
    // A click needs a press ending now, an enabled button, no cancel, and a point still on the
    // button. A release off the button only reports pressed_changed.
    if (was_pressed && !now && effectively_enabled() && !cancelled && hit_test(point) && m_button_listener)
        m_button_listener->clicked(*this, point);
}

bool ButtonWidget::pointer_button(const PointerEvent& event) {
    bool was_pressed = pressed();
    Point point{event.x, event.y};
    // Events with nonzero flags still reach press_changed, but they leave the stylus flag and the
    // last point unchanged.
    if (event.flags == 0) {
        m_stylus_pressed = event.pressed != 0;
        m_last_point = point;
        // The press itself is reported as a drag with a zero delta.
        if (m_stylus_pressed && m_button_listener)
            m_button_listener->dragged(*this, point, Point{0, 0});
    }
    press_changed(was_pressed, event.cancelled != 0, point);
    return true;
}

void ButtonWidget::pointer_move(const PointerEvent& event) {
    if (!m_stylus_pressed)
        return;
    Point point{event.x, event.y};
    Point delta{point.x - m_last_point.x, point.y - m_last_point.y};
    Point correction = m_button_listener ? m_button_listener->dragged(*this, point, delta) : Point{0, 0};
    // The listener's correction is subtracted, so the next delta is measured from the point the
    // content now sits under.
    m_last_point = Point{point.x - correction.x, point.y - correction.y};
}

bool ButtonWidget::key_event(const KeyEvent& event) {
    if (m_key == KeyCode::None || event.key != m_key)
        return false;
    bool was_pressed = pressed();
    m_key_pressed = event.down != 0;
    // A key carries no point, so the button's centre is what the listener receives and what the
    // click's hit test checks.
    Point centre{position().x + size().width / 2, position().y + size().height / 2};
    press_changed(was_pressed, false, centre);
    return true;
}

}  // namespace parlex

#include "skin/forms/Form.h"

#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace parlex {

Form::~Form() { m_forms.forget(*this); }

void Form::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_outside_colour = properties.get_colour(element, property::outside_color, Rgba{});
}

EditWidget* Form::active_edit_here() const {
    FormHost* host = m_forms.host();
    auto* edit = host ? dynamic_cast<EditWidget*>(host->text_edit()) : nullptr;
    return edit && edit->root() == this ? edit : nullptr;
}

namespace {

// The first widget of the kind below `widget`, in tree order, that is shown
// and that `wanted` accepts; hidden subtrees are skipped.
template <typename Kind, typename Wanted>
Kind* first_shown(const Widget& widget, const Wanted& wanted) {
    for (Widget* child : widget.children()) {
        if (!child->effectively_visible())
            continue;
        if (auto* found = dynamic_cast<Kind*>(child); found && wanted(*found))
            return found;
        if (Kind* below = first_shown<Kind>(*child, wanted))
            return below;
    }
    return nullptr;
}

}  // namespace

bool Form::key_event(const KeyEvent& event) {
    // Typing comes first, so that the keys an edit uses (Backspace, Enter)
    // never press a button of the same key while the user writes.
    if (EditWidget* edit = active_edit_here(); edit && edit->key_event(event))
        return true;
    if (press_bound_button(event))
        return true;
    VlistWidget* list = key_list();
    return list && list->key_event(event);
}

VlistWidget* Form::key_list() const {
    return first_shown<VlistWidget>(*this, [](const VlistWidget& list) { return list.adapter() != nullptr; });
}

bool Form::press_bound_button(const KeyEvent& event) {
    if (!ButtonWidget::any_bound_to(event.key))
        return false;
    // A button that can be pressed now: shown and enabled.
    ButtonWidget* button = first_shown<ButtonWidget>(*this, [&event](const ButtonWidget& candidate) {
        return candidate.bound_key() == event.key && candidate.effectively_enabled();
    });
    return button && button->key_event(event);
}

bool Form::key_char(std::u16string_view text) {
    EditWidget* edit = active_edit_here();
    return edit && edit->key_char(text);
}

void Form::end_typing() {
    if (FormHost* host = m_forms.host())
        host->set_text_edit(nullptr, true);
}

}  // namespace parlex

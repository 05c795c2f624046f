#include "skin/text/LabelEditWidget.h"

#include "skin/text/EditWidget.h"
#include "skin/tree/VessikExceptions.h"

namespace parlex {

namespace {

// The child of that id as the kind asked for; a child of another kind
// counts as missing.
template <typename Kind>
Kind& required_child_of_kind(Widget& owner, std::u16string_view id) {
    Kind* child = dynamic_cast<Kind*>(&owner.find_required_child(id));
    if (!child)
        throw vessik::NodeNotFound(owner.id(), std::u16string(id));
    return *child;
}

}  // namespace

void LabelEditWidget::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_edit = &required_child_of_kind<EditWidget>(*this, u"#edit");
    m_label = &required_child_of_kind<TextWidget>(*this, u"#text");
    m_edit->set_listener(this);
    show_label_when_empty();
}

void LabelEditWidget::widget_event(Widget& widget) {
    if (&widget != m_edit)
        return;
    show_label_when_empty();
    if (listener())
        listener()->widget_event(*this);
}

void LabelEditWidget::show_label_when_empty() { m_label->set_visible(m_edit->text().empty()); }

}  // namespace parlex

/*
 * Pairs an edit with its hint label: load finds both children and listens to the edit, and each
 * change the edit reports shows the label only while the text is empty, then is passed on to this
 * widget's listener.
 */
#include "skin/text/LabelEditWidget.h"

#include "skin/text/EditWidget.h"
#include "skin/tree/RequiredChild.h"

namespace parlex {

void LabelEditWidget::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    m_edit = &required_child<EditWidget>(*this, u"#edit");
    m_label = &required_child<TextWidget>(*this, u"#text");
    m_edit->set_listener(this);
    // Loading the edit's text raises no event, so the label's visibility is set once here.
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

/*
 * Draws one template row: the constructor binds it and checks its text widget, and
 * update_from_model reads the template at the row's index from the screen's list.
 */
#include "screens/TemplateItem.h"

#include "screens/FormTemplates.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/TextWidget.h"

namespace parlex {

TemplateItem::TemplateItem(Widget* parent, const Properties& properties, const FormTemplates& screen)
    : ListItem(parent), m_screen(screen) {
    bind_required(properties, u"TemplateItem");
    required_child<TextWidget>(*this, u"text");
}

void TemplateItem::update_from_model(VlistWidget&) {
    const TemplateList& templates = m_screen.templates();
    // A row whose index is outside the list, such as -1 or count, keeps what it showed.
    if (index() >= 0 && index() < templates.count())
        show(templates.text(index()));
}

void TemplateItem::show(std::u16string_view text) {
    set_text_by_id(u"text", text);
    mark_redraw();
}

}  // namespace parlex

/*
 * Shows the templates bound to the skin and adds a typed one. A tapped template goes to the
 * receiver when picking, or opens a context menu otherwise. bind runs at construction and on each
 * reload, reading the templates again and clearing the selection. on_menu both fills the Templates
 * menu and carries out the command chosen from it on m_selected.
 */
#include "screens/FormTemplates.h"

#include <memory>

#include "screens/SkinFailure.h"
#include "screens/TemplateItem.h"
#include "screens/TemplateReceiver.h"
#include "skin/file/Properties.h"
#include "skin/forms/BackKey.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace parlex {

namespace {

constexpr std::u16string_view templates_menu = u"Templates";

}  // namespace

FormTemplates::FormTemplates(const ScreenContext& context, Properties& properties, TemplateReceiver& owner)
    : Form(context.forms),
      m_properties(properties),
      m_owner(owner),
      m_menu(context.forms, *this, properties, u"Menu", u"MenuElement") {
    bind(properties);
}

void FormTemplates::reload_skin(Properties& properties) {
    m_menu.reload_skin(properties);
    bind(properties);
}

void FormTemplates::bind(Properties& properties) {
    m_list = nullptr;
    bind_required(properties, u"FormTemplates");
    m_close = &required_child<ButtonWidget>(*this, u"btnClose");
    m_add = &required_child<ButtonWidget>(*this, u"btnAdd");
    m_close->set_button_listener(this);
    m_add->set_button_listener(this);
    m_list = &required_child<VlistWidget>(*this, u"list");
    m_list->set_adapter(this);
    m_edit = &required_child<EditWidget>(*this, u"edit");
    // Checked here so a skin without TemplateItem fails at binding rather than when the list first
    // asks for a row.
    if (!properties.find_element(u"TemplateItem"))
        throw vessik::NodeNotFoundInSkin(u"TemplateItem");
    m_templates.load(properties.lookup_text(u"DefaultTemplates"));
    // Reset because the templates were just read again and an old index could point past them.
    m_selected = -1;
    m_list->reset(m_templates.count());
    m_edit->set_native(true);
}

ListItem* FormTemplates::make_item(VlistWidget& list, int index) {
    if (index < 0 || index >= m_templates.count())
        return nullptr;
    std::unique_ptr<TemplateItem> item;
    // Construction runs inside with_skin so a failure of the skin is reported through it; release
    // hands the item to the caller.
    with_skin(m_properties, [&] { item = std::make_unique<TemplateItem>(&list, m_properties, *this); });
    return item.release();
}

void FormTemplates::item_clicked(VlistWidget&, int index) {
    if (index < 0 || index >= m_templates.count())
        return;
    m_selected = index;
    if (m_pick) {
        m_owner.template_chosen(m_templates.text(index));
        close();
        return;
    }
    // Only the selection is kept here; the menu calls on_menu with templates_menu to fill its
    // entries.
    m_menu.open(std::u16string(templates_menu), u"", true);
}

void FormTemplates::on_menu(const std::u16string& command, std::u16string&, std::vector<MenuEntry>& items) {
    if (command == templates_menu) {
        // Delete is offered only when is_users holds for the selection.
        if (m_templates.is_users(m_selected))
            items.push_back(MenuEntry{u"Delete"});
        items.push_back(MenuEntry{u"Send"});
        items.push_back(MenuEntry{u"Cancel"});
    } else if (command == u"Delete") {
        delete_selected();
    } else if (command == u"Send" && m_selected >= 0 && m_selected < m_templates.count()) {
        // The contacts screen opens above this one, which then leaves the
        // stack from under it.
        m_owner.send_template(m_templates.text(m_selected));
        close();
    }
}

void FormTemplates::delete_selected() {
    // When remove reports failure, nothing is updated or saved.
    if (!m_templates.remove(m_selected))
        return;
    m_list->item_removed(m_selected);
    m_templates.save();
    m_selected = -1;
}

void FormTemplates::add_typed_template() {
    std::u16string text = m_edit->text();
    if (!text.empty()) {
        m_templates.add(std::move(text));
        // The new template is shown first, so row 0 is inserted and scrolled into view.
        m_list->item_inserted(0);
        m_list->scroll_to(0);
        m_templates.save();
    }
    // The edit is cleared and typing ends even when nothing was typed.
    m_edit->set_text(u"");
    end_typing();
}

void FormTemplates::close() { forms().close_form(*this); }

void FormTemplates::clicked(ButtonWidget& button, Point) {
    if (&button == m_close)
        close();
    else if (&button == m_add)
        add_typed_template();
}

bool FormTemplates::key_event(const KeyEvent& event) {
    // The form's own handling goes first; Back closes the screen only when that did not consume
    // the key.
    return Form::key_event(event) || close_on_back(event, [this] { close(); });
}

}  // namespace parlex

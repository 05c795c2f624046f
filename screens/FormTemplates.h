#pragma once

#include <string>
#include <vector>

#include "screens/ScreenContext.h"
#include "screens/TemplateList.h"
#include "skin/forms/Form.h"
#include "skin/forms/Menu.h"
#include "skin/forms/MenuOwner.h"
#include "skin/widgets/ButtonListener.h"
#include "skin/widgets/ListAdapter.h"

namespace parlex {

class ButtonWidget;
class EditWidget;
class TemplateReceiver;
class VlistWidget;

// The templates screen: the skin element "FormTemplates" with the
// templates ("list", one TemplateItem each: the user's own, newest first,
// then the language's defaults), an edit for a new one ("edit", added with
// "btnAdd") and "btnClose". Opened for a conversation, a tapped template
// goes to the receiver for its composer; opened from the main menu, a
// tapped template offers "Send" and, for the user's own, "Delete".
class FormTemplates final : public Form, public ListAdapter, public ButtonListener, public MenuOwner {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound when
    // the skin lacks an element or widget it uses.
    FormTemplates(const ScreenContext& context, Properties& properties, TemplateReceiver& owner);

    // Binds again and reads the templates again, the defaults in the
    // language loaded now.
    void reload_skin(Properties& properties) override;
    // Back closes the screen.
    bool key_event(const KeyEvent& event) override;

    // 1: a tapped template goes to the open conversation; 0: it opens the menu.
    void set_pick(bool pick) { m_pick = pick; }
    bool pick() const { return m_pick; }

    const TemplateList& templates() const { return m_templates; }
    int selected() const { return m_selected; }
    VlistWidget& list() const { return *m_list; }
    EditWidget& edit() const { return *m_edit; }
    Menu& menu() { return m_menu; }

    // ListAdapter
    void item_clicked(VlistWidget& list, int index) override;
    ListItem* make_item(VlistWidget& list, int index) override;
    // ButtonListener
    void clicked(ButtonWidget& button, Point point) override;
    // MenuOwner: the menu "Templates" of the selected template.
    void on_menu(const std::u16string& command, std::u16string& text, std::vector<MenuEntry>& items) override;

private:
    void bind(Properties& properties);
    void add_typed_template();
    void delete_selected();
    void close();

    Properties& m_properties;
    TemplateReceiver& m_owner;
    Menu m_menu;
    TemplateList m_templates;
    int m_selected = -1;
    bool m_pick = false;
    ButtonWidget* m_close = nullptr;  // children, found at binding
    ButtonWidget* m_add = nullptr;
    VlistWidget* m_list = nullptr;
    EditWidget* m_edit = nullptr;
};

}  // namespace parlex

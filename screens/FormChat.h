#pragma once

#include <memory>
#include <string>
#include <vector>

#include "messaging/model/ChatEvent.h"
#include "screens/ConversationReceiver.h"
#include "screens/FormLink.h"
#include "screens/ScreenContext.h"
#include "skin/forms/Form.h"
#include "skin/forms/Menu.h"
#include "skin/forms/MenuOwner.h"
#include "skin/tree/WidgetListener.h"
#include "skin/widgets/ButtonListener.h"
#include "skin/widgets/ListAdapter.h"

namespace parlex {

class ButtonWidget;
class ChatModel;
class EditWidget;
class FormMain;
class ScreenServices;
class SmsRecord;
class VlistWidget;
struct Chat;

// The conversation screen: the skin element "FormChat" showing one chat of
// the model as a list of bubbles ("list", one SMSItem per message, oldest
// first) under a title bar ("title", "type", "btnClose", "btnTitle",
// "btnMenu"), the extra recipients of the next message ("btnCopy"), a
// scroll bar ("scroll" with "scroll_button" and "scroll_indicator") and the
// composer ("edit", "symbols", "btnSend"). One menu serves the chat menu
// "Chat" and the message menu "SMS". FormMain owns it and opens it.
class FormChat final : public Form,
                       public ButtonListener,
                       public ListAdapter,
                       public MenuOwner,
                       public ChatListener,
                       public WidgetListener,
                       public FormLinkListener,
                       public ConversationReceiver {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound when
    // the skin lacks an element or widget it uses.
    FormChat(const ScreenContext& context, Properties& properties, FormMain& owner);
    ~FormChat() override;

    void reload_skin(Properties& properties) override;

    // Shows the chat (a chat of the model) from the next frame on: the
    // composer takes its text and the header and list its messages.
    void set_chat(Chat* chat);
    // The title, the label, the list of messages and the recipients button.
    void refresh_header() override;
    // Leaves the conversation: no number stays marked as a recipient.
    void close_chat();

    // The composer: the pending text of the model or the chat's draft text
    // goes into the edit; the counter shows the SMS parts of its text.
    void load_composer() override;
    void update_counter();
    // Sends the edit's text to the marked numbers of the number list.
    void send_message();
    // The contact action of the title: the sibling contacts program, the
    // contact's card, or the dialog that offers the program.
    void show_glimro();

    // The recipients other than the chat's own number, as "btnCopy" shows them.
    std::u16string recipients_text() const;

    // Form
    void tick(double elapsed_seconds) override;
    bool pointer_button(const PointerEvent& event) override;
    void pointer_move(const PointerEvent& event) override;
    // ListAdapter
    void item_clicked(VlistWidget& list, int index) override;
    ListItem* make_item(VlistWidget& list, int index) override;
    // ButtonListener
    void clicked(ButtonWidget& button, Point point) override;
    // MenuOwner
    void on_menu(const std::u16string& command, std::u16string& text, std::vector<MenuEntry>& items) override;
    // ChatListener
    void on_document_refresh(const ChatEvent* event) override;
    // WidgetListener: the edit's text changed.
    void widget_event(Widget& widget) override;
    // FormLinkListener
    void link_button(ButtonWidget& button) override;

    Chat* chat() const { return m_chat; }
    VlistWidget& list() const { return *m_list; }
    EditWidget& edit() const { return *m_edit; }
    ButtonWidget& copy_button() const { return *m_copy; }
    Menu& menu() { return m_menu; }
    FormLink& link_dialog() const { return *m_link; }
    int selected_message() const { return m_selected; }
    double scroll_request() const { return m_scroll_request; }

private:
    void bind(Properties& properties);
    void fill_chat_menu(std::vector<MenuEntry>& items) const;
    void fill_message_menu(std::vector<MenuEntry>& items) const;
    bool run_command(const std::u16string& command, std::vector<MenuEntry>& items);
    void close_button();
    void delete_chat();
    void delete_message(int index);
    void resend(int index);
    // A new message was filed into the shown chat.
    void message_added(int index);
    void update_scroll_bar();
    void set_scroll_request(int pointer_y);
    bool visible_on_top() const;
    // The selected message, when it still exists.
    SmsRecord* selected_record() const;

    Properties& m_properties;
    ChatModel& m_model;
    ScreenServices& m_services;
    // Widgets found at binding, in binding order.
    Widget* m_title = nullptr;
    Widget* m_type = nullptr;
    Widget* m_symbols = nullptr;
    VlistWidget* m_list = nullptr;
    EditWidget* m_edit = nullptr;
    ButtonWidget* m_close = nullptr;
    ButtonWidget* m_title_button = nullptr;
    ButtonWidget* m_copy = nullptr;
    ButtonWidget* m_menu_button = nullptr;
    ButtonWidget* m_send = nullptr;
    Widget* m_scroll = nullptr;
    ButtonWidget* m_scroll_button = nullptr;
    Widget* m_scroll_indicator = nullptr;
    Menu m_menu;
    std::unique_ptr<FormLink> m_link;
    FormMain& m_owner;
    Chat* m_chat = nullptr;
    int m_selected = -1;
    double m_scroll_request = -1.0;
    bool m_scroll_pressed = false;
    // The margins the skin gives the list and the scroll track, before
    // the recipients panel pushes them down.
    Point m_list_border;
    Point m_scroll_button_border;
    int m_panel_height = -1;
};

}  // namespace parlex

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "messaging/contacts/PhoneEntry.h"
#include "messaging/model/ChatEvent.h"
#include "screens/ContactPickReceiver.h"
#include "screens/FormAbout.h"
#include "screens/FormSearch.h"
#include "screens/ReloadForm.h"
#include "screens/ScreenContext.h"
#include "screens/TemplateReceiver.h"
#include "skin/forms/Form.h"
#include "skin/forms/Menu.h"
#include "skin/forms/MenuOwner.h"
#include "skin/widgets/ButtonListener.h"
#include "skin/widgets/ListAdapter.h"

namespace parlex {

class ButtonWidget;
class ChatModel;
class ConversationReceiver;
class FormChat;
class FormContacts;
class FormTemplates;
class ScreenServices;
class VlistWidget;

// The main screen: the skin element "FormMain" with the chat list ("list",
// one ChatItem per chat of the model, most recently active first), the
// search of every chat's messages ("btnSearch"), the new conversation
// button ("btnNew") and the main menu ("btnMenu"). It is the
// hub of the screen flow: it owns the screens shown above it and opens a
// conversation through open_chat, whoever asks for it.
class FormMain final : public Form,
                       public ButtonListener,
                       public ListAdapter,
                       public MenuOwner,
                       public ChatListener,
                       public ContactPickReceiver,
                       public FoundMessageReceiver,
                       public TemplateReceiver {
public:
    // The program's version as the About screen shows it.
    static constexpr std::u16string_view version = u"1.05";

    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound when
    // the skin lacks an element or widget it uses. The screens it owns are
    // made in the same context.
    FormMain(const ScreenContext& context, Properties& properties);
    ~FormMain() override;

    // Binds the screen and everything it owns again from the skin.
    void reload_skin(Properties& properties) override;

    // Opens the conversation for a chat that carries at least a name, a
    // number and a key; the chat need not be in the model yet.
    void open_chat(const Chat& chat);
    // The contacts screen: mode 0 picks one contact for a new conversation,
    // 1 edits the recipients of the open one.
    void show_contacts(int mode);
    // The search screen, empty, typing in it.
    void show_search();
    // The templates screen: pick 1 puts the chosen template into the open
    // conversation's composer, 0 manages them.
    void show_templates(int pick);
    // The conversation screen that takes composer texts and recipient
    // changes from the screens above it; none when it is not made.
    void set_conversation(ConversationReceiver* conversation) { m_conversation = conversation; }

    // ContactPickReceiver: what a contact picked on the contacts screen
    // (mode 0) leads to. With no conversation open, the contact's
    // conversation opens; with one open, the contact's name and number go
    // into its composer. After "Forward" the contact's conversation opens
    // in place of the open one, with the forwarded text in its composer.
    void pick_contact(const PhoneEntry& entry) override;
    void recipients_changed() override;
    // FoundMessageReceiver: the row's conversation opens at its message.
    void open_found(const SearchRow& row, const std::u16string& typed) override;
    // TemplateReceiver
    void template_chosen(const std::u16string& text) override;
    void send_template(const std::u16string& text) override;
    // "Forward" of the conversation screen: the text waits as the model's
    // pending text for the contact picked next.
    void forward_text(const std::u16string& text);
    // The open conversation marked the chat read: its row and the unread
    // total follow, as when a conversation is opened.
    void chat_read(const Chat& chat);

    // ListAdapter
    void item_clicked(VlistWidget& list, int index) override;
    ListItem* make_item(VlistWidget& list, int index) override;
    // A row that scrolled away shows the chat of the index instead.
    ListItem* remake_item(VlistWidget& list, int index, std::unique_ptr<ListItem>& spare) override;
    // ButtonListener
    void clicked(ButtonWidget& button, Point point) override;
    // MenuOwner
    void on_menu(const std::u16string& command, std::u16string& text, std::vector<MenuEntry>& items) override;
    // ChatListener
    void on_document_refresh(const ChatEvent* event) override;

    VlistWidget& list() const { return *m_list; }
    Menu& menu() { return m_menu; }
    FormAbout& about() { return m_about; }
    FormChat& chat_form() const { return *m_chat_form; }
    // Whether a picked contact gets the forwarded text.
    bool forwarding() const { return m_forwarding; }
    FormContacts& contacts() const { return *m_contacts; }
    FormTemplates& templates() const { return *m_templates; }
    FormSearch& search() const { return *m_search; }
    // The chat a conversation was last opened for (its key), empty before.
    const std::u16string& opened_chat() const { return m_opened_chat; }

private:
    // The chat a row shows, its newest readable message loaded; null when
    // the chat is gone from the store (it is then removed from the model).
    Chat* row_chat(int index);
    // The context the screens this one owns are made in: its own.
    ScreenContext context() const { return ScreenContext{m_model, forms(), m_services}; }
    void bind(Properties& properties);
    void fill_main_menu(std::vector<MenuEntry>& items) const;
    void toggle_alerts();
    void open_help();
    // Makes sure the chat's number is in the model's number list.
    void add_to_number_list(const Chat& chat);
    // Marks the model's chat read and takes a name it lacked; true when
    // either changed it.
    bool take_opened_chat(Chat& chat, const Chat& given);
    // Shows the conversation screen on the model's chat.
    void show_conversation(Chat& chat);
    // The pending text goes into the open conversation's composer.
    void load_composer();

    Properties& m_properties;
    ChatModel& m_model;
    ScreenServices& m_services;
    Menu m_menu;
    ConversationReceiver* m_conversation = nullptr;
    std::unique_ptr<FormContacts> m_contacts;    // made again at every binding
    std::unique_ptr<FormTemplates> m_templates;  // the same
    std::unique_ptr<FormSearch> m_search;        // the same
    FormAbout m_about;
    ReloadForm m_reload;
    // Made at the first binding; it binds itself again at every reload, so
    // an open conversation stays open across a change of language.
    std::unique_ptr<FormChat> m_chat_form;
    ButtonWidget* m_search_button = nullptr;  // children, found at binding
    ButtonWidget* m_new_button = nullptr;
    ButtonWidget* m_menu_button = nullptr;
    VlistWidget* m_list = nullptr;
    std::u16string m_opened_chat;
    bool m_forwarding = false;
};

}  // namespace parlex

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "messaging/model/ChatEvent.h"
#include "messaging/store/EntryId.h"
#include "screens/AttachmentReceiver.h"
#include "screens/ChatComposer.h"
#include "screens/ChatFindBar.h"
#include "screens/ChatScrollBar.h"
#include "screens/ConversationReceiver.h"
#include "screens/FormLink.h"
#include "screens/ScreenContext.h"
#include "skin/forms/Form.h"
#include "skin/forms/Menu.h"
#include "skin/forms/MenuOwner.h"
#include "skin/widgets/ButtonListener.h"
#include "skin/widgets/ListAdapter.h"

namespace parlex {

class ButtonWidget;
class ChatModel;
class EditWidget;
class FormMain;
class ScreenServices;
class SearchQuery;
class SmsRecord;
class VlistWidget;
struct Chat;

// The conversation screen: the skin element "FormChat" showing one chat of
// the model as a list of bubbles ("list", one SMSItem per message, oldest
// first) under a title bar ("title", "type", "btnClose", "btnTitle",
// "btnMenu"), the extra recipients of the next message ("btnCopy"), a
// scroll bar ("scroll" with "scroll_button" and "scroll_indicator"), the
// composer ("composer" with "edit", "symbols", "btnSend") and the find bar
// that takes the composer's place ("find"); the scroll bar, the composer
// and the find bar are parts of their own. A message shown as found (the
// search screen's pick, the find bar's current match) is marked in its
// bubble. One menu serves the chat menu "Chat" and the
// message menu "SMS". FormMain owns it and opens it.
class FormChat final : public Form,
                       public ButtonListener,
                       public ListAdapter,
                       public MenuOwner,
                       public ChatListener,
                       public FormLinkListener,
                       public FindBarListener,
                       public ConversationReceiver,
                       public AttachmentReceiver {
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
    // The contact action of the title: the sibling contacts program, the
    // contact's card, or the dialog that offers the program.
    void show_glimro();

    // Brings the message with that identifier into view and marks it, the
    // words of the search typed marked too, for a moment
    // (flash_seconds); false when the chat holds no such message.
    bool show_found(const EntryId& id, const std::u16string& typed);
    // How long a message shown from the search screen stays marked.
    static constexpr double flash_seconds = 1.5;
    // The message marked for a moment, -1 when none is.
    int flashed_message() const { return m_flash_left > 0 ? m_flash : -1; }

    // The recipients other than the chat's own number, as "btnCopy" shows them.
    std::u16string recipients_text() const;

    // Form
    // Keys move through the messages and the composer: Down past the last
    // message types into the composer and Up leaves it, Ctrl+Enter sends,
    // Back leaves the conversation as its close button does. While the find
    // bar is open it takes Up, Down, Enter and Back first.
    bool key_event(const KeyEvent& event) override;
    void tick(double elapsed_seconds) override;
    // A marked message waits for its moment to end.
    bool animating() const override;
    // The list and the scroll bar end where the composer, grown with its
    // text, begins.
    void layout_vertical() override;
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
    // FormLinkListener
    void link_button(ButtonWidget& button) override;
    // FindBarListener
    void match_moved(int from, int to) override;

    // AttachmentReceiver: the part is written to the device's Temp folder
    // under a safe name of its own and opened there with the opener.
    void open_attachment(const MessagePart& part) override;

    // The line above a message the user sent to a group: "also to" and
    // the recipients after the first, as the chats name them; empty for
    // any other message.
    std::u16string also_to_text(const SmsRecord& message) const;

    Chat* chat() const { return m_chat; }
    VlistWidget& list() const { return *m_list; }
    EditWidget& edit() const { return m_composer.edit(); }
    ButtonWidget& copy_button() const { return *m_copy; }
    Menu& menu() { return m_menu; }
    ChatFindBar& find_bar() { return m_find; }
    FormLink& link_dialog() const { return *m_link; }
    int selected_message() const { return m_selected; }
    // The place of the list the scroll bar was last asked for (0 top, 1
    // bottom), or -1 when none waits.
    double scroll_request() const { return m_scroll_bar.request(); }

private:
    void bind(Properties& properties);
    // Typing ends, and the highlight stands on the newest message.
    void leave_composer();
    void fill_chat_menu(std::vector<MenuEntry>& items) const;
    void fill_message_menu(std::vector<MenuEntry>& items) const;
    bool run_command(const std::u16string& command, std::vector<MenuEntry>& items);
    // The shown chat is gone: the screen and its composer let go of it.
    void forget_chat();
    void close_button();
    void delete_chat();
    void delete_message(int index);
    void resend(int index);
    // A new message was filed into the shown chat.
    void message_added(int index);
    bool visible_on_top() const;
    // The selected message, when it still exists.
    SmsRecord* selected_record() const;
    // The words the message at index shows marked, or none.
    const SearchQuery* found_words(int index) const;
    // The message comes into view on the next tick, once the list has its size.
    void reveal(int index);
    void end_flash();
    // The bubble of the message, when in view, shows it again.
    void refresh_message(int index);

    Properties& m_properties;
    ChatModel& m_model;
    ScreenServices& m_services;
    // Widgets found at binding, in binding order.
    Widget* m_title = nullptr;
    Widget* m_type = nullptr;
    VlistWidget* m_list = nullptr;
    ButtonWidget* m_close = nullptr;
    ButtonWidget* m_title_button = nullptr;
    ButtonWidget* m_copy = nullptr;
    ButtonWidget* m_menu_button = nullptr;
    ChatComposer m_composer;
    ChatScrollBar m_scroll_bar;
    ChatFindBar m_find;
    Menu m_menu;
    std::unique_ptr<FormLink> m_link;
    FormMain& m_owner;
    Chat* m_chat = nullptr;
    int m_selected = -1;
    int m_reveal = -1;               // the message to bring into view on the next tick
    int m_flash = -1;                // the message marked for a moment
    double m_flash_left = 0;         // seconds it stays marked
    std::unique_ptr<SearchQuery> m_flash_words;  // the words it shows marked
    std::unique_ptr<SearchQuery> m_find_words;   // those of the find bar's current match
    bool m_control_held = false;  // Ctrl is down: Enter sends
};

}  // namespace parlex

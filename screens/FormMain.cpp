#include "screens/FormMain.h"

#include <memory>

#include "messaging/model/ChatModel.h"
#include "messaging/settings/MessagingSettings.h"
#include "runtime/Log.h"
#include "runtime/RegistryAccess.h"
#include "screens/ChatItem.h"
#include "screens/ContactFilter.h"
#include "screens/ConversationReceiver.h"
#include "screens/FormChat.h"
#include "screens/FormContacts.h"
#include "screens/FormTemplates.h"
#include "screens/ScreenServices.h"
#include "screens/SkinFailure.h"
#include "skin/forms/FormStack.h"
#include "skin/language/LanguageChoice.h"
#include "skin/look/SkinLook.h"
#include "skin/tree/RequiredChild.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace parlex {

namespace {

constexpr std::u16string_view application_name = u"Parlex";
constexpr std::u16string_view main_menu = u"MainMenu";
constexpr std::u16string_view entry_element = u"MenuElement";

}  // namespace

FormMain::FormMain(const ScreenContext& context, Properties& properties)
    : Form(context.forms),
      m_properties(properties),
      m_model(context.model),
      m_services(context.services),
      m_menu(context.forms, *this, properties, u"Menu", std::u16string(entry_element)),
      m_about(context, std::u16string(version)),
      m_reload(context.forms, properties) {
    bind(properties);
    properties.add_listener(this);
    m_model.add_listener(this);
}

FormMain::~FormMain() { m_properties.remove_listener(this); }

void FormMain::reload_skin(Properties& properties) { bind(properties); }

void FormMain::bind(Properties& properties) {
    m_list = nullptr;
    bind_required(properties, u"FormMain");
    m_search_button = &required_child<ButtonWidget>(*this, u"btnSearch");
    m_new_button = &required_child<ButtonWidget>(*this, u"btnNew");
    m_menu_button = &required_child<ButtonWidget>(*this, u"btnMenu");
    for (ButtonWidget* button : {m_search_button, m_new_button, m_menu_button})
        button->set_button_listener(this);
    // Rows and menu entries are made later, in the middle of a layout or a
    // pick; a skin without their elements fails here, at binding, instead.
    for (std::u16string_view element : {u"ChatItem", u"MenuElement", u"MenuElementDisabled", u"MenuElement4Buttons"})
        if (!properties.find_element(element))
            throw vessik::NodeNotFoundInSkin(std::u16string(element));
    m_list = &required_child<VlistWidget>(*this, u"list");
    m_list->set_adapter(this);
    // The screens this one owns bind to the same skin. The contacts and
    // templates screens are made new, the templates screen thus reading
    // the defaults of the language loaded now; they are not listeners of
    // the skin themselves, so a reload binds each once.
    m_menu.reload_skin(properties);
    m_contacts.reset();
    m_contacts = std::make_unique<FormContacts>(context(), properties, *this);
    m_templates.reset();
    m_templates = std::make_unique<FormTemplates>(context(), properties, *this);
    m_search.reset();
    m_search = std::make_unique<FormSearch>(context(), properties, *this);
    m_about.reload_skin(properties);
    // The conversation screen listens to the skin itself: made once, it is
    // never destroyed while the skin walks its listeners.
    if (!m_chat_form)
        with_skin(properties, [&] { m_chat_form = std::make_unique<FormChat>(context(), properties, *this); });
    set_conversation(m_chat_form.get());
    m_list->reset(m_model.chat_count());
}

// ---- The chat list ----

Chat* FormMain::row_chat(int index) {
    if (index < 0 || index >= m_model.chat_count())
        return nullptr;
    Chat& chat = m_model.chat(index);
    // The newest message that can be read is the one the row shows; those
    // after it that cannot be read are gone from the store.
    bool dropped = false;
    while (!chat.messages.empty() && !ensure_read(m_model.session(), chat.messages.back())) {
        m_model.remove_message(chat, static_cast<int>(chat.messages.size()) - 1);
        dropped = true;
    }
    // A chat whose messages are all gone goes too. One that never had any
    // is a conversation just started (open_chat for a new number): it stays.
    if (chat.messages.empty() && dropped) {
        m_model.remove_chat(index);
        m_model.notify(chat_event::removed, index, nullptr);
        return nullptr;
    }
    return &chat;
}

ListItem* FormMain::make_item(VlistWidget& list, int index) {
    Chat* chat = row_chat(index);
    if (!chat)
        return nullptr;
    std::unique_ptr<ChatItem> item;
    // Rows are made in the middle of a layout, long after the binding: a
    // skin that lacks what a row needs is reported with its file here.
    with_skin(m_properties, [&] { item = std::make_unique<ChatItem>(&list, m_properties, m_model); });
    item->set_index(index);
    item->show(*chat);
    return item.release();
}

ListItem* FormMain::remake_item(VlistWidget& list, int index, std::unique_ptr<ListItem>& spare) {
    auto* row = dynamic_cast<ChatItem*>(spare.get());
    if (!row)
        return make_item(list, index);
    Chat* chat = row_chat(index);
    if (!chat)
        return nullptr;
    spare.release();
    row->set_index(index);
    row->show(*chat);
    return row;
}

void FormMain::item_clicked(VlistWidget&, int index) {
    if (index >= 0 && index < m_model.chat_count())
        open_chat(m_model.chat(index));
}

void FormMain::on_document_refresh(const ChatEvent* event) {
    if (!m_list || !event)
        return;
    switch (event->kind) {
    case chat_event::inserted:
        m_list->item_inserted(event->index);
        // A chat that gained only an old message goes back to its place
        // further down without taking the view along.
        if (event->index == 0)
            m_list->scroll_to(0);
        break;
    case chat_event::renamed:
        log_stream() << "FormMain::on_document_refresh:" << event->index << "\n";
        m_list->refresh_item(event->index);
        break;
    case chat_event::removed:
        m_list->item_removed(event->index);
        break;
    case chat_event::message_removed:
        if (event->chat)
            if (std::optional<int> position = m_model.find_chat(event->chat->key))
                m_list->refresh_item(*position);
        break;
    default:
        break;
    }
}

// ---- Opening a conversation ----

void FormMain::add_to_number_list(const Chat& chat) {
    PhoneEntry entry;
    entry.name = chat.name;
    entry.number = chat.number;
    entry.key = chat.key;
    entry.contact = chat.contact;
    m_model.find_or_add_entry(entry);
}

bool FormMain::take_opened_chat(Chat& chat, const Chat& given) {
    bool changed = false;
    if (chat.unread > 0) {
        chat.unread = 0;
        for (const SmsRecord& record : std::as_const(chat.messages))
            set_sms_read(m_model.session(), record, true);
        write_unread_total(m_model);
        changed = true;
    }
    if (chat.name.empty() && !given.name.empty()) {
        chat.name = given.name;
        changed = true;
    }
    return changed;
}

void FormMain::open_chat(const Chat& given) {
    // The given chat may be the model's own: everything needed from it is
    // taken before the model changes.
    Chat request;
    request.name = given.name;
    request.number = given.number;
    request.key = given.key;
    request.contact = given.contact;
    request.label = given.label;
    // The chats of the cache file are checked against the store before a
    // conversation keeps one of them; given may be gone after this.
    m_model.confirm_cache(true);
    add_to_number_list(request);
    Chat* chat = nullptr;
    if (std::optional<int> position = m_model.find_chat(request.key)) {
        chat = &m_model.chat(*position);
        if (take_opened_chat(*chat, request)) {
            m_list->refresh_item(*position);
            m_model.save_cache();
        }
    } else {
        chat = &m_model.insert_chat(0, std::make_unique<Chat>(std::move(request)));
        m_list->item_inserted(0);
        m_list->scroll_to(0);
    }
    m_model.set_marked_key(chat->key);
    show_conversation(*chat);
}

void FormMain::show_conversation(Chat& chat) {
    m_opened_chat = chat.key;
    m_chat_form->set_chat(&chat);
    forms().close_form(*m_chat_form);
    forms().show_form(*m_chat_form, false);
}

void FormMain::chat_read(const Chat& chat) {
    if (std::optional<int> position = m_model.find_chat(chat.key))
        m_list->refresh_item(*position);
    write_unread_total(m_model);
}

void FormMain::forward_text(const std::u16string& text) {
    m_model.set_pending_text(text);
    m_forwarding = true;
    show_contacts(0);
}

void FormMain::pick_contact(const PhoneEntry& entry) {
    bool forwarding = m_forwarding;
    m_forwarding = false;
    // A forwarded text goes to the picked contact's own conversation: the
    // open one is left, and the pending text waits for the next composer.
    if (forwarding && !m_model.marked_key().empty())
        m_chat_form->close_chat();
    if (m_model.marked_key().empty()) {
        Chat chat;
        chat.name = entry.name;
        chat.number = entry.number;
        chat.label = entry.label;
        chat.key = entry.key.empty() ? entry.name : entry.key;
        chat.contact = entry.contact;
        open_chat(chat);
        return;
    }
    m_model.set_pending_text(ContactFilter::details(entry.name, entry.number));
    load_composer();
}

// ---- The contacts and templates screens ----

void FormMain::show_contacts(int mode) {
    m_model.sort_marked_first();
    m_contacts->set_mode(mode == 1 ? ContactsMode::Recipients : ContactsMode::PickOne);
    forms().show_form(*m_contacts, false);
}

void FormMain::show_search() {
    forms().show_form(*m_search, false);
    m_search->start();
}

void FormMain::open_found(const SearchRow& row, const std::u16string& typed) {
    Chat chat;
    chat.number = row.number;
    chat.key = MessageFinder::key_of(row.number);
    if (std::optional<int> position = m_model.find_chat(chat.key)) {
        open_chat(m_model.chat(*position));
    } else {
        // A message the chats do not hold yet (filed at the next update):
        // its number's conversation opens all the same.
        chat.name = row.title == row.number ? std::u16string() : row.title;
        open_chat(chat);
    }
    m_chat_form->show_found(row.id, typed);
}

void FormMain::show_templates(int pick) {
    m_templates->set_pick(pick == 1);
    forms().show_form(*m_templates, false);
}

void FormMain::load_composer() {
    if (m_conversation)
        m_conversation->load_composer();
}

void FormMain::recipients_changed() {
    if (m_conversation)
        m_conversation->refresh_header();
}

void FormMain::template_chosen(const std::u16string& text) {
    m_model.set_pending_text(text);
    load_composer();
    // Typing ends with the choice: the input panel closes.
    end_typing();
}

void FormMain::send_template(const std::u16string& text) {
    m_model.set_pending_text(text);
    show_contacts(0);
}

// ---- Buttons and the main menu ----

void FormMain::clicked(ButtonWidget& button, Point) {
    if (&button == m_search_button)
        show_search();
    else if (&button == m_new_button)
        show_contacts(0);
    else if (&button == m_menu_button)
        m_menu.open(std::u16string(main_menu), u"", true);
}

void FormMain::fill_main_menu(std::vector<MenuEntry>& items) const {
    MenuEntry buttons;
    buttons.style = u"MenuElement4Buttons";
    items.push_back(buttons);
    MenuEntry alerts{u"Alerts"};
    alerts.checked = m_model.alerts() ? 1 : 0;
    items.push_back(alerts);
    items.push_back(MenuEntry{u"Templates"});
    if (has_languages())
        items.push_back(MenuEntry{u"Language"});
    items.push_back(MenuEntry{u"Appearance"});
    items.push_back(MenuEntry{u"Cancel"});
}

void FormMain::toggle_alerts() {
    m_model.set_alerts(!m_model.alerts());
    reg_write_dword(program_key, u"Alerts", m_model.alerts() ? 1 : 0);
}

void FormMain::open_help() {
    m_services.mark_external();
    m_services.execute_file(u"%app_path%/help/" + m_properties.lookup_text(u"Help_link"), u"");
}

void FormMain::on_menu(const std::u16string& command, std::u16string&, std::vector<MenuEntry>& items) {
    if (command == main_menu) {
        fill_main_menu(items);
    } else if (command == u"About") {
        forms().show_form(m_about, false);
    } else if (command == u"Help") {
        open_help();
    } else if (command == u"Minimize") {
        m_services.minimise();
    } else if (command == u"Exit") {
        m_services.quit();
    } else if (command == u"Alerts") {
        toggle_alerts();
    } else if (command == u"Templates") {
        show_templates(0);
    }
    // A new language or look is taken by every screen on the next frame.
    if (on_language_menu(m_properties, application_name, command, items, entry_element) ||
        on_look_menu(m_properties, application_name, command, items, entry_element))
        forms().show_form(m_reload, true);
}

}  // namespace parlex

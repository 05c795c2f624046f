/*
 * Runs the open conversation's screen. It binds the skin, serves as the list's adapter (making a
 * row for a message when the list asks), and routes buttons, keys, menus and pointer events.
 * Typing goes to m_composer, finding to m_find and the scroll bar to m_scroll_bar, and the chat
 * model's events keep the list in step with added, removed and renamed messages. A message found
 * elsewhere flashes for flash_seconds with its words highlighted; m_reveal holds a row to bring
 * into view on the next tick, once the list has its size. Without a chat most actions do nothing.
 */
#include "screens/FormChat.h"

#include "messaging/model/ChatModel.h"
#include "messaging/store/LinkDetection.h"
#include "messaging/store/SearchQuery.h"
#include "messaging/store/PartExport.h"
#include "platform/Unicode.h"
#include "runtime/File.h"
#include "runtime/LinkActions.h"
#include "runtime/Log.h"
#include "runtime/ShellAccess.h"
#include "screens/FormMain.h"
#include "screens/SMSItem.h"
#include "screens/ScreenServices.h"
#include "screens/SkinFailure.h"
#include "skin/forms/BackKey.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
#include "skin/tree/RequiredChild.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace parlex {

namespace {

// These menu names are passed to m_menu.open and recognised again in on_menu to fill the right
// entries.
constexpr std::u16string_view chat_menu = u"Chat";
constexpr std::u16string_view message_menu = u"SMS";
// is_installed looks up this program and executable when the title button is pressed.
constexpr std::u16string_view glimro_program = u"Korva Glimro";
constexpr std::u16string_view glimro_executable = u"Glimro.exe";
// The message menu's entry that opens the n-th attachment: this and n.
constexpr std::u16string_view open_attachment_command = u"OpenAttachment ";
// Where opened attachments are written, as a device folder.
constexpr std::u16string_view attachment_folder = u"\\Temp";

}  // namespace

// The members are built before bind, which attaches m_composer, m_find and m_menu to the skin's
// widgets.
FormChat::FormChat(const ScreenContext& context, Properties& properties, FormMain& owner)
    : Form(context.forms),
      m_properties(properties),
      m_model(context.model),
      m_services(context.services),
      m_composer(*this, properties, context.model, context.services),
      m_find(*this, properties, context.model),
      m_menu(context.forms, *this, properties, u"Menu", u"MenuElement"),
      m_owner(owner) {
    // Binding comes last, after both listeners are added.
    m_model.add_listener(this);
    properties.add_listener(this);
    bind(properties);
}

FormChat::~FormChat() { m_properties.remove_listener(this); }

// A reskin rebinds everything, including a new link form and the menu's skin.
void FormChat::reload_skin(Properties& properties) { bind(properties); }

void FormChat::bind(Properties& properties) {
    // m_list is cleared first so that, if binding throws, the code guarded by m_list (end_flash,
    // layout_vertical, tick) sees no list.
    m_list = nullptr;
    bind_required(properties, u"FormChat");
    m_title = &find_required_child(u"title");
    m_type = &find_required_child(u"type");
    find_required_child(u"symbols");
    // SMSItem rows are made later, in make_item; checking for the element now makes a skin without
    // it fail at binding instead.
    if (!properties.find_element(u"SMSItem"))
        throw vessik::NodeNotFoundInSkin(u"SMSItem");
    m_list = &required_child<VlistWidget>(*this, u"list");
    // The list calls back into this screen through make_item and item_clicked.
    m_list->set_adapter(this);
    auto& edit = required_child<EditWidget>(*this, u"edit");
    m_close = &required_child<ButtonWidget>(*this, u"btnClose");
    m_title_button = &required_child<ButtonWidget>(*this, u"btnTitle");
    m_copy = &required_child<ButtonWidget>(*this, u"btnCopy");
    m_menu_button = &required_child<ButtonWidget>(*this, u"btnMenu");
    m_composer.attach(edit, required_child<ButtonWidget>(*this, u"btnSend"));
    for (ButtonWidget* button : {m_close, m_title_button, m_copy, m_menu_button})
        button->set_button_listener(this);
    Widget& scroll = find_required_child(u"scroll");
    auto& track = required_child<ButtonWidget>(scroll, u"scroll_button");
    Widget& thumb = scroll.find_required_child(u"scroll_indicator");
    // The recipients panel is the copy button's parent.
    m_scroll_bar.attach(*this, *m_list, *m_copy->parent(), scroll, track, thumb);
    Widget& find = find_required_child(u"find");
    m_find.attach(find, find_required_child(u"composer"), required_child<EditWidget>(find, u"find_edit"),
                  required_child<ButtonWidget>(find, u"btnFindPrevious"),
                  required_child<ButtonWidget>(find, u"btnFindNext"),
                  required_child<ButtonWidget>(find, u"btnFindClose"));
    // The composer's panel is the edit's parent.
    if (edit.parent() != this)
        m_scroll_bar.attach_composer(*edit.parent());
    // A new link form is made at each binding, so it takes the current skin.
    m_link = std::make_unique<FormLink>(forms(), properties, *this);
    m_menu.reload_skin(properties);
    // The header and the draft are shown again so the newly bound widgets show the current chat.
    refresh_header();
    m_composer.show_draft();
}

// ---- Chat and header ----

void FormChat::set_chat(Chat* chat) {
    // The parts learn of the new chat first. The selection, the pending reveal and the flash
    // belong to the old chat and are dropped.
    m_find.set_chat(chat);
    m_chat = chat;
    m_composer.set_chat(chat);
    m_selected = -1;
    m_reveal = -1;
    end_flash();
    // Pending text in the model, such as a template or a contact's details, goes into the composer
    // for the new chat.
    load_composer();
    refresh_header();
}

std::u16string FormChat::recipients_text() const {
    std::u16string text;
    for (const PhoneEntry& entry : m_model.marked_entries()) {
        // The open chat's own entry is not listed among the recipients.
        if (m_chat && entry.key == m_chat->key)
            continue;
        if (!text.empty())
            text += u"; ";
        if (entry.name.empty())
            text += entry.number;
        else
            text += entry.label.empty() ? entry.name : entry.name + u" " + entry.label;
    }
    return text;
}

void FormChat::refresh_header() {
    if (m_chat) {
        set_text_by_id(u"title", m_chat->name.empty() ? m_chat->number : m_chat->name);
        set_text_by_id(u"type", m_chat->label);
        m_type->set_visible(!m_chat->label.empty());
        int count = static_cast<int>(m_chat->messages.size());
        // The list is reset to the chat's message count and shown from its newest message.
        m_list->reset(count);
        m_list->scroll_to_end();
    }
    std::u16string recipients = recipients_text();
    m_copy->set_caption(m_properties.lookup_text(u"Copy") + u": " + recipients);
    // The copy button carries the recipients and is hidden when there are none besides the chat
    // itself.
    m_copy->set_visible(!recipients.empty());
}

void FormChat::close_chat() {
    m_model.set_marked_key(u"");
    m_composer.stop_typing();
    // The form is closed while the chat is still set; forget_chat then clears it from each part.
    forms().close_form(*this);
    forget_chat();
}

void FormChat::forget_chat() {
    m_find.set_chat(nullptr);
    m_reveal = -1;
    end_flash();
    m_chat = nullptr;
    m_composer.set_chat(nullptr);
}

bool FormChat::visible_on_top() const {
    return forms().top() == this && m_services.in_front();
}

// ---- The composer ----

void FormChat::load_composer() { m_composer.load(); }

// ---- The list of messages ----

ListItem* FormChat::make_item(VlistWidget& list, int index) {
    // Returning null makes no row, and this also happens when the message cannot be read from the
    // session.
    if (!m_chat || index < 0 || index >= static_cast<int>(m_chat->messages.size()))
        return nullptr;
    SmsRecord& message = m_chat->messages[static_cast<std::size_t>(index)];
    if (!ensure_read(m_model.session(), message))
        return nullptr;
    // Detection runs when a message has no links yet, so a message in which none were found is
    // checked again each time its row is made.
    if (message.content().links.empty())
        detect_links(message);
    // The message before is passed to the row only when it can be read; otherwise the row gets
    // none.
    const SmsRecord* previous = nullptr;
    if (index > 0) {
        SmsRecord& before = m_chat->messages[static_cast<std::size_t>(index - 1)];
        if (ensure_read(m_model.session(), before))
            previous = &before;
    }
    std::unique_ptr<SMSItem> item;
    with_skin(m_properties, [&] { item = std::make_unique<SMSItem>(&list, m_properties, m_chat, this); });
    item->set_index(index);
    item->show(message, previous, also_to_text(message), found_words(index));
    // The row is released to the list, and this screen keeps no pointer to it.
    return item.release();
}

const SearchQuery* FormChat::found_words(int index) const {
    if (index < 0)
        return nullptr;
    // When the find bar's match and the flash are on the same message, the find bar's words win.
    if (index == m_find.current_message() && m_find_words)
        return m_find_words.get();
    if (index == flashed_message() && m_flash_words)
        return m_flash_words.get();
    return nullptr;
}

void FormChat::refresh_message(int index) {
    if (!m_chat || index < 0 || index >= static_cast<int>(m_chat->messages.size()))
        return;
    // Only rows the list holds now are updated; a message scrolled out of the list gets the right
    // words when make_item builds its row again.
    for (ListItem* row : m_list->items()) {
        auto* item = dynamic_cast<SMSItem*>(row);
        if (!item || item->index() != index)
            continue;
        // An unreadable previous record is passed as none, as in make_item.
        SmsRecord* previous = index > 0 ? &m_chat->messages[static_cast<std::size_t>(index - 1)] : nullptr;
        if (previous && !ensure_read(m_model.session(), *previous))
            previous = nullptr;
        const SmsRecord& message = m_chat->messages[static_cast<std::size_t>(index)];
        item->show(message, previous, also_to_text(message), found_words(index));
    }
}

// ---- Found messages ----

bool FormChat::show_found(const EntryId& id, const std::u16string& typed) {
    if (!m_chat)
        return false;
    for (std::size_t i = 0; i < m_chat->messages.size(); ++i) {
        // The search is a linear one by id, and the first message with an equal id is flashed.
        if (!(m_chat->messages[i].id == id))
            continue;
        // Any earlier flash ends first, so its row loses its highlight.
        end_flash();
        m_flash = static_cast<int>(i);
        m_flash_left = flash_seconds;
        m_flash_words = std::make_unique<SearchQuery>(typed);
        refresh_message(m_flash);
        // The scroll itself waits for the next tick, when the list has its size.
        reveal(m_flash);
        return true;
    }
    return false;
}

void FormChat::end_flash() {
    int was = m_flash;
    m_flash = -1;
    m_flash_left = 0;
    m_flash_words.reset();
    // Only a row that was flashing is redrawn, and only once the list is bound.
    if (was >= 0 && m_list)
        refresh_message(was);
}

void FormChat::reveal(int index) {
    m_reveal = index;
    mark_redraw();
}

void FormChat::match_moved(int from, int to) {
    // A match that moved to no message (-1) drops the words, so no row highlights them.
    m_find_words = to >= 0 ? std::make_unique<SearchQuery>(m_find.searched()) : nullptr;
    if (!m_list)
        return;
    refresh_message(from);
    refresh_message(to);
    // A match that stays the current one (messages filed around it) keeps
    // the view where the user has it.
    if (to >= 0 && to != from)
        reveal(to);
}

std::u16string FormChat::also_to_text(const SmsRecord& message) const {
    const std::vector<Party>& recipients = message.content().recipients;
    // Only a multimedia message the user sent to two or more parties gets this line, and its first
    // recipient is left out. Recipients A, B and C give the AlsoTo text, then " B, C" with their
    // shown names.
    if (!message.content().multimedia || !message.sent_by_user() || recipients.size() < 2)
        return {};
    std::u16string text = m_properties.lookup_text(u"AlsoTo");
    for (std::size_t i = 1; i < recipients.size(); ++i) {
        text += i == 1 ? u" " : u", ";
        text += m_model.shown_name(recipients[i].address);
    }
    return text;
}

void FormChat::open_attachment(const MessagePart& part) {
    // A failure to create the folder is ignored here; only a failed export stops the open.
    std::string folder = host_path_of(attachment_folder, true);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    auto written = export_part(m_model.session(), part, folder);
    if (!written) {
        log_stream() << "open_attachment not written: " << written.error() << "\n";
        return;
    }
    // The path launched is the device folder plus the written file's name, not the host path.
    std::u16string device_file = std::u16string(attachment_folder) + u"\\" +
                                 platform::widen_utf8(written->filename().string());
    // mark_external is called before each launch of another program.
    m_services.mark_external();
    m_services.execute_file(device_file, u"");
}

void FormChat::item_clicked(VlistWidget&, int index) {
    // The index is kept for the message menu's commands, which read it back through
    // selected_record.
    m_selected = index;
    m_menu.open(std::u16string(message_menu), u"", true);
}

SmsRecord* FormChat::selected_record() const {
    // This is null when nothing is selected, or when the index no longer fits after messages were
    // removed.
    if (!m_chat || m_selected < 0 || m_selected >= static_cast<int>(m_chat->messages.size()))
        return nullptr;
    return &m_chat->messages[static_cast<std::size_t>(m_selected)];
}

// ---- Buttons ----

void FormChat::clicked(ButtonWidget& button, Point) {
    // Buttons are told apart by the addresses stored at binding.
    if (&button == m_close)
        close_button();
    else if (&button == m_title_button)
        show_glimro();
    else if (&button == m_copy)
        m_owner.show_contacts(1);
    else if (&button == m_menu_button)
        m_menu.open(std::u16string(chat_menu), u"", true);
}

// ---- Keys ----

bool FormChat::key_event(const KeyEvent& event) {
    // Ctrl is tracked before any handler can take the key, so no press or release of it is missed.
    if (event.key == KeyCode::Ctrl)
        m_control_held = event.down != 0;
    // The find bar, while it is open, takes the composer's keys.
    if (m_find.key_event(event))
        return true;
    EditWidget& typed = m_composer.edit();
    // Ctrl+Enter sends whether or not the edit is active.
    if (event.down && event.key == KeyCode::Enter && m_control_held) {
        m_composer.send();
        return true;
    }
    // Up leaves the composer only when the edit did not use the key itself.
    if (event.down && event.key == KeyCode::Up && typed.active() && !typed.key_event(event)) {
        leave_composer();
        return true;
    }
    if (typed.active() && (event.key == KeyCode::Down || event.key == KeyCode::PageUp ||
                           event.key == KeyCode::PageDown)) {
        // The list stays where it is while the composer is typed into.
        typed.key_event(event);
        return true;
    }
    // Keys not taken above go to the form's own handling. Down enters the composer only when that
    // handling left it unused.
    if (Form::key_event(event))
        return true;
    if (event.down && event.key == KeyCode::Down && !typed.active() && m_list) {
        // Past the last message: the composer.
        m_list->hide_highlight();
        typed.activate();
        return true;
    }
    // Back, when nothing else took it, acts like the close button.
    return close_on_back(event, [this] { close_button(); });
}

void FormChat::leave_composer() {
    m_composer.stop_typing();
    // The last message is highlighted, so moving up from the composer continues in the list.
    if (m_list && m_list->count() > 0)
        m_list->set_highlight(m_list->count() - 1);
}

void FormChat::close_button() {
    // A conversation started but never written to leaves no chat behind.
    if (m_chat && m_chat->messages.empty())
        if (std::optional<int> position = m_model.find_chat(m_chat->key)) {
            // The order is remove, forget, then notify, so listeners see the chat gone and no
            // longer held by this screen.
            m_model.remove_chat(*position);
            forget_chat();
            m_model.notify(chat_event::removed, *position, nullptr);
        }
    close_chat();
}

void FormChat::show_glimro() {
    if (!m_chat)
        return;
    std::u16string path;
    // When the program is installed it is started with the chat's number. Otherwise a chat with no
    // contact (-1) gets the link form offering it, and a chat with a contact shows that contact
    // through the contact store.
    if (is_installed(glimro_program, glimro_executable, path)) {
        log_stream() << "Glimro path:" << path << "\n";
        m_services.mark_external();
        m_services.execute_file(path, u"open:" + m_chat->number);
    } else if (m_chat->contact == -1) {
        m_link->set_texts(m_properties.lookup_text(u"NoGlimro"), m_properties.lookup_text(u"InstallGlimro"),
                          m_properties.lookup_text(u"AboutGlimro"));
        forms().show_form(*m_link, true);
    } else {
        m_services.mark_external();
        m_model.contact_store().show_contact(m_chat->contact, false);
    }
}

void FormChat::link_button(ButtonWidget& button) {
    const char16_t* key = nullptr;
    // Only the link form's two buttons have a link; any other button does nothing.
    if (&button == &m_link->install_button())
        key = u"InstallGlimroLink";
    else if (&button == &m_link->about_button())
        key = u"AboutGlimroLink";
    if (!key)
        return;
    m_services.mark_external();
    // The address launched is skin text looked up by the button's key.
    m_services.execute_file(m_properties.lookup_text(key), u"");
}

// ---- Menus ----

void FormChat::fill_chat_menu(std::vector<MenuEntry>& items) const {
    MenuEntry recipients{u"Recipients"};
    // The caption depends on whether the copy button is showing, that is, whether there are other
    // recipients.
    recipients.text = m_properties.lookup_text(m_copy->visible() ? u"ModifyRecipients" : u"AddRecipients");
    items.push_back(recipients);
    MenuEntry contact{u"ShowContact"};
    // A contact of -1 means the chat has no contact, as in the title button's handling.
    contact.text = m_properties.lookup_text(m_chat && m_chat->contact != -1 ? u"ViewContact" : u"AddContact");
    items.push_back(contact);
    for (const char16_t* name : {u"SendContact", u"Templates", u"Find", u"DeleteChat", u"Minimize", u"Cancel"})
        items.push_back(MenuEntry{name});
}

void FormChat::fill_message_menu(std::vector<MenuEntry>& items) const {
    const SmsRecord* message = selected_record();
    if (message) {
        // Numbers go on top, each above those found before it; web links
        // follow in text order.
        for (const std::u16string& link : message->content().links) {
            MenuEntry entry;
            if (is_web_link(link)) {
                // The command carries the link itself, for run_link_command to act on when the
                // entry is chosen.
                entry.name = std::u16string(visit_command) + link;
                entry.text = m_properties.lookup_text(u"Visit") + u" " + link;
                entry.extra = link;
                items.push_back(entry);
            } else {
                entry.name = std::u16string(call_command) + link;
                entry.text = m_properties.lookup_text(u"Call") + u" " + link;
                entry.extra = link;
                items.insert(items.begin(), entry);
            }
        }
    }
    if (message) {
        // Keys reach the attachments here, as the stylus reaches their chips.
        const std::vector<MessagePart>& parts = message->content().attachments;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            MenuEntry entry;
            // Each entry names its attachment by index, so the third gives "OpenAttachment 2",
            // which run_command parses back.
            entry.name = std::u16string(open_attachment_command) + platform::widen_utf8(std::to_string(i));
            entry.text = m_properties.lookup_text(u"OpenAttachment");
            // One attachment gets the plain caption. With more, each adds its name, or its content
            // type when it has none.
            if (parts.size() > 1)
                entry.text += u": " + (parts[i].name.empty() ? parts[i].content_type : parts[i].name);
            items.push_back(entry);
        }
    }
    for (const char16_t* name : {u"DeleteSMS", u"Forward", u"Resend", u"Cancel"})
        items.push_back(MenuEntry{name});
}

// Opening a menu arrives as the menu's name and fills its entries; any other command is a chosen
// entry and is run.
void FormChat::on_menu(const std::u16string& command, std::u16string&, std::vector<MenuEntry>& items) {
    if (command == chat_menu)
        fill_chat_menu(items);
    else if (command == message_menu)
        fill_message_menu(items);
    else
        run_command(command, items);
}

bool FormChat::run_command(const std::u16string& command, std::vector<MenuEntry>& items) {
    if (command == u"Recipients") {
        m_owner.show_contacts(1);
    } else if (command == u"ShowContact") {
        show_glimro();
    } else if (command == u"SendContact") {
        m_owner.show_contacts(0);
    } else if (command == u"Templates") {
        m_owner.show_templates(1);
    } else if (command == u"Find") {
        m_composer.stop_typing();
        m_find.open();
    } else if (command == u"DeleteChat") {
        // DeleteChat only asks again, adding a red confirmation and a cancel entry to the open
        // menu; ReallyDeleteChat does the deleting.
        MenuEntry really{u"ReallyDeleteChat"};
        really.style = u"MenuElementRed";
        items.push_back(really);
        items.push_back(MenuEntry{u"Cancel"});
    } else if (command == u"ReallyDeleteChat") {
        delete_chat();
    } else if (command == u"Minimize") {
        m_services.minimise();
    } else if (command == u"DeleteSMS") {
        delete_message(m_selected);
    } else if (command == u"Forward") {
        if (const SmsRecord* message = selected_record())
            m_owner.forward_text(message->text());
    } else if (command == u"Resend") {
        resend(m_selected);
    } else if (command.starts_with(open_attachment_command)) {
        const SmsRecord* message = selected_record();
        std::size_t n = 0;
        // The digits after the prefix are read as a decimal index; the entries made in
        // fill_message_menu hold only digits there.
        for (char16_t c : std::u16string_view(command).substr(open_attachment_command.size()))
            n = n * 10 + static_cast<std::size_t>(c - u'0');
        // The index is checked against the attachments of the message selected now.
        if (message && n < message->content().attachments.size())
            open_attachment(message->content().attachments[n]);
    } else if (!m_services.run_link_command(command)) {
        return false;
    }
    return true;
}

void FormChat::delete_chat() {
    if (!m_chat)
        return;
    // Every stored message is deleted before the chat leaves the model.
    for (const SmsRecord& message : std::as_const(m_chat->messages))
        m_model.delete_message(message);
    // A chat the model does not list is only closed.
    if (std::optional<int> position = m_model.find_chat(m_chat->key)) {
        m_model.remove_chat(*position);
        forget_chat();
        m_model.notify(chat_event::removed, *position, nullptr);
    }
    close_chat();
}

void FormChat::delete_message(int index) {
    if (!m_chat || index < 0 || index >= static_cast<int>(m_chat->messages.size()))
        return;
    // Both the model's delete_message and remove_message run, and the notify then reaches
    // on_document_refresh, which drops the row.
    m_model.delete_message(m_chat->messages[static_cast<std::size_t>(index)]);
    m_model.remove_message(*m_chat, index);
    m_selected = -1;
    m_model.notify(chat_event::message_removed, index, m_chat);
}

void FormChat::resend(int index) {
    if (!m_chat || index < 0 || index >= static_cast<int>(m_chat->messages.size()))
        return;
    // The message's text is handed to the composer's retype.
    m_composer.retype(m_chat->messages[static_cast<std::size_t>(index)].text());
}

// ---- Chat model events ----

void FormChat::on_document_refresh(const ChatEvent* event) {
    // Events without a chat, events for another chat, and events arriving before the list is bound
    // are ignored.
    if (!event || !m_chat || event->chat != m_chat || !m_list)
        return;
    switch (event->kind) {
    case chat_event::renamed:
        log_stream() << "FormChat :" << m_chat->name << " " << m_chat->number << "\n";
        refresh_header();
        break;
    case chat_event::message_added:
        end_flash();
        // The list learns of the new row before the find bar shifts its match past it.
        message_added(event->index);
        m_find.messages_moved(event->index, 1);
        break;
    case chat_event::message_removed:
        end_flash();
        m_list->item_removed(event->index);
        // The row now at the removed index is refreshed, because the message before it has
        // changed.
        m_list->refresh_item(event->index);
        m_find.messages_moved(event->index, -1);
        break;
    default:
        break;
    }
}

void FormChat::message_added(int index) {
    m_list->item_inserted(index);
    // An old message (an import) takes its place among the others; only the
    // newest one brings the view along.
    if (index + 1 == static_cast<int>(m_chat->messages.size()))
        m_list->scroll_to(index);
    set_text_by_id(u"title", m_chat->name.empty() ? m_chat->number : m_chat->name);
    // Messages arriving while the conversation is in view are read at once, and every record of
    // the chat is marked read, not only the new one.
    if (m_chat->unread > 0 && visible_on_top()) {
        for (const SmsRecord& record : std::as_const(m_chat->messages))
            set_sms_read(m_model.session(), record, true);
        m_chat->unread = 0;
        // The chat list and the unread total learn of it as when the
        // conversation is opened.
        m_owner.chat_read(*m_chat);
    }
}

// ---- The scroll bar ----

void FormChat::layout_vertical() {
    if (!m_list) {
        Form::layout_vertical();
        return;
    }
    // A conversation read at its end stays there as the room above the
    // composer changes (typing starts, the composer grows or shrinks).
    bool at_end = false;
    // (A conversation shorter than the list stays at its top.)
    if (!m_list->items().empty()) {
        const ListItem* first = m_list->items().front();
        const ListItem* last = m_list->items().back();
        // The list counts as scrolled when its first row is not message 0 or starts above the
        // list's top. at_end also needs the last message's row to end inside the list.
        bool scrolled = first->index() > 0 || first->position().y < m_list->position().y;
        at_end = scrolled && last->index() == m_list->count() - 1 &&
                 last->position().y + last->size().height <= m_list->position().y + m_list->size().height;
    }
    // The composer's current height reaches the borders before the form lays out, so this layout
    // already uses it.
    m_scroll_bar.follow_composer();
    // Held through the layout, the list keeps the rows at its end (they
    // move with its bottom edge and keep their pictures) instead of
    // dropping them with the bottom edge and making them again.
    if (at_end)
        m_list->hold_end();
    Form::layout_vertical();
    if (at_end)
        m_list->stay_at_end();
}

void FormChat::tick(double elapsed_seconds) {
    Form::tick(elapsed_seconds);
    if (!m_list)
        return;
    // The list has its size by now: the message can be brought into view.
    if (m_reveal >= 0) {
        m_list->keep_in_view(m_reveal);
        m_reveal = -1;
    }
    if (m_flash_left > 0) {
        // The countdown loses each frame's elapsed time, and the frame that takes it to 0 or below
        // ends the flash.
        m_flash_left -= elapsed_seconds;
        if (m_flash_left <= 0)
            end_flash();
    }
    // The scroll bar runs last, after the reveal, so the thumb follows this frame's list position.
    m_scroll_bar.update(m_chat);
}

// Frames keep coming while a flash counts down or a reveal waits for the next tick.
bool FormChat::animating() const { return m_flash_left > 0 || m_reveal >= 0 || Form::animating(); }

bool FormChat::pointer_button(const PointerEvent& event) {
    // The scroll bar sees the event first, and the form still handles it afterwards.
    m_scroll_bar.pointer_button(event);
    return Form::pointer_button(event);
}

void FormChat::pointer_move(const PointerEvent& event) {
    m_scroll_bar.pointer_move(event);
    Form::pointer_move(event);
}

}  // namespace parlex

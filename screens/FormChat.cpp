#include "screens/FormChat.h"

#include <cmath>

#include "messaging/model/ChatModel.h"
#include "messaging/store/LinkDetection.h"
#include "runtime/LinkActions.h"
#include "runtime/Log.h"
#include "runtime/ShellAccess.h"
#include "screens/FormMain.h"
#include "screens/SMSItem.h"
#include "screens/ScreenServices.h"
#include "screens/SkinFailure.h"
#include "screens/SmsCounter.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
#include "skin/tree/RequiredChild.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace parlex {

namespace {

constexpr std::u16string_view chat_menu = u"Chat";
constexpr std::u16string_view message_menu = u"SMS";
constexpr std::u16string_view glimro_program = u"Korva Glimro";
constexpr std::u16string_view glimro_executable = u"Glimro.exe";

// Rounds half up, as the scroll bar's positions are.
int round_half_up(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

FormChat::FormChat(const ScreenContext& context, Properties& properties, FormMain& owner)
    : Form(context.forms),
      m_properties(properties),
      m_model(context.model),
      m_services(context.services),
      m_menu(context.forms, *this, properties, u"Menu", u"MenuElement"),
      m_owner(owner) {
    m_model.add_listener(this);
    properties.add_listener(this);
    bind(properties);
}

FormChat::~FormChat() { m_properties.remove_listener(this); }

void FormChat::reload_skin(Properties& properties) { bind(properties); }

void FormChat::bind(Properties& properties) {
    m_list = nullptr;
    bind_required(properties, u"FormChat");
    m_title = &find_required_child(u"title");
    m_type = &find_required_child(u"type");
    m_symbols = &find_required_child(u"symbols");
    if (!properties.find_element(u"SMSItem"))
        throw vessik::NodeNotFoundInSkin(u"SMSItem");
    m_list = &required_child<VlistWidget>(*this, u"list");
    m_list->set_adapter(this);
    m_edit = &required_child<EditWidget>(*this, u"edit");
    m_edit->set_listener(this);
    m_close = &required_child<ButtonWidget>(*this, u"btnClose");
    m_title_button = &required_child<ButtonWidget>(*this, u"btnTitle");
    m_copy = &required_child<ButtonWidget>(*this, u"btnCopy");
    m_menu_button = &required_child<ButtonWidget>(*this, u"btnMenu");
    m_send = &required_child<ButtonWidget>(*this, u"btnSend");
    for (ButtonWidget* button : {m_close, m_title_button, m_copy, m_menu_button, m_send})
        button->set_button_listener(this);
    m_scroll = &find_required_child(u"scroll");
    m_scroll_button = &required_child<ButtonWidget>(*m_scroll, u"scroll_button");
    m_scroll_indicator = &m_scroll->find_required_child(u"scroll_indicator");
    m_list_border = m_list->border_min();
    m_scroll_button_border = m_scroll_button->border_min();
    m_panel_height = -1;
    m_link = std::make_unique<FormLink>(forms(), properties, *this);
    m_menu.reload_skin(properties);
    refresh_header();
    m_edit->set_native(true);
    if (m_chat)
        m_edit->set_text(m_chat->draft_text);
}

// ---- Chat and header ----

void FormChat::set_chat(Chat* chat) {
    m_chat = chat;
    m_selected = -1;
    load_composer();
    refresh_header();
}

std::u16string FormChat::recipients_text() const {
    std::u16string text;
    for (const PhoneEntry& entry : m_model.marked_entries()) {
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
        m_list->reset(count);
        m_list->scroll_to_end();
    }
    std::u16string recipients = recipients_text();
    m_copy->set_caption(m_properties.lookup_text(u"Copy") + u": " + recipients);
    m_copy->set_visible(!recipients.empty());
}

void FormChat::close_chat() {
    m_model.set_marked_key(u"");
    m_edit->deactivate();
    forms().close_form(*this);
    m_chat = nullptr;
}

bool FormChat::visible_on_top() const {
    return forms().top() == this && m_services.in_front();
}

// ---- The composer ----

void FormChat::load_composer() {
    if (!m_model.pending_text().empty()) {
        m_edit->set_text(m_model.pending_text());
        m_edit->activate();
        m_model.clear_pending_text();
    } else {
        m_edit->set_text(m_chat ? m_chat->draft_text : std::u16string());
    }
    update_counter();
}

void FormChat::update_counter() {
    const std::u16string& text = m_edit->text();
    set_text_by_id(u"symbols", sms_counter_text(count_sms_parts(text), m_properties.lookup_text(u"SMS")));
    if (m_chat)
        m_chat->draft_text = text;
}

void FormChat::send_message() {
    std::u16string text = m_edit->text();
    if (text.empty())
        return;
    std::vector<std::u16string> numbers = m_model.marked_numbers();
    // The log is read by others: it holds the recipients and the length of
    // the text, never the text.
    LogStream& log = log_stream();
    log << "send sms: " << static_cast<long long>(numbers.size()) << ":";
    for (const std::u16string& number : numbers)
        log << number << ";";
    log << "body:" << static_cast<long long>(count_sms_parts(text).characters) << "\n";
    if (m_model.create_and_submit(numbers, text)) {
        // The messaging program sends it in the background; the program
        // keeps the screen.
        m_services.execute_file(u"%windows%/tmail.exe", u"-RunInBKG");
        m_edit->set_text(u"");
        update_counter();
    }
    log_stream() << "after send\n";
    m_edit->deactivate();
}

void FormChat::widget_event(Widget& widget) {
    if (&widget == m_edit)
        update_counter();
}

// ---- The list of messages ----

ListItem* FormChat::make_item(VlistWidget& list, int index) {
    if (!m_chat || index < 0 || index >= static_cast<int>(m_chat->messages.size()))
        return nullptr;
    SmsRecord& message = m_chat->messages[static_cast<std::size_t>(index)];
    if (!ensure_read(m_model.session(), message))
        return nullptr;
    if (message.content().links.empty())
        detect_links(message);
    const SmsRecord* previous = nullptr;
    if (index > 0) {
        SmsRecord& before = m_chat->messages[static_cast<std::size_t>(index - 1)];
        if (ensure_read(m_model.session(), before))
            previous = &before;
    }
    std::unique_ptr<SMSItem> item;
    with_skin(m_properties, [&] { item = std::make_unique<SMSItem>(&list, m_properties, m_chat); });
    item->set_index(index);
    item->show(message, previous);
    return item.release();
}

void FormChat::item_clicked(VlistWidget&, int index) {
    m_selected = index;
    m_menu.open(std::u16string(message_menu), u"", true);
}

SmsRecord* FormChat::selected_record() const {
    if (!m_chat || m_selected < 0 || m_selected >= static_cast<int>(m_chat->messages.size()))
        return nullptr;
    return &m_chat->messages[static_cast<std::size_t>(m_selected)];
}

// ---- Buttons ----

void FormChat::clicked(ButtonWidget& button, Point) {
    if (&button == m_close)
        close_button();
    else if (&button == m_title_button)
        show_glimro();
    else if (&button == m_copy)
        m_owner.show_contacts(1);
    else if (&button == m_menu_button)
        m_menu.open(std::u16string(chat_menu), u"", true);
    else if (&button == m_send)
        send_message();
}

void FormChat::close_button() {
    // A conversation started but never written to leaves no chat behind.
    if (m_chat && m_chat->messages.empty())
        if (std::optional<int> position = m_model.find_chat(m_chat->key)) {
            m_model.remove_chat(*position);
            m_chat = nullptr;
            m_model.notify(chat_event::removed, *position, nullptr);
        }
    close_chat();
}

void FormChat::show_glimro() {
    if (!m_chat)
        return;
    std::u16string path;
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
    if (&button == &m_link->install_button())
        key = u"InstallGlimroLink";
    else if (&button == &m_link->about_button())
        key = u"AboutGlimroLink";
    if (!key)
        return;
    m_services.mark_external();
    m_services.execute_file(m_properties.lookup_text(key), u"");
}

// ---- Menus ----

void FormChat::fill_chat_menu(std::vector<MenuEntry>& items) const {
    MenuEntry recipients{u"Recipients"};
    recipients.text = m_properties.lookup_text(m_copy->visible() ? u"ModifyRecipients" : u"AddRecipients");
    items.push_back(recipients);
    MenuEntry contact{u"ShowContact"};
    contact.text = m_properties.lookup_text(m_chat && m_chat->contact != -1 ? u"ViewContact" : u"AddContact");
    items.push_back(contact);
    for (const char16_t* name : {u"SendContact", u"Templates", u"DeleteChat", u"Minimize", u"Cancel"})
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
    for (const char16_t* name : {u"DeleteSMS", u"Forward", u"Resend", u"Cancel"})
        items.push_back(MenuEntry{name});
}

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
    } else if (command == u"DeleteChat") {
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
    } else if (!m_services.run_link_command(command)) {
        return false;
    }
    return true;
}

void FormChat::delete_chat() {
    if (!m_chat)
        return;
    for (const SmsRecord& message : std::as_const(m_chat->messages))
        m_model.delete_message(message);
    if (std::optional<int> position = m_model.find_chat(m_chat->key)) {
        m_model.remove_chat(*position);
        m_chat = nullptr;
        m_model.notify(chat_event::removed, *position, nullptr);
    }
    close_chat();
}

void FormChat::delete_message(int index) {
    if (!m_chat || index < 0 || index >= static_cast<int>(m_chat->messages.size()))
        return;
    m_model.delete_message(m_chat->messages[static_cast<std::size_t>(index)]);
    m_model.remove_message(*m_chat, index);
    m_selected = -1;
    m_model.notify(chat_event::message_removed, index, m_chat);
}

void FormChat::resend(int index) {
    if (!m_chat || index < 0 || index >= static_cast<int>(m_chat->messages.size()))
        return;
    m_edit->set_text(m_chat->messages[static_cast<std::size_t>(index)].text());
    m_edit->activate();
    update_counter();
}

// ---- Chat model events ----

void FormChat::on_document_refresh(const ChatEvent* event) {
    if (!event || !m_chat || event->chat != m_chat || !m_list)
        return;
    switch (event->kind) {
    case chat_event::renamed:
        log_stream() << "FormChat :" << m_chat->name << " " << m_chat->number << "\n";
        refresh_header();
        break;
    case chat_event::message_added:
        message_added(event->index);
        break;
    case chat_event::message_removed:
        m_list->item_removed(event->index);
        m_list->refresh_item(event->index);
        break;
    default:
        break;
    }
}

void FormChat::message_added(int index) {
    m_list->item_inserted(index);
    m_list->scroll_to(index);
    set_text_by_id(u"title", m_chat->name.empty() ? m_chat->number : m_chat->name);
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

void FormChat::tick(double elapsed_seconds) {
    Form::tick(elapsed_seconds);
    update_scroll_bar();
}

void FormChat::update_scroll_bar() {
    if (!m_list || !m_copy->parent())
        return;
    int panel = m_copy->parent()->size().height;
    if (panel != m_panel_height) {
        m_panel_height = panel;
        m_list->set_borders(Point{m_list_border.x, m_list_border.y + panel}, m_list->border_max());
        m_scroll_button->set_borders(Point{m_scroll_button_border.x, m_scroll_button_border.y + panel},
                                     m_scroll_button->border_max());
        layout_vertical();
        m_scroll->layout_vertical();
    }
    VlistWidget::VisibleRange range = m_list->visible_range();
    double shown = range.bottom - range.top;
    m_scroll->set_visible(shown < 1);
    if (shown < 1) {
        int track = m_scroll_button->size().height;
        int y1 = round_half_up(range.top * track);
        int y2 = round_half_up(range.bottom * track);
        Point border = m_scroll_indicator->border_min();
        Point size = m_scroll_indicator->design_size();
        int top = m_scroll_button_border.y + panel + y1;
        if (border.y != top || size.y != y2 - y1) {
            m_scroll_indicator->set_borders(Point{border.x, top}, m_scroll_indicator->border_max());
            m_scroll_indicator->set_design_size(Point{size.x, y2 - y1});
            m_scroll_indicator->mark_measure_stale();
            m_scroll->layout_vertical();
            m_scroll->mark_redraw();
        }
    }
    if (m_scroll_request >= 0 && m_chat) {
        int count = static_cast<int>(m_chat->messages.size());
        int target = round_half_up(count * std::max(0.0, m_scroll_request - shown / 2));
        m_list->scroll_to(target);
        m_scroll_request = -1.0;
    }
}

void FormChat::set_scroll_request(int pointer_y) {
    int height = m_scroll_button->size().height;
    m_scroll_request = height < 1 ? 0.0 : static_cast<double>(pointer_y - m_scroll_button->position().y) / height;
}

bool FormChat::pointer_button(const PointerEvent& event) {
    if (event.pressed && m_scroll_button && m_scroll_button->effectively_visible() &&
        m_scroll_button->hit_test(Point{event.x, event.y})) {
        m_scroll_pressed = true;
        set_scroll_request(event.y);
    } else if (!event.pressed) {
        m_scroll_pressed = false;
    }
    return Form::pointer_button(event);
}

void FormChat::pointer_move(const PointerEvent& event) {
    if (m_scroll_pressed)
        set_scroll_request(event.y);
    Form::pointer_move(event);
}

}  // namespace parlex

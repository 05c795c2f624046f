/*
 * Owns the single chat model's lifetime and the chat-list primitives the update builds on. The
 * constructor claims the singleton and loads the cache file. A failed load empties the chats; a
 * good one leaves them unconfirmed until confirm_cache checks them against the store. Helpers key
 * records to chats, order chats newest first and keep the sorted known-identifier lists in step
 * with deletions.
 */
#include "messaging/model/ChatModel.h"

#include <algorithm>

#include "messaging/settings/MessagingSettings.h"
#include "runtime/FatalSingleton.h"
#include "runtime/Log.h"

namespace parlex {

// A listener that outlives the model finds no current singleton and skips unregistering.
ChatListener::~ChatListener() {
    if (ChatModel* model = platform::Singleton<ChatModel>::current())
        model->remove_listener(this);
}

ChatModel::ChatModel(platform::DeviceDatabase& database, CacheCheck check) : m_database(database) {
    claim_singleton(*this);
    m_session = std::make_unique<SmsSession>(database);
    m_contact_store = std::make_unique<ContactStore>(this, &database);
    if (!load_cache()) {
        log_stream() << "load_cache failed\n";
        clear_chats();
    } else {
        m_cache_unconfirmed = true;
        if (check == CacheCheck::AtLoad)
            confirm_cache(false);
    }
    apply_messaging_settings();
    set_app_notification(message_notification_name, message_command_line());
    read_alerts_setting(m_alerts);
}

ChatModel::~ChatModel() {
    if (!m_alerts)
        stop_app_notification(message_notification_name);
    m_numbers.clear();
    m_contact_store.reset();
    m_pending_text.clear();
    m_marked_key.clear();
    m_alert_record.reset();
    for (auto& known : m_known)
        known.clear();
    m_chats.clear();
    m_session.reset();
    m_listeners.clear();
    platform::Singleton<ChatModel>::release(*this);
}

void ChatModel::add_listener(ChatListener* listener) { m_listeners.push_back(listener); }

void ChatModel::remove_listener(ChatListener* listener) {
    // Erase-remove drops every occurrence, so a listener added twice is removed entirely.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void ChatModel::notify(const ChatEvent& event) {
    // size() is read afresh each step, so listeners appended from a callback are also reached.
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->on_document_refresh(&event);
}

std::optional<int> ChatModel::find_chat(std::u16string_view key) const {
    for (std::size_t i = 0; i < m_chats.size(); ++i)
        if (m_chats[i]->key == key)
            return static_cast<int>(i);
    return std::nullopt;
}

void ChatModel::clear_chats() {
    m_chats.clear();
    m_known_pending = false;
    for (auto& known : m_known)
        known.clear();
}

void ChatModel::confirm_cache(bool notify_listeners) {
    if (!m_cache_unconfirmed)
        return;
    m_cache_unconfirmed = false;
    ensure_known_ids();
    // The check has seen every stored message the file lacks stand after
    // the newest it names, where the plain scan of the update looks: the
    // inbox needs no deep scan for them.
    m_deep_inbox_scan = false;
    if (cache_matches_store())
        return;
    // The next update then reads every stored message, as without a file.
    log_stream() << "load_cache: stale, rebuilding\n";
    // Removing bottom-up keeps each event's position valid for listeners mirroring the list: three
    // chats give events at 2, 1, then 0.
    for (int position = chat_count() - 1; position >= 0; --position) {
        remove_chat(position);
        if (notify_listeners)
            notify(chat_event::removed, position, nullptr);
    }
    // With the known lists empty, every identifier the scans meet is new, so they walk back
    // through the whole folder.
    clear_chats();
}

void ChatModel::remove_chat(int position) { m_chats.erase(m_chats.begin() + position); }

Chat& ChatModel::insert_chat(int position, std::unique_ptr<Chat> chat) {
    return **m_chats.insert(m_chats.begin() + position, std::move(chat));
}

void ChatModel::remove_message(Chat& chat, int position) { chat.messages.erase_at(static_cast<std::size_t>(position)); }

const SmsRecord& ChatModel::newest_record(const Chat& chat) {
    // A static default record serves every empty chat, so the returned reference stays valid for
    // the whole run.
    static const SmsRecord empty;
    return chat.messages.empty() ? empty : chat.messages.back();
}

std::unique_ptr<Chat> ChatModel::chat_from_record(const SmsRecord& record) {
    auto chat = std::make_unique<Chat>();
    // A report lands in the chat of the number it reports on.
    if (record.report() == ReportKind::Delivery || record.report() == ReportKind::NonDelivery) {
        std::u16string number = extract_number(record.text());
        if (!number.empty()) {
            chat->number = number;
            chat->key = chat_key(number);
            if (chat->key.empty())
                chat->key = number;
            return chat;
        }
    }
    Party party = record.party();
    chat->name = std::move(party.name);
    chat->number = std::move(party.address);
    chat->set_key_from_number_and_name();
    return chat;
}

std::u16string ChatModel::chat_key_of(const SmsRecord& record) {
    if (record.report() == ReportKind::Delivery || record.report() == ReportKind::NonDelivery) {
        std::u16string number = extract_number(record.text());
        if (!number.empty()) {
            std::u16string key = chat_key(number);
            return key.empty() ? number : key;
        }
    }
    const SmsContent& c = record.content();
    const Party* party = &c.party;
    Party none;
    // A sent message keys to its first recipient, or to an empty party when it has none.
    if (record.sent_by_user())
        party = c.recipients.empty() ? &none : &c.recipients.front();
    std::u16string key = chat_key(party->address);
    // Without a key from the address, the address itself, else the name, becomes the key.
    if (key.empty())
        key = party->address.empty() ? party->name : party->address;
    return key;
}

bool ChatModel::chat_before(const Chat& a, const Chat& b) {
    if (a.key == b.key)
        return false;
    int order = compare(newest_record(a), newest_record(b));
    // A positive compare means a's newest record is later, so a goes first; equal times fall back
    // to key order.
    if (order != 0)
        return order > 0;
    return a.key > b.key;
}

void ChatModel::delete_message(const SmsRecord& record) {
    m_session->delete_message(record.folder, record.id);
    // Outbox identifiers are left alone here; the update's outbox refresh rebuilds that list from
    // the folder.
    if (record.folder == FolderKind::Outbox)
        return;
    ensure_known_ids();
    auto& known = m_known[folder_index(record.folder)];
    // The list is sorted, so lower_bound finds the id; an absent id leaves it unchanged.
    auto it = std::lower_bound(known.begin(), known.end(), record.id);
    if (it != known.end() && *it == record.id)
        known.erase(it);
}

}  // namespace parlex

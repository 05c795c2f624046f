#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "messaging/contacts/ContactListener.h"
#include "messaging/contacts/ContactStore.h"
#include "messaging/contacts/PhoneEntry.h"
#include "messaging/model/Chat.h"
#include "messaging/model/ChatEvent.h"
#include "messaging/store/SmsSession.h"
#include "platform/WindowTypes.h"

namespace parlex {

// The chats, kept for the whole run: the store session, the chat list with
// the most recently active on top, the identifiers already filed into chats,
// the number list of contacts and chats, and the listeners that are told of
// every change. Exactly one exists at a time.
class ChatModel : public ContactListener {
public:
    // When the chats read from the cache file are checked against the
    // store: while the model is made, or at the first update (or the first
    // confirm_cache), so that a start can show the cached list before it
    // reads the whole store.
    enum class CacheCheck { AtLoad, AtFirstUpdate };

    // The model of the SMS store and the contacts in the device's
    // database, which outlives it.
    explicit ChatModel(platform::DeviceDatabase& database, CacheCheck check = CacheCheck::AtLoad);
    ~ChatModel() override;
    ChatModel(const ChatModel&) = delete;
    ChatModel& operator=(const ChatModel&) = delete;

    void add_listener(ChatListener* listener);
    void remove_listener(ChatListener* listener);
    void notify(const ChatEvent& event);
    void notify(std::int32_t kind, std::int32_t index, Chat* chat) { notify(ChatEvent{kind, index, chat}); }

    int chat_count() const { return static_cast<int>(m_chats.size()); }
    Chat& chat(int position) { return *m_chats[static_cast<std::size_t>(position)]; }
    const Chat& chat(int position) const { return *m_chats[static_cast<std::size_t>(position)]; }
    // Position of the first chat with this key, or none.
    std::optional<int> find_chat(std::u16string_view key) const;
    // Destroys every chat and forgets every known identifier.
    void clear_chats();
    // Destroys the chat; the caller sends event 3.
    void remove_chat(int position);
    // Puts the chat at the position (0 is the top) and returns it; the
    // caller tells whoever must know.
    Chat& insert_chat(int position, std::unique_ptr<Chat> chat);
    // Destroys the record; the caller sends event 6.
    void remove_message(Chat& chat, int position);
    // The last record of a chat, or an empty record.
    static const SmsRecord& newest_record(const Chat& chat);
    static std::unique_ptr<Chat> chat_from_record(const SmsRecord& record);
    // The key chat_from_record would give the record's chat, without making the chat.
    static std::u16string chat_key_of(const SmsRecord& record);
    // Whether a sorts before b in the chat list order (newest last message first).
    static bool chat_before(const Chat& a, const Chat& b);

    const std::u16string& pending_text() const { return m_pending_text; }
    void set_pending_text(std::u16string text) { m_pending_text = std::move(text); }
    void clear_pending_text() { m_pending_text.clear(); }

    SmsSession& session() { return *m_session; }
    // The device's database the store lives in, for what reads it beside
    // the session (the search of message texts).
    platform::DeviceDatabase& database() { return m_database; }
    bool alerts() const { return m_alerts; }
    void set_alerts(bool alerts) { m_alerts = alerts; }
    void set_deep_inbox_scan() { m_deep_inbox_scan = true; }
    // The newest unread received message of the last update, taken out.
    std::unique_ptr<SmsRecord> take_alert_record() { return std::move(m_alert_record); }
    const SmsRecord* alert_record() const { return m_alert_record.get(); }
    const std::vector<EntryId>& known_ids(FolderKind kind) const {
        ensure_known_ids();
        return m_known[folder_index(kind)];
    }

    // One poll of the store, and of the contact change log for the
    // subscribed window; true when a record was added to a chat.
    bool update_chats(bool notify, ProgressReceiver* progress);
    // The start-up load: the update, the contacts and the subscription to
    // contact changes (with the window, when there is one).
    void load_chats(ProgressReceiver* progress, platform::WindowHandle window = platform::no_window);

    // Deletes the stored message and forgets its identifier.
    void delete_message(const SmsRecord& record);
    bool create_and_submit(const std::vector<std::u16string>& numbers, std::u16string_view text) {
        return m_session->create_and_submit(numbers, text);
    }

    // The chat cache file.
    void save_cache();
    bool load_cache();
    // Checks the chats read from the cache file against the store, once:
    // when the store no longer matches them they are all taken out (event
    // 3 for each when notify is set) and the next update reads every stored
    // message. Call it before taking a chat that a screen will keep.
    void confirm_cache(bool notify);
    // Whether the chats read from the cache file still wait for that check.
    bool cache_unconfirmed() const { return m_cache_unconfirmed; }

    // Contacts and the number list.
    ContactStore& contact_store() { return *m_contact_store; }
    const std::vector<PhoneEntry>& number_list() const { return m_numbers; }
    // A number as the chats show who it is: the name of its chat, else of
    // the contact it belongs to, else the number itself.
    std::u16string shown_name(std::u16string_view number) const;
    void load_contacts();
    bool add_contact_numbers(const ContactRecord& contact);
    void match_chats();
    void remove_contact_numbers(std::int32_t contact);
    void set_marked_key(std::u16string key);
    const std::u16string& marked_key() const { return m_marked_key; }
    std::vector<PhoneEntry> marked_entries() const;
    std::vector<std::u16string> marked_numbers() const;
    int find_or_add_entry(const PhoneEntry& entry);
    // Marks or unmarks the entry at that position as a recipient; the
    // order stays until the next sort.
    void set_entry_marked(int position, bool marked);
    void sort_marked_first();
    static bool entry_before(const PhoneEntry& a, const PhoneEntry& b);

    // ContactListener
    void contact_added(ContactStore& store, const ContactRecord& contact) override;
    void progress(ContactStore& store, int index, int count) override;
    void contact_changed(ContactStore& store, std::int32_t contact) override;
    void contact_removed(ContactStore& store, std::int32_t contact) override;

private:
    // The steps of an update, in order. The identifiers in the folders that
    // no chat holds yet (the outbox's all, in `outbox`); their count.
    std::size_t find_new_ids(std::array<std::vector<EntryId>, folder_count>& found, std::vector<EntryId>& outbox,
                             ProgressReceiver* progress);
    // Finds the new messages, refreshes the outbox and reads the new ones
    // into the pool, all from one snapshot of the store; true when a
    // message could not be read.
    bool read_store(std::vector<SmsRecord>& pool, bool notify, ProgressReceiver* progress);
    // Files the pool's records, in time order, into their chats at the
    // place of their time; the chats touched leave the list and are
    // returned. Keeps the newest unread message for the alert.
    std::vector<std::unique_ptr<Chat>> file_records(std::vector<SmsRecord>& pool, bool notify,
                                                    ProgressReceiver* progress);
    // Puts the touched chats back at the place of their newest message.
    void place_chats(std::vector<std::unique_ptr<Chat>> touched, bool notify);

    void scan_folder(FolderKind kind, std::vector<EntryId>& found);
    // Every identifier the folder holds now, in table order.
    std::vector<EntryId> folder_ids(FolderKind kind);
    // Takes the outbox records whose identifiers are not in the outbox any
    // more out of their chats; the known outbox list becomes those that stay.
    void refresh_outbox(std::vector<EntryId> outbox, bool notify);
    // Reads the found messages into the pool and files their identifiers
    // as known; true when a message could not be read.
    bool read_new_messages(const std::array<std::vector<EntryId>, folder_count>& found, std::size_t total,
                           ProgressReceiver* progress, std::vector<SmsRecord>& pool);
    // The known identifier lists from the chats' records, when the cache
    // file's chats were read and the lists not made yet.
    void ensure_known_ids() const;
    // Whether the chats loaded from the cache file still tell what the store holds.
    bool cache_matches_store();
    bool cache_folder_matches_store(FolderKind kind);
    // Points every record's identifier into the cache bytes just written.
    void adopt_cache_image(std::span<const std::span<const std::uint8_t>> pieces);

    std::vector<ChatListener*> m_listeners;
    platform::DeviceDatabase& m_database;
    std::unique_ptr<SmsSession> m_session;
    std::vector<std::unique_ptr<Chat>> m_chats;
    // Made from the chats on first need after a cache load (a start that
    // shows the cached list needs none of them).
    mutable std::array<std::vector<EntryId>, folder_count> m_known;
    mutable bool m_known_pending = false;
    std::unique_ptr<SmsRecord> m_alert_record;
    bool m_deep_inbox_scan = true;
    bool m_cache_unconfirmed = false;
    bool m_alerts = true;
    std::u16string m_marked_key;
    std::u16string m_pending_text;
    std::unique_ptr<ContactStore> m_contact_store;
    std::vector<PhoneEntry> m_numbers;
    // The cache file's bytes that a save writes field by field, kept so
    // that the next save needs no new memory for them.
    std::vector<std::uint8_t> m_cache_image;

    friend class ChatCache;
};

}  // namespace parlex

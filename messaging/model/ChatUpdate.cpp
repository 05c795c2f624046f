// The once-a-second poll: finds the identifiers in the four folders that no
// chat holds yet, reads those messages, files them into chats, moves the
// touched chats to the top and tells the listeners.

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "messaging/model/ChatModel.h"
#include "messaging/settings/MessagingSettings.h"
#include "messaging/store/PropertyTags.h"
#include "runtime/Log.h"
#include "runtime/Stopwatch.h"

namespace parlex {

namespace {

// The scan looks at this many positions at a time, from the end of the table.
constexpr std::int32_t scan_window = 10;

bool contains_sorted(const std::vector<EntryId>& list, const EntryId& id) {
    return std::binary_search(list.begin(), list.end(), id);
}

// Puts the records in the order of compare, keeping the order of equal
// ones. A first load sorts a hundred thousand records whose times sit in
// separate content blocks: the times are gathered once into a flat array
// and sorted there, with the position as the last key so that the result
// is the stable order, and the records are then moved once.
void sort_pool(std::vector<SmsRecord>& pool) {
    struct Key {
        std::uint64_t time;
        std::uint32_t index;
    };
    std::vector<Key> keys;
    keys.reserve(pool.size());
    for (std::size_t i = 0; i < pool.size(); ++i)
        keys.push_back({pool[i].content().time.file_time(), static_cast<std::uint32_t>(i)});
    std::sort(keys.begin(), keys.end(), [&pool](const Key& a, const Key& b) {
        if (a.time != b.time)
            return a.time < b.time;
        int order = EntryId::compare(pool[a.index].id, pool[b.index].id);
        if (order != 0)
            return order < 0;
        return a.index < b.index;
    });
    std::vector<SmsRecord> sorted;
    sorted.reserve(pool.size());
    for (const Key& key : keys)
        sorted.push_back(std::move(pool[key.index]));
    pool.swap(sorted);
}

}  // namespace

void ChatModel::scan_folder(FolderKind kind, std::vector<EntryId>& found) {
    bool deep = kind == FolderKind::Inbox && m_deep_inbox_scan;
    if (deep)
        m_deep_inbox_scan = false;
    const auto& known = m_known[folder_index(kind)];
    std::int32_t end = m_session->get_length(kind);
    if (end <= 0)
        return;
    for (;;) {
        bool window_found = false;
        for (std::int32_t position = std::max(end - scan_window, 0); position < end; ++position) {
            EntryId id = m_session->get_id(kind, position);
            if (!id.empty() && !contains_sorted(known, id)) {
                found.push_back(std::move(id));
                window_found = true;
                deep = false;
            }
        }
        // A folder the store cannot read would answer every position below
        // with nothing, however far a deep scan walks.
        if ((!window_found && !deep) || !m_session->readable(kind))
            return;
        end -= scan_window;
        if (end <= 0)
            return;
    }
}

std::vector<EntryId> ChatModel::folder_ids(FolderKind kind) {
    std::vector<EntryId> ids;
    std::int32_t length = m_session->get_length(kind);
    for (std::int32_t position = 0; position < length && m_session->readable(kind); ++position) {
        EntryId id = m_session->get_id(kind, position);
        if (!id.empty())
            ids.push_back(std::move(id));
    }
    return ids;
}

void ChatModel::refresh_outbox(std::vector<EntryId> outbox, bool notify_listeners) {
    sort_entry_ids(outbox);
    auto& known = m_known[folder_index(FolderKind::Outbox)];
    known.clear();
    known.reserve(outbox.size());
    for (auto chat_it = m_chats.rbegin(); chat_it != m_chats.rend(); ++chat_it) {
        Chat& chat = **chat_it;
        for (int i = static_cast<int>(chat.messages.size()) - 1; i >= 0; --i) {
            const SmsRecord& record = std::as_const(chat.messages)[static_cast<std::size_t>(i)];
            if (record.folder != FolderKind::Outbox)
                continue;
            if (contains_sorted(outbox, record.id)) {
                known.push_back(record.id);
            } else {
                if (notify_listeners)
                    notify(chat_event::message_removed, i, &chat);
                remove_message(chat, i);
            }
        }
    }
    // A message sent to several people stands in several chats.
    sort_entry_ids(known);
    known.erase(std::unique(known.begin(), known.end()), known.end());
}

bool ChatModel::read_new_messages(const std::array<std::vector<EntryId>, folder_count>& found, std::size_t total,
                                  ProgressReceiver* progress, std::vector<SmsRecord>& pool) {
    pool.reserve(total);
    bool reopen = false;
    std::size_t handled = 0;
    for (FolderKind kind : all_folders) {
        int k = folder_index(kind);
        std::vector<EntryId> read_ids;
        for (auto& id : found[static_cast<std::size_t>(k)]) {
            SmsRecord record(id, kind);
            if (!ensure_read(*m_session, record)) {
                log_stream() << " can't read" << k << "\n";
                reopen = true;
            } else {
                read_ids.push_back(id);
                std::size_t recipients = record.content().recipients.size();
                if (k >= 1 && recipients >= 2) {
                    log_stream() << " recipients:" << static_cast<unsigned long>(recipients) << "\n";
                    // One copy per further recipient, so that a message to
                    // several people shows in the chat of each of them.
                    std::vector<Party> all = record.content().recipients;
                    pool.push_back(record);
                    for (std::size_t j = 1; j < all.size(); ++j) {
                        SmsRecord copy = record;
                        copy.edit().recipients = {all[j]};
                        pool.push_back(std::move(copy));
                    }
                } else {
                    pool.push_back(std::move(record));
                }
                if (progress)
                    progress->progress(0.2 + 0.6 * static_cast<double>(handled) / static_cast<double>(total));
            }
            ++handled;
        }
        // The known list stays sorted: the new identifiers are sorted on
        // their own and merged in.
        auto& known = m_known[static_cast<std::size_t>(k)];
        sort_entry_ids(read_ids);
        if (read_ids.size() <= 16) {
            // A poll brings a message or two: each goes to its place.
            for (auto& id : read_ids)
                known.insert(std::upper_bound(known.begin(), known.end(), id), std::move(id));
        } else {
            auto middle = static_cast<std::ptrdiff_t>(known.size());
            known.insert(known.end(), std::make_move_iterator(read_ids.begin()),
                         std::make_move_iterator(read_ids.end()));
            std::inplace_merge(known.begin(), known.begin() + middle, known.end());
        }
    }
    return reopen;
}

bool ChatModel::update_chats(bool notify_listeners, ProgressReceiver* progress) {
    log_stream() << "update_chats " << notify_listeners << "\n";
    Stopwatch stopwatch;
    m_alert_record.reset();
    confirm_cache(notify_listeners);
    // Contact changes ride on the same once-a-second poll: their messages
    // reach the window through the message loop, as the store's do.
    m_contact_store->poll();

    std::uint64_t failed_reads = m_session->failed_reads();
    std::vector<SmsRecord> pool;
    bool reopen = false;
    {
        // Phases 1 to 3 only read the store: they see one state of it.
        SmsSession::Snapshot snapshot(*m_session);

        // Phase 1: the identifiers no chat holds yet. The outbox is read
        // whole: it is short, and Phase 2 needs every message still in it.
        std::array<std::vector<EntryId>, folder_count> found;
        std::vector<EntryId> outbox;
        std::size_t total = 0;
        for (FolderKind kind : all_folders) {
            int k = folder_index(kind);
            auto& list = found[static_cast<std::size_t>(k)];
            if (kind == FolderKind::Outbox) {
                outbox = folder_ids(kind);
                for (auto& id : outbox)
                    if (!contains_sorted(m_known[static_cast<std::size_t>(k)], id))
                        list.push_back(id);
            } else {
                scan_folder(kind, list);
            }
            total += list.size();
            if (progress)
                progress->progress(k * 0.05);
        }
        log_stream() << " find new ids id_pul_size:" << static_cast<unsigned long>(total) << " time:"
                     << stopwatch.lap() << "\n";

        // Phase 2: messages that left the outbox leave their chats; those
        // still waiting there stay. An outbox that could not be read says
        // nothing about which left.
        if (!m_known[folder_index(FolderKind::Outbox)].empty() && m_session->readable(FolderKind::Outbox))
            refresh_outbox(std::move(outbox), notify_listeners);
        log_stream() << " refresh outbox time:" << stopwatch.lap() << "\n";

        // Phase 3: read the new messages into the record pool.
        if (total > 0)
            reopen = read_new_messages(found, total, progress, pool);
    }
    // A read the store failed (damage, an I/O error) is met like a message
    // that cannot be read: the next poll tries again on a new session. The
    // cache is not saved from such a run, which would keep what a damaged
    // store happened to give as the whole history.
    bool store_failed = m_session->failed_reads() != failed_reads;
    if (reopen || store_failed)
        m_session = std::make_unique<SmsSession>(m_database);
    if (pool.empty())
        return false;
    log_stream() << " read sms sms_pul_size:" << static_cast<unsigned long>(pool.size()) << " time:"
                 << stopwatch.lap() << "\n";
    sort_pool(pool);

    // Phase 4: file every record into the chat of its key.
    std::vector<std::unique_ptr<Chat>> chat_pool;
    std::unordered_map<std::u16string, Chat*> pool_by_key;
    int newest_unread = -1;
    Chat* newest_unread_chat = nullptr;
    std::size_t newest_unread_position = 0;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        SmsRecord& record = pool[i];
        std::u16string key = chat_key_of(record);
        Chat* chat = nullptr;
        if (auto it = pool_by_key.find(key); it != pool_by_key.end()) {
            chat = it->second;
        } else {
            if (auto position = find_chat(key)) {
                chat_pool.push_back(std::move(m_chats[static_cast<std::size_t>(*position)]));
                m_chats.erase(m_chats.begin() + *position);
                if (notify_listeners)
                    notify(chat_event::removed, *position, nullptr);
            } else {
                chat_pool.push_back(chat_from_record(record));
            }
            chat = chat_pool.back().get();
            pool_by_key.emplace(chat->key, chat);
        }
        bool unread_received = record.folder == FolderKind::Inbox && (record.flags() & message_flag::read) == 0;
        if (unread_received) {
            chat->unread += 1;
            newest_unread = static_cast<int>(i);
            newest_unread_chat = chat;
            newest_unread_position = chat->messages.size();
        }
        chat->messages.push_back(std::move(record));
        if (notify_listeners)
            notify(chat_event::message_added, static_cast<std::int32_t>(chat->messages.size()) - 1, chat);
        if (progress)
            progress->progress(0.8 + 0.2 * static_cast<double>(i) / static_cast<double>(pool.size()));
    }
    log_stream() << " fill chat_pul time:" << stopwatch.lap() << "\n";

    // Phase 5: the touched chats go to the top, newest first.
    std::stable_sort(chat_pool.begin(), chat_pool.end(),
                     [](const auto& a, const auto& b) { return chat_before(*a, *b); });
    for (std::size_t i = 0; i < chat_pool.size(); ++i) {
        m_chats.insert(m_chats.begin() + static_cast<std::ptrdiff_t>(i), std::move(chat_pool[i]));
        if (notify_listeners)
            notify(chat_event::inserted, static_cast<std::int32_t>(i), nullptr);
    }
    if (m_alerts && newest_unread >= 0)
        m_alert_record = std::make_unique<SmsRecord>(newest_unread_chat->messages[newest_unread_position]);
    write_unread_total(*this);
    if (!store_failed)
        save_cache();
    log_stream() << " modify chats time:" << stopwatch.lap() << "\n";
    return true;
}

void ChatModel::load_chats(ProgressReceiver* progress, platform::WindowHandle window) {
    Stopwatch stopwatch;
    // Chats from the cache file that wait for their check are shown as
    // they are; the first poll checks them and brings what is new.
    if (!m_cache_unconfirmed)
        update_chats(false, progress);
    log_stream() << "update_chats time:" << stopwatch.lap() << "\n";
    load_contacts();
    if (window != platform::no_window)
        m_contact_store->subscribe(window);
    log_stream() << "load_contacts time:" << stopwatch.lap() << "\n";
}

}  // namespace parlex

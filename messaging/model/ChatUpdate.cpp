// The once-a-second poll: finds the identifiers in the four folders that no
// chat holds yet, reads those messages, files each into its chat at the
// place of its time, moves the touched chats to the place of their newest
// message and tells the listeners.
//
// Messages do not arrive in time order: an import brings years-old ones,
// and several writers deliver at once. Each found message therefore goes
// where its time puts it (equal times by store order), and a chat goes to
// the top only when its newest message is newer than every other chat's.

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

// A record of a chat, read if it is not yet: one the cache brought holds
// only its identifier, and its time is needed to place others beside it.
// One that cannot be read counts as the oldest.
const SmsRecord& read_for_order(SmsSession& session, RecordList& messages, std::size_t i) {
    if (!std::as_const(messages)[i].is_read())
        ensure_read(session, messages[i]);
    return std::as_const(messages)[i];
}

// Where the record belongs among the chat's messages, oldest first: after
// every message older than it or equal to it. A message that arrives now
// is the newest, so the end is tried first.
std::size_t place_in_chat(SmsSession& session, RecordList& messages, const SmsRecord& record) {
    std::size_t count = messages.size();
    if (count == 0 || compare(read_for_order(session, messages, count - 1), record) <= 0)
        return count;
    std::size_t low = 0;
    std::size_t high = count - 1;  // the place is in [low, high]
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (compare(read_for_order(session, messages, middle), record) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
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
                // A multimedia message is one message to a group: it stays
                // in its first recipient's chat, naming the others.
                if (k >= 1 && recipients >= 2 && !record.content().multimedia) {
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

std::size_t ChatModel::find_new_ids(std::array<std::vector<EntryId>, folder_count>& found,
                                    std::vector<EntryId>& outbox, ProgressReceiver* progress) {
    // The outbox is read whole: it is short, and the outbox refresh needs
    // every message still in it.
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
    return total;
}

bool ChatModel::read_store(std::vector<SmsRecord>& pool, bool notify_listeners, ProgressReceiver* progress) {
    Stopwatch stopwatch;
    // Only reads: one snapshot, one state of the store.
    SmsSession::Snapshot snapshot(*m_session);

    std::array<std::vector<EntryId>, folder_count> found;
    std::vector<EntryId> outbox;
    std::size_t total = find_new_ids(found, outbox, progress);
    log_stream() << " find new ids id_pul_size:" << static_cast<unsigned long>(total) << " time:" << stopwatch.lap()
                 << "\n";

    // Messages that left the outbox leave their chats; those still waiting
    // there stay. An outbox that could not be read says nothing about
    // which left.
    if (!m_known[folder_index(FolderKind::Outbox)].empty() && m_session->readable(FolderKind::Outbox))
        refresh_outbox(std::move(outbox), notify_listeners);
    log_stream() << " refresh outbox time:" << stopwatch.lap() << "\n";

    return total > 0 && read_new_messages(found, total, progress, pool);
}

std::vector<std::unique_ptr<Chat>> ChatModel::file_records(std::vector<SmsRecord>& pool, bool notify_listeners,
                                                           ProgressReceiver* progress) {
    std::vector<std::unique_ptr<Chat>> touched;
    std::unordered_map<std::u16string, Chat*> touched_by_key;
    // The pool is in time order: the last unread message in it is the
    // newest, whatever place later messages give it in its chat.
    EntryId newest_unread;
    Chat* newest_unread_chat = nullptr;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        SmsRecord& record = pool[i];
        std::u16string key = chat_key_of(record);
        Chat* chat = nullptr;
        if (auto it = touched_by_key.find(key); it != touched_by_key.end()) {
            chat = it->second;
        } else {
            if (auto position = find_chat(key)) {
                touched.push_back(std::move(m_chats[static_cast<std::size_t>(*position)]));
                m_chats.erase(m_chats.begin() + *position);
                if (notify_listeners)
                    notify(chat_event::removed, *position, nullptr);
            } else {
                touched.push_back(chat_from_record(record));
            }
            chat = touched.back().get();
            touched_by_key.emplace(chat->key, chat);
        }
        bool unread_received = record.folder == FolderKind::Inbox && (record.flags() & message_flag::read) == 0;
        if (unread_received) {
            chat->unread += 1;
            newest_unread = record.id;
            newest_unread_chat = chat;
        }
        std::size_t place = place_in_chat(*m_session, chat->messages, record);
        chat->messages.insert_at(place, std::move(record));
        if (notify_listeners)
            notify(chat_event::message_added, static_cast<std::int32_t>(place), chat);
        if (progress)
            progress->progress(0.8 + 0.2 * static_cast<double>(i) / static_cast<double>(pool.size()));
    }
    if (m_alerts && newest_unread_chat) {
        const RecordList& messages = std::as_const(newest_unread_chat->messages);
        for (std::size_t i = messages.size(); i-- > 0;) {
            if (messages[i].folder == FolderKind::Inbox && messages[i].id == newest_unread) {
                m_alert_record = std::make_unique<SmsRecord>(messages[i]);
                break;
            }
        }
    }
    return touched;
}

void ChatModel::place_chats(std::vector<std::unique_ptr<Chat>> touched, bool notify_listeners) {
    // The top for a chat that just received a message, further down for a
    // chat that only gained an old one: the list stays newest first.
    auto before = [this](Chat& a, const Chat& b) {
        if (!a.messages.empty())
            read_for_order(*m_session, a.messages, a.messages.size() - 1);
        return chat_before(a, b);
    };
    std::stable_sort(touched.begin(), touched.end(),
                     [](const auto& a, const auto& b) { return chat_before(*a, *b); });
    for (auto& chat : touched) {
        auto at = m_chats.begin();
        if (!m_chats.empty() && before(*m_chats.front(), *chat))
            at = std::partition_point(m_chats.begin(), m_chats.end(),
                                      [&](const auto& other) { return before(*other, *chat); });
        auto position = static_cast<std::int32_t>(at - m_chats.begin());
        m_chats.insert(at, std::move(chat));
        if (notify_listeners)
            notify(chat_event::inserted, position, nullptr);
    }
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
    bool reopen = read_store(pool, notify_listeners, progress);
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
    auto touched = file_records(pool, notify_listeners, progress);
    log_stream() << " fill chat_pul time:" << stopwatch.lap() << "\n";
    place_chats(std::move(touched), notify_listeners);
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

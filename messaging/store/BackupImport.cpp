/*
 * Receives the reader's element events and turns each "sms" or "mms" record into a store message,
 * counting what it stores, skips and finds already present. element_started builds the pending
 * record and remembers its kind in m_record. inner_started feeds MMS parts and addresses.
 * element_ended at depth 1 stores the record and advances the progress. The keys of stored
 * SMS-store messages are read once, at construction, into m_known. Any failure returned stops the
 * whole read.
 */
#include "messaging/store/BackupImport.h"

#include <algorithm>

#include "messaging/store/BackupFields.h"
#include "messaging/store/PropertyTags.h"
#include "platform/Sqlite.h"

namespace parlex {

using platform::Expected;
using platform::Failure;

namespace {

// How often an import reports its progress (and so may be stopped), in records.
constexpr std::size_t progress_every = 256;

// The attributes the phone writes on an "sms"; any other is counted as skipped.
const std::initializer_list<std::string_view> sms_attributes = {
    "protocol", "address", "date",   "type",   "subject",   "body",          "toa",          "sc_toa",
    "service_center", "read", "status", "locked", "date_sent", "readable_date", "contact_name", "sub_id"};

// One "sms" element as a message for the store, or the reason it is refused.
Expected<NewMessage> message_from(const BackupAttributes& attributes) {
    // All three texts are checked for UTF-8 before the body's presence is checked. text() reads an
    // absent attribute as empty and cannot tell the two apart.
    auto address = backup_fields::text(attributes, "address");
    auto body = backup_fields::text(attributes, "body");
    auto contact = backup_fields::text(attributes, "contact_name");
    if (!address || !body || !contact)
        return Failure{"text that is not valid UTF-8"};
    if (!attributes.find("body"))
        return Failure{"an sms without a body"};
    auto date = backup_fields::integer(attributes, "date");
    auto time = date ? backup_fields::file_time(*date) : std::nullopt;
    if (!time)
        return Failure{"an sms without a valid date"};
    auto type = backup_fields::integer(attributes, "type");
    if (!type || *type < 1 || *type > 6)
        return Failure{"an sms without a type from 1 to 6"};
    // A missing read attribute counts as read. A present one must be exactly 0 or 1.
    auto read = attributes.find("read") ? backup_fields::integer(attributes, "read") : std::optional<std::int64_t>(1);
    if (!read || (*read != 0 && *read != 1))
        return Failure{"an sms whose read is not 0 or 1"};
    std::u16string name = backup_fields::contact_name(*contact);
    if (address->empty() && name.empty())
        return Failure{"an sms without an address"};
    NewMessage m;
    m.subject = *body;
    m.modified_utc = *time;
    m.status = sms_message_status;
    m.message_class = sms_message_class;
    // Type 1 goes to the inbox with the sender set. Type 2 goes to Sent, 3 to Drafts, and 4 to 6
    // to Outbox, all marked from me and read. Every type other than 2 is also marked unsent, so
    // type 5 gives Outbox with from_me, read and unsent.
    if (*type == 1) {
        m.folder = FolderKind::Inbox;
        m.flags = *read ? message_flag::read : 0;
        m.sender_name = name;
        m.sender_address = *address;
    } else {
        m.folder = *type == 2 ? FolderKind::Sent : *type == 3 ? FolderKind::Drafts : FolderKind::Outbox;
        m.flags = message_flag::from_me | message_flag::read | (*type == 2 ? 0u : message_flag::unsent);
        m.recipients.push_back({name, *address});
    }
    return m;
}

// The keys of every message of the SMS store, read once in one pass.
std::unordered_set<std::u16string> stored_keys(platform::SqliteDatabase& db) {
    std::unordered_set<std::u16string> keys;
    platform::SqliteStatement query(db,
                                    "SELECT f.kind, m.modified, m.subject, m.flags, m.sender_address, r.address"
                                    " FROM messages m JOIN folders f ON f.id = m.folder_id"
                                    " LEFT JOIN recipients r ON r.message_id = m.id WHERE f.store_id = ?");
    // The LEFT JOIN yields one row per recipient, so a stored message sent to several people adds
    // one key each. A sent message keys on the recipient column, a received one on the sender
    // column.
    query.bind(1, StoreWriter(db).sms_store());
    while (query.step() == platform::SqliteStatement::Step::Row) {
        bool from_me = (query.int64(3) & message_flag::from_me) != 0;
        keys.insert(backup_fields::message_key(static_cast<FolderKind>(query.int64(0)), query.text(from_me ? 5 : 4),
                                static_cast<std::uint64_t>(query.int64(1)), query.text(2)));
    }
    query.reset();
    return keys;
}

}  // namespace

BackupImport::BackupImport(platform::SqliteDatabase& db, std::size_t total, const SmsBackup::Progress& progress,
                           FreeSpace free_space)
    : m_db(db), m_writer(db), m_total(total), m_progress(progress), m_known(stored_keys(db)),
      m_mms(db, m_writer, std::move(free_space)) {}

bool BackupImport::keep_going() {
    // Once the read is interrupted, the progress is never asked again. Passing max(total, done)
    // keeps done from exceeding total when the earlier count fell short.
    if (!m_interrupted && m_progress && !m_progress(m_done, std::max(m_total, m_done)))
        m_interrupted = true;
    return !m_interrupted;
}

Expected<void> BackupImport::element_started(std::string_view name, const BackupAttributes& attributes, int depth) {
    if (depth > 1)
        return inner_started(name, attributes, depth);
    if (name == "sms") {
        auto message = message_from(attributes);
        if (!message)
            return Failure{message.error()};
        // Unknown attributes are counted only after the message is accepted. A refused sms fails
        // the read instead.
        m_counts.skipped_attributes += attributes.unknown(sms_attributes);
        m_sms = std::move(*message);
        m_record = Record::Sms;
    } else if (name == "mms") {
        if (auto started = m_mms.start(attributes); !started)
            return started;
        m_record = Record::Mms;
    } else {
        if (name == "call")
            ++m_counts.skipped_calls;
        else
            ++m_counts.skipped_elements;
        // Other records still set m_record, so their inner elements are not counted again and
        // their end stores nothing.
        m_record = Record::Other;
    }
    return {};
}

Expected<void> BackupImport::inner_started(std::string_view name, const BackupAttributes& attributes, int depth) {
    if (m_record == Record::Mms) {
        // The container name is kept so that a "part" is taken only inside "parts" and an "addr"
        // only inside "addrs". element_ended clears it when the depth-2 element closes.
        if (depth == 2 && (name == "parts" || name == "addrs")) {
            m_container = name;
            return {};
        }
        if (depth == 3 && name == "part" && m_container == "parts")
            return m_mms.part(attributes);
        if (depth == 3 && name == "addr" && m_container == "addrs")
            return m_mms.address(attributes);
    }
    // Whatever a converter put inside a record beyond what it holds is
    // skipped: an "sms" holds nothing, and what is inside an unknown
    // element was counted with it.
    if (m_record == Record::Sms || (m_record == Record::Mms && depth <= 3))
        ++m_counts.skipped_elements;
    return {};
}

Expected<void> BackupImport::element_ended(std::string_view, int depth) {
    if (depth == 2)
        m_container.clear();
    if (depth > 1)
        return {};
    // The kind is reset before storing, so neither a stored record nor a failed one leaves pending
    // state. Other records return without record_done, so done counts only sms and mms, as
    // count_records does.
    Record record = std::exchange(m_record, Record::None);
    if (record == Record::Sms) {
        if (auto stored = store_sms(); !stored)
            return stored;
    } else if (record == Record::Mms) {
        if (auto stored = store_mms(); !stored)
            return stored;
    } else {
        return {};
    }
    return record_done();
}

Expected<void> BackupImport::store_sms() {
    NewMessage m = std::move(*m_sms);
    m_sms.reset();
    if (m_known.contains(backup_fields::message_key(m))) {
        ++m_counts.duplicates;
        return {};
    }
    // An empty result from the writer means the store refused the row. SQLite's last error is
    // added to the reason.
    if (m_writer.add(m).empty())
        return Failure{"the store refused a message: " + m_db.last_error()};
    ++m_counts.messages;
    return {};
}

Expected<void> BackupImport::store_mms() {
    auto outcome = m_mms.finish(m_known);
    if (!outcome)
        return Failure{outcome.error()};
    switch (*outcome) {
    case MmsImport::Outcome::Stored:
        ++m_counts.messages;
        ++m_counts.mms;
        m_counts.attachments += m_mms.attachments();
        break;
    case MmsImport::Outcome::Duplicate: ++m_counts.duplicates; break;
    case MmsImport::Outcome::WithoutAddress: ++m_counts.skipped_mms; break;
    }
    return {};
}

Expected<void> BackupImport::record_done() {
    // Progress is asked after every 256th record. Example: done goes from 255 to 256, 256 % 256 is
    // 0, and an answer to stop fails with "interrupted".
    if (++m_done % progress_every == 0 && !keep_going())
        return Failure{"interrupted"};
    return {};
}

}  // namespace parlex

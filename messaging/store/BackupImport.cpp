#include "messaging/store/BackupImport.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "messaging/store/PropertyTags.h"
#include "platform/Sqlite.h"
#include "platform/Unicode.h"
#include "runtime/DateTime.h"

namespace parlex {

using platform::Expected;
using platform::Failure;

namespace {

// The latest date whose file time the store's signed 64-bit column holds;
// a later one would wrap around to a time long past.
constexpr std::int64_t max_date_ms =
    (std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(DateTime::unix_epoch_file_time)) / 10000;

// How often an import reports its progress (and so may be stopped), in records.
constexpr std::size_t progress_every = 256;

// The attributes the phone writes on an "sms"; any other is counted as skipped.
const std::initializer_list<std::string_view> sms_attributes = {
    "protocol", "address", "date",   "type",   "subject",   "body",          "toa",          "sc_toa",
    "service_center", "read", "status", "locked", "date_sent", "readable_date", "contact_name", "sub_id"};

std::optional<std::u16string> text_attribute(const BackupAttributes& attributes, std::string_view name) {
    const char* value = attributes.find(name);
    return platform::utf8_to_utf16(value ? value : "");
}

std::optional<std::int64_t> integer_attribute(const BackupAttributes& attributes, std::string_view name) {
    const char* value = attributes.find(name);
    if (!value)
        return std::nullopt;
    std::string_view text = value;
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

std::u16string clean_name(std::u16string name) {
    if (name == u"(Unknown)" || name == u"null")
        return {};
    return name;
}

// One "sms" element as a message for the store, or the reason it is refused.
Expected<NewMessage> message_from(const BackupAttributes& attributes) {
    auto address = text_attribute(attributes, "address");
    auto body = text_attribute(attributes, "body");
    auto contact = text_attribute(attributes, "contact_name");
    if (!address || !body || !contact)
        return Failure{"text that is not valid UTF-8"};
    if (!attributes.find("body"))
        return Failure{"an sms without a body"};
    auto date = integer_attribute(attributes, "date");
    if (!date || *date < 0 || *date > max_date_ms)
        return Failure{"an sms without a valid date"};
    auto type = integer_attribute(attributes, "type");
    if (!type || *type < 1 || *type > 6)
        return Failure{"an sms without a type from 1 to 6"};
    auto read = attributes.find("read") ? integer_attribute(attributes, "read") : std::optional<std::int64_t>(1);
    if (!read || (*read != 0 && *read != 1))
        return Failure{"an sms whose read is not 0 or 1"};
    std::u16string name = clean_name(*contact);
    if (address->empty() && name.empty())
        return Failure{"an sms without an address"};
    NewMessage m;
    m.subject = *body;
    m.modified_utc = static_cast<std::uint64_t>(*date) * 10000 + DateTime::unix_epoch_file_time;
    m.status = sms_message_status;
    m.message_class = sms_message_class;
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

// What makes two messages the same for a re-import: folder, the other
// side's address, the time to the millisecond (all the backup keeps) and
// the text. A message sent to several people has one key per recipient,
// as its export has one element per recipient.
std::u16string message_key(FolderKind folder, std::u16string_view address, std::uint64_t file_time,
                           std::u16string_view text) {
    std::uint64_t ms = file_time / 10000;
    std::u16string key;
    key.reserve(6 + address.size() + text.size());
    key.push_back(static_cast<char16_t>(folder));
    for (int shift = 0; shift < 64; shift += 16)
        key.push_back(static_cast<char16_t>(ms >> shift));
    // The address's length keeps "12" + "3x" apart from "1" + "23x".
    key.push_back(static_cast<char16_t>(std::min<std::size_t>(address.size(), 0xFFFF)));
    key.append(address);
    key.append(text);
    return key;
}

std::u16string message_key(const NewMessage& m) {
    const std::u16string none;
    const std::u16string& address = (m.flags & message_flag::from_me)
                                        ? (m.recipients.empty() ? none : m.recipients.front().address)
                                        : *m.sender_address;
    return message_key(m.folder, address, m.modified_utc, m.subject.value_or(u""));
}

// The keys of every message of the SMS store, read once in one pass.
std::unordered_set<std::u16string> stored_keys(platform::SqliteDatabase& db) {
    std::unordered_set<std::u16string> keys;
    platform::SqliteStatement query(db,
                                    "SELECT f.kind, m.modified, m.subject, m.flags, m.sender_address, r.address"
                                    " FROM messages m JOIN folders f ON f.id = m.folder_id"
                                    " LEFT JOIN recipients r ON r.message_id = m.id WHERE f.store_id = ?");
    query.bind(1, StoreWriter(db).sms_store());
    while (query.step() == platform::SqliteStatement::Step::Row) {
        bool from_me = (query.int64(3) & message_flag::from_me) != 0;
        keys.insert(message_key(static_cast<FolderKind>(query.int64(0)), query.text(from_me ? 5 : 4),
                                static_cast<std::uint64_t>(query.int64(1)), query.text(2)));
    }
    query.reset();
    return keys;
}

}  // namespace

BackupImport::BackupImport(platform::SqliteDatabase& db, std::size_t total, const SmsBackup::Progress& progress)
    : m_db(db), m_writer(db), m_total(total), m_progress(progress), m_known(stored_keys(db)) {}

bool BackupImport::keep_going() {
    if (!m_interrupted && m_progress && !m_progress(m_done, std::max(m_total, m_done)))
        m_interrupted = true;
    return !m_interrupted;
}

Expected<void> BackupImport::element_started(std::string_view name, const BackupAttributes& attributes, int depth) {
    if (depth > 1) {
        // An "sms" holds nothing; whatever a converter put inside is skipped.
        if (m_record == Record::Sms)
            ++m_counts.skipped_elements;
        return {};
    }
    if (name == "sms") {
        auto message = message_from(attributes);
        if (!message)
            return Failure{message.error()};
        m_counts.skipped_attributes += attributes.unknown(sms_attributes);
        m_sms = std::move(*message);
        m_record = Record::Sms;
    } else if (name == "mms") {
        m_record = Record::Mms;
    } else {
        if (name == "call")
            ++m_counts.skipped_calls;
        else
            ++m_counts.skipped_elements;
        m_record = Record::Other;
    }
    return {};
}

Expected<void> BackupImport::element_ended(std::string_view, int depth) {
    if (depth > 1)
        return {};
    Record record = std::exchange(m_record, Record::None);
    if (record == Record::Sms) {
        if (auto stored = store_sms(); !stored)
            return stored;
    } else if (record == Record::Mms) {
        ++m_counts.skipped_mms;
    } else {
        return {};
    }
    return record_done();
}

Expected<void> BackupImport::store_sms() {
    NewMessage m = std::move(*m_sms);
    m_sms.reset();
    if (m_known.contains(message_key(m))) {
        ++m_counts.duplicates;
        return {};
    }
    if (m_writer.add(m).empty())
        return Failure{"the store refused a message: " + m_db.last_error()};
    ++m_counts.messages;
    return {};
}

Expected<void> BackupImport::record_done() {
    if (++m_done % progress_every == 0 && !keep_going())
        return Failure{"interrupted"};
    return {};
}

}  // namespace parlex

/*
 * Builds one backed-up multimedia message in the store across calls: start inserts the message
 * row, part and address insert rows under it as their elements come, and finish fills in text and
 * addresses or deletes the row again. Per-message state lives in members that start resets, so one
 * importer serves element after element, and the other calls rely on the row start made. The chat
 * partner is the first from address, or for a sent message the first recipient.
 */
#include "messaging/store/MmsImport.h"

#include "messaging/store/Base64.h"
#include "messaging/store/BackupFields.h"
#include "messaging/store/BackupReader.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/Sqlite.h"
#include "platform/Unicode.h"

namespace parlex {

using platform::Expected;
using platform::Failure;
using platform::SqliteStatement;

namespace {

// The address types of a multimedia message's "addr" elements.
constexpr std::int64_t address_from = 137;
// Only these address types shape the sender and recipients; rows of other types are stored all the
// same.
constexpr std::int64_t address_to = 151;
constexpr std::int64_t address_cc = 130;
// Recipient rows: 1 to, 2 cc.
constexpr int recipient_to = 1;
constexpr int recipient_cc = 2;

// The phone writes "null" for an attribute it has no value for.
bool given(const char* value) { return value && *value && std::string_view(value) != "null"; }

// "text/plain; charset=utf-8" is text/plain.
bool plain_text(std::string_view content_type) {
    std::string_view type = content_type.substr(0, content_type.find(';'));
    // The length test spares widening types that cannot match; the comparison ignores case, so
    // "Text/Plain" passes.
    return type.size() == 10 && platform::to_lower(platform::widen_utf8(type)) == u"text/plain";
}

}  // namespace

Expected<void> MmsImport::start(const BackupAttributes& attributes) {
    auto date = backup_fields::integer(attributes, "date");
    auto time = date ? backup_fields::file_time(*date) : std::nullopt;
    if (!time)
        return Failure{"an mms without a valid date"};
    auto box = backup_fields::integer(attributes, "msg_box");
    if (!box || *box < 1 || *box > 4)
        return Failure{"an mms without a msg_box from 1 to 4"};
    // A missing read attribute counts as read; a present one must be exactly 0 or 1.
    auto read = attributes.find("read") ? backup_fields::integer(attributes, "read") : std::optional<std::int64_t>(1);
    if (!read || (*read != 0 && *read != 1))
        return Failure{"an mms whose read is not 0 or 1"};
    auto contact = backup_fields::text(attributes, "contact_name");
    auto address = backup_fields::text(attributes, "address");
    if (!contact || !address)
        return Failure{"text that is not valid UTF-8"};
    // msg_box 1 to 4 gives Inbox, Sent, Drafts, Outbox; every box but the inbox counts as sent by
    // the user.
    m_folder = *box == 1 ? FolderKind::Inbox : *box == 2 ? FolderKind::Sent : *box == 3 ? FolderKind::Drafts
                                                                                       : FolderKind::Outbox;
    m_from_me = *box != 1;
    m_time = *time;
    m_contact = backup_fields::contact_name(*contact);
    // The phone's "null" and an empty attribute both leave no address.
    m_address = given(attributes.find("address")) ? *address : std::u16string();
    // The previous element's text, addresses and counters are cleared, since the importer is
    // reused.
    m_text.clear();
    m_from.clear();
    m_recipients.clear();
    m_recipient_types.clear();
    m_parts = 0;
    m_addresses = 0;
    m_attachments = 0;

    NewMessage m;
    m.folder = m_folder;
    // Sent messages count as read, and all but box 2 are also unsent: box 4 gives from_me, read
    // and unsent.
    m.flags = m_from_me ? message_flag::from_me | message_flag::read | (*box == 2 ? 0u : message_flag::unsent)
                        : (*read ? message_flag::read : 0u);
    m.status = sms_message_status;
    m.modified_utc = m_time;
    m.message_class = mms_message_class;
    // The row goes in before any part so that parts and addresses can refer to m_row; its text and
    // sender come only in finish.
    if (m_writer.add(m).empty())
        return Failure{"the store refused a message: " + m_db.last_error()};
    m_row = m_writer.last_row();
    // Date, box and read flag are the row's; the rest goes back as it came.
    SqliteStatement record(m_db, "INSERT INTO mms_records (message_id, attributes) VALUES (?, ?)");
    record.bind(1, m_row).bind_utf8(2, backup_fields::markup(attributes, {"date", "msg_box", "read"}));
    if (!record.run())
        return Failure{"the store refused a message: " + m_db.last_error()};
    return {};
}

Expected<void> MmsImport::part(const BackupAttributes& attributes) {
    const char* content_type = attributes.find("ct");
    std::string type = given(content_type) ? content_type : "application/octet-stream";
    const char* text = attributes.find("text");
    // Only text/plain parts with a given text add to the message text, each after a newline once
    // text is there: "hi" and "there" give "hi\nthere".
    if (plain_text(type) && given(text)) {
        auto words = platform::utf8_to_utf16(text);
        if (!words)
            return Failure{"text that is not valid UTF-8"};
        if (!m_text.empty())
            m_text += u'\n';
        m_text += *words;
    }
    // The name a person knows the part by; it names nothing on the disk.
    std::string name;
    // The first of name, fn and cl that is given names the part; none leaves the name empty.
    for (const char* candidate : {"name", "fn", "cl"}) {
        if (given(attributes.find(candidate))) {
            name = attributes.find(candidate);
            break;
        }
    }
    std::optional<std::vector<std::uint8_t>> bytes;
    if (const char* data = attributes.find("data")) {
        bytes = base64::decode(data);
        if (!bytes)
            return Failure{"an mms part whose data is not base64"};
        // The room check uses the decoded size, and its failure is returned as it is.
        if (auto room = check_room_for_part(bytes->size(), m_free_space); !room)
            return room;
    }
    SqliteStatement insert(m_db,
                           "INSERT INTO message_parts (message_id, position, content_type, name, size, attributes,"
                           " data) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // position counts the parts from 0 in arrival order.
    insert.bind(1, m_row).bind(2, m_parts++).bind_utf8(3, type).bind_utf8(4, name);
    insert.bind(5, static_cast<std::int64_t>(bytes ? bytes->size() : 0));
    // The markup drops data, whose bytes go into their own column.
    insert.bind_utf8(6, backup_fields::markup(attributes, {"data"}));
    if (bytes)
        insert.bind_blob(7, *bytes);
    else
        insert.bind_null(7);
    // A part the disk filled up under all the same fails here, and the import with it.
    if (!insert.run())
        return Failure{"the store refused a part: " + m_db.last_error()};
    if (bytes)
        ++m_attachments;
    return {};
}

Expected<void> MmsImport::address(const BackupAttributes& attributes) {
    auto type = backup_fields::integer(attributes, "type");
    auto number = backup_fields::text(attributes, "address");
    if (!type || !number)
        return Failure{"an mms address without a type or a valid address"};
    SqliteStatement insert(m_db,
                           "INSERT INTO mms_addresses (message_id, position, type, address, attributes)"
                           " VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, m_row).bind(2, m_addresses++).bind(3, *type).bind(4, std::u16string_view(*number));
    insert.bind_utf8(5, backup_fields::markup(attributes, {}));
    if (!insert.run())
        return Failure{"the store refused an address: " + m_db.last_error()};
    // Only the first from address becomes the sender; later ones are stored but not used.
    if (*type == address_from && m_from.empty())
        m_from = *number;
    // m_recipient_types runs parallel to m_recipients, one entry per to or cc address.
    if (*type == address_to || *type == address_cc) {
        m_recipients.push_back({u"", *number});
        m_recipient_types.push_back(*type == address_to ? recipient_to : recipient_cc);
    }
    return {};
}

Expected<void> MmsImport::remove() {
    SqliteStatement erase(m_db, "DELETE FROM messages WHERE id = ?");
    erase.bind(1, m_row);
    if (!erase.run())
        return Failure{"the store could not be written: " + m_db.last_error()};
    return {};
}

Expected<MmsImport::Outcome> MmsImport::finish(const std::unordered_set<std::u16string>& known) {
    // Without address rows the element's own address stands for them:
    // "+1555~+1666" for several.
    if (m_from_me && m_recipients.empty() && !m_address.empty()) {
        // Splits on '~' and skips empty pieces. With "+1555~~+1666" (size 12) pieces end at 5, 6
        // and 12 (npos clamped to the size), giving "+1555" and "+1666"; start then reaches 13 and
        // the loop stops.
        for (std::size_t start = 0; start <= m_address.size();) {
            std::size_t end = std::min(m_address.find(u'~', start), m_address.size());
            if (end > start) {
                m_recipients.push_back({u"", m_address.substr(start, end - start)});
                m_recipient_types.push_back(recipient_to);
            }
            start = end + 1;
        }
    }
    // An incoming message with no from address row falls back to the element's address.
    if (!m_from_me && m_from.empty())
        m_from = m_address;
    const std::u16string& other = m_from_me ? (m_recipients.empty() ? m_from : m_recipients.front().address) : m_from;
    // A sent message without recipients is left out even when it has a from address.
    if (other.empty() || (m_from_me && m_recipients.empty())) {
        if (auto removed = remove(); !removed)
            return Failure{removed.error()};
        return Outcome::WithoutAddress;
    }
    // The key joins folder, partner, time and text, so a message matching on all four is left out.
    if (known.contains(backup_fields::message_key(m_folder, other, m_time, m_text))) {
        if (auto removed = remove(); !removed)
            return Failure{removed.error()};
        return Outcome::Duplicate;
    }
    SqliteStatement update(m_db, "UPDATE messages SET subject = ?, sender_name = ?, sender_address = ? WHERE id = ?");
    update.bind(1, std::u16string_view(m_text));
    // Sent messages carry no sender; their other side lives in recipients rows.
    if (m_from_me)
        update.bind_null(2).bind_null(3);
    else
        update.bind(2, std::u16string_view(m_contact)).bind(3, std::u16string_view(m_from));
    update.bind(4, m_row);
    if (!update.run())
        return Failure{"the store could not be written: " + m_db.last_error()};
    if (m_from_me) {
        SqliteStatement recipient(m_db,
                                  "INSERT INTO recipients (message_id, position, recipient_type, address_type,"
                                  " display_name, address) VALUES (?, ?, ?, 'SMS', ?, ?)");
        for (std::size_t i = 0; i < m_recipients.size(); ++i) {
            recipient.bind(1, m_row).bind(2, static_cast<std::int64_t>(i)).bind(3, m_recipient_types[i]);
            // Only the first recipient gets the contact name; the others get an empty display
            // name.
            recipient.bind(4, std::u16string_view(i == 0 ? m_contact : std::u16string()));
            recipient.bind(5, std::u16string_view(m_recipients[i].address));
            if (!recipient.run())
                return Failure{"the store could not be written: " + m_db.last_error()};
        }
    }
    return Outcome::Stored;
}

}  // namespace parlex

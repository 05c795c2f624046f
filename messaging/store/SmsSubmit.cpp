// Sending: the message is created in the drafts folder with its recipients,
// text and SMS markers and then submitted to the outbox, where the device's
// transport takes it.

#include "messaging/store/PropertyTags.h"
#include "messaging/store/SmsSession.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "platform/Sqlite.h"
#include "runtime/DateTime.h"
#include "runtime/Log.h"

namespace parlex {

using platform::SqliteStatement;

// All steps run in one transaction: a step that fails leaves no half-made
// message behind in drafts (such a message, without recipients or text,
// would be read by every poll and never be filed into a chat).
bool SmsSession::create_and_submit(const std::vector<std::u16string>& numbers, std::u16string_view text) {
    if (!folder_open(FolderKind::Drafts) || !folder_open(FolderKind::Outbox))
        return false;
    platform::DatabaseLock lock(*m_database);
    platform::SqliteDatabase& db = m_database->sqlite();
    platform::SqliteTransaction transaction(db);
    StoreWriter writer(db);
    EntryId id = transaction.active() ? writer.new_entry_id() : EntryId();
    SqliteStatement create(db,
                           "INSERT INTO messages (entry_id, folder_id, flags, status, modified, message_class)"
                           " VALUES (?, ?, 0, 0, ?, ?)");
    create.bind_blob(1, id.bytes()).bind(2, m_folders[folder_index(FolderKind::Drafts)].id);
    create.bind(3, static_cast<std::int64_t>(DateTime::now_file_time()));
    create.bind(4, std::u16string_view(sms_message_class));
    if (id.empty() || !create.run()) {
        log_stream() << "CreateMessage failed\n";
        return false;
    }
    std::int64_t row = db.last_insert_rowid();

    // The "SMS:Unicode" marker is set on every message, whatever its
    // characters; a failure here is not reported, as on the handheld.
    SqliteStatement unicode(db, "UPDATE messages SET sms_unicode = 1 WHERE id = ?");
    unicode.bind(1, row).run();

    SqliteStatement recipient(db,
                              "INSERT INTO recipients (message_id, position, recipient_type, address_type,"
                              " display_name, address) VALUES (?, ?, 1, 'SMS', '', ?)");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        recipient.bind(1, row).bind(2, static_cast<std::int64_t>(i)).bind(3, std::u16string_view(numbers[i]));
        if (!recipient.run()) {
            log_stream() << "ModifyRecipients failed\n";
            return false;
        }
    }

    SqliteStatement properties(db, "UPDATE messages SET subject = ?, status = ?, flags = ? WHERE id = ?");
    properties.bind(1, text).bind(2, static_cast<std::int64_t>(sms_message_status));
    properties.bind(3, static_cast<std::int64_t>(message_flag::from_me | message_flag::unsent)).bind(4, row);
    if (!properties.run()) {
        log_stream() << "SetProps failed\n";
        return false;
    }

    SqliteStatement submit(db, "UPDATE messages SET folder_id = ? WHERE id = ?");
    submit.bind(1, m_folders[folder_index(FolderKind::Outbox)].id).bind(2, row);
    if (!submit.run() || !transaction.commit()) {
        log_stream() << "SubmitMessage failed\n";
        return false;
    }
    return true;
}

}  // namespace parlex

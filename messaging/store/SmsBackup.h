#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "messaging/store/FreeSpace.h"
#include "platform/Expected.h"

namespace parlex::platform {
class SqliteDatabase;
}

namespace parlex {

// The XML of Android's "SMS Backup & Restore": "sms" elements with
// address, date (milliseconds since 1970, UTC), type (1 received, 2 sent,
// 3 draft, 4 outbox, 5 failed, 6 queued), body, read and contact_name;
// "mms" elements with date, msg_box (1 to 4 as the types), read, their
// "part" elements (content type, name, text or base64 data) and their
// "addr" elements (address and type: 137 from, 151 to, 130 cc). Call
// records and whatever else a converter puts beside the messages are
// skipped and counted.
class SmsBackup {
public:
    struct ImportCounts {
        int messages = 0;            // stored by this import, multimedia ones too
        int duplicates = 0;          // already in the store, so left out
        int mms = 0;                 // multimedia messages among those stored
        int attachments = 0;         // their media parts
        int skipped_mms = 0;         // multimedia messages without an address
        int skipped_calls = 0;       // "call" records
        int skipped_elements = 0;    // elements the store has no place for
        int skipped_attributes = 0;  // attributes of messages the store has no place for
    };
    // Told how many of the file's messages have been dealt with so far, of
    // how many; answering false stops the import, which then stores
    // nothing.
    using Progress = std::function<bool(std::size_t done, std::size_t total)>;

    // Reads the file as a stream (a compressed ".xml.gz" through zlib),
    // storing each message as its element ends, all in one transaction: a
    // file with any defect imports nothing, and memory stays flat however
    // large the file. The error names
    // the file, the line and the reason. A message the store already holds
    // (same folder, address, time to the millisecond and text) is counted
    // as a duplicate and not stored again, so importing a backup twice
    // adds nothing the second time.
    //
    // Before a media part goes in, the store's disk is asked for room
    // (free_space, the disk of the database file when none is given): a
    // part that does not fit fails the import rather than filling the disk.
    static platform::Expected<ImportCounts> import_file(platform::SqliteDatabase& db, const std::string& path,
                                                        const Progress& progress = {},
                                                        const FreeSpace& free_space = {});

    struct ExportCounts {
        int messages = 0;          // stored messages written
        int elements = 0;          // "sms" elements (one per recipient of a message sent to several) and "mms"
        int mms = 0;               // multimedia messages among those written
        int attachments = 0;       // their media parts
        int skipped_reports = 0;   // delivery reports, which the format has no place for
        int skipped_without_recipient = 0;  // messages of the user's with nobody to send them to
    };
    // The contact's display name for a number, or empty when it belongs to
    // no contact.
    using ContactName = std::function<std::u16string(const std::u16string& number)>;

    // Writes every stored message (one element per recipient of a message
    // the user sent; a multimedia message as the "mms" element it came in,
    // its parts' bytes a piece at a time); delivery reports have no place
    // in the format. The
    // contact name of an element is the contact's, then the name the store
    // keeps, then "(Unknown)".
    static platform::Expected<ExportCounts> export_file(platform::SqliteDatabase& db, const std::string& path,
                                                        const ContactName& contact_name = {});
};

}  // namespace parlex

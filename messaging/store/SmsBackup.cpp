/*
 * Moves messages between the store and the phone's XML backup file. import_file counts the file's
 * records, then reads them into the store inside one transaction with search indexing held.
 * Nothing is committed unless the read, the indexing and every interruption check pass.
 * export_file lists every stored message and drops delivery reports and sent texts that have no
 * recipient. It counts the elements to come, because the root element carries that count, and then
 * writes SMS and MMS elements in list order.
 */
#include "messaging/store/SmsBackup.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "messaging/store/BackupImport.h"
#include "messaging/store/BackupReader.h"
#include "messaging/store/BackupWriter.h"
#include "messaging/store/SearchIndexHold.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/Sqlite.h"
#include "platform/Unicode.h"
#include "runtime/DateTime.h"

namespace parlex {

using platform::Expected;
using platform::Failure;

Expected<SmsBackup::ImportCounts> SmsBackup::import_file(platform::SqliteDatabase& db, const std::string& path,
                                                         const Progress& progress, const FreeSpace& free_space) {
    // A quick look through the file first, so that the progress knows its end.
    auto total = BackupReader::count_records(path, [&] { return !progress || progress(0, 0); });
    if (!total)
        return Failure{total.error()};
    // Each return before commit leaves the transaction uncommitted, which also takes back the hold
    // made below.
    platform::SqliteTransaction transaction(db);
    if (!transaction.active())
        return Failure{path + ": the store is busy: " + db.last_error()};
    auto hold = SearchIndexHold::begin(db);
    if (!hold)
        return Failure{path + ": " + hold.error()};
    // Without a given free-space check, the import asks for the free space of the disk the store
    // file is on.
    BackupImport import(db, *total, progress, free_space ? free_space : disk_free_space(db.file_path()));
    if (!import.keep_going())
        return Failure{path + ": interrupted"};
    auto read = BackupReader::read(path, import);
    // An interruption is reported first, since a reader stopped by the import also fails.
    if (import.interrupted())
        return Failure{path + ": interrupted"};
    if (!read)
        return Failure{read.error()};
    if (auto indexed = hold->finish(); !indexed)
        return Failure{path + ": " + indexed.error()};
    // The last chance to stop: after the commit the messages are stored.
    if (!import.keep_going())
        return Failure{path + ": interrupted"};
    if (!transaction.commit())
        return Failure{path + ": the store could not be written: " + db.last_error()};
    return import.counts();
}

namespace {

// Bytes of a media part read at a time while it is written out.
constexpr std::size_t part_piece = 48 * 1024;

std::int64_t date_ms(std::uint64_t file_time) {
    // The file time counts from a different epoch than the backup's dates. The difference is
    // divided by 10000 ticks per millisecond, so epoch plus 10,000,000 gives 1000.
    return (static_cast<std::int64_t>(file_time) - static_cast<std::int64_t>(DateTime::unix_epoch_file_time)) / 10000;
}

// The multimedia record of a stored message, when it is one.
struct MmsRecord {
    std::int64_t row = 0;
    std::string attributes;
};

std::optional<MmsRecord> mms_record(platform::SqliteStatement& query, const EntryId& id) {
    query.bind_blob(1, id.bytes());
    std::optional<MmsRecord> record;
    if (query.step() == platform::SqliteStatement::Step::Row)
        record = MmsRecord{query.int64(0), query.utf8(1)};
    // The statement is reset so that the next message can bind to it again.
    query.reset();
    return record;
}

// One "sms" element per recipient, as the phone writes them.
void write_sms(BackupWriter& out, const NewMessage& m, int type, const Party& party, const std::u16string& name) {
    out.raw("  <sms");
    out.attribute("protocol", "0");
    out.attribute("address", platform::utf16_to_utf8(party.address));
    // Each recipient's element carries the same date, body and read state, and only the address,
    // name and type differ.
    out.attribute("date", std::to_string(date_ms(m.modified_utc)));
    out.attribute("type", std::to_string(type));
    out.attribute("subject", "null");
    out.attribute("body", platform::utf16_to_utf8(m.subject.value_or(u"")));
    out.attribute("toa", "null");
    out.attribute("sc_toa", "null");
    out.attribute("service_center", "null");
    out.attribute("read", (m.flags & message_flag::read) ? "1" : "0");
    out.attribute("status", "-1");
    out.attribute("locked", "0");
    out.attribute("date_sent", "0");
    out.attribute("contact_name", platform::utf16_to_utf8(name));
    out.raw(" />\n");
}

// The "mms" element with its parts and addresses as they were imported;
// each part's bytes go out a piece at a time.
platform::Expected<int> write_mms(BackupWriter& out, platform::SqliteDatabase& db, const StoredRow& row,
                                  const MmsRecord& record) {
    const NewMessage& m = row.message;
    // Inbox maps to 1, Sent to 2, Drafts to 3, and any other folder to 4.
    int box = row.folder == FolderKind::Inbox ? 1 : row.folder == FolderKind::Sent ? 2
              : row.folder == FolderKind::Drafts ? 3 : 4;
    out.raw("  <mms");
    out.attribute("date", std::to_string(date_ms(m.modified_utc)));
    out.attribute("msg_box", std::to_string(box));
    out.attribute("read", (m.flags & message_flag::read) ? "1" : "0");
    // The attributes are kept as text from the import and written as they stand.
    out.raw(record.attributes);
    out.raw(">\n    <parts>\n");
    int attachments = 0;
    platform::SqliteStatement parts(db,
                                    "SELECT id, attributes, data IS NOT NULL FROM message_parts WHERE message_id = ?"
                                    " ORDER BY position");
    parts.bind(1, record.row);
    // One buffer of part_piece bytes serves every part, so a large attachment is never held whole.
    std::vector<std::uint8_t> piece(part_piece);
    while (parts.step() == platform::SqliteStatement::Step::Row) {
        out.raw("      <part");
        out.raw(parts.utf8(1));
        if (parts.int64(2) != 0) {
            platform::SqliteBlobReader data(db, "message_parts", "data", parts.int64(0));
            if (!data.valid())
                return Failure{"a part cannot be read: " + db.last_error()};
            out.open_value("data");
            for (std::int64_t at = 0; at < data.size();) {
                // A 100,000-byte part is read as 49,152, 49,152 and 1,696 bytes.
                auto size = static_cast<std::size_t>(std::min<std::int64_t>(data.size() - at, part_piece));
                if (!data.read(at, std::span(piece.data(), size)))
                    return Failure{"a part cannot be read: " + db.last_error()};
                out.base64(std::span(piece.data(), size));
                at += static_cast<std::int64_t>(size);
            }
            out.close_value();
            // Only parts that have data count as attachments, while text parts do not.
            ++attachments;
        }
        out.raw(" />\n");
    }
    parts.reset();
    out.raw("    </parts>\n    <addrs>\n");
    platform::SqliteStatement addresses(db, "SELECT attributes FROM mms_addresses WHERE message_id = ? ORDER BY position");
    addresses.bind(1, record.row);
    while (addresses.step() == platform::SqliteStatement::Step::Row) {
        out.raw("      <addr");
        out.raw(addresses.utf8(0));
        out.raw(" />\n");
    }
    addresses.reset();
    out.raw("    </addrs>\n  </mms>\n");
    return attachments;
}

}  // namespace

Expected<SmsBackup::ExportCounts> SmsBackup::export_file(platform::SqliteDatabase& db, const std::string& path,
                                                         const ContactName& contact_name) {
    ExportCounts counts;
    StoreWriter store(db);
    platform::SqliteStatement find_mms(db,
                                      "SELECT r.message_id, r.attributes FROM mms_records r"
                                      " JOIN messages m ON m.id = r.message_id WHERE m.entry_id = ?");
    // What goes out, and how many elements: the count comes first in the file.
    struct Planned {
        const StoredRow* row;
        std::optional<MmsRecord> mms;
    };
    // rows is not changed after this point, so the pointers planned keeps into it stay valid.
    std::vector<StoredRow> rows = store.list_all();
    std::vector<Planned> planned;
    int elements = 0;
    for (auto& row : rows) {
        const NewMessage& m = row.message;
        if (m.message_class == delivery_report_class || m.message_class == non_delivery_report_class) {
            ++counts.skipped_reports;
            continue;
        }
        // A message with an MMS record goes out as one mms element, whatever its flags and
        // recipients.
        auto mms = mms_record(find_mms, row.id);
        // An element without an address would be refused by an import.
        if (!mms && (m.flags & message_flag::from_me) && m.recipients.empty()) {
            ++counts.skipped_without_recipient;
            continue;
        }
        // A received SMS or an MMS makes one element, and a sent SMS makes one per recipient:
        // three recipients add three.
        elements += mms || !(m.flags & message_flag::from_me) ? 1 : static_cast<int>(m.recipients.size());
        planned.push_back({&row, std::move(mms)});
    }
    auto out = BackupWriter::create(path);
    if (!out)
        return Failure{out.error()};
    out->raw("<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"" + std::to_string(elements) +
             "\">\n");
    // The contact's name for the address is used first, then the name the store gives, then
    // "(Unknown)".
    auto name_of = [&](const Party& party) {
        std::u16string name = contact_name ? contact_name(party.address) : std::u16string();
        return name.empty() ? (party.name.empty() ? std::u16string(u"(Unknown)") : party.name) : name;
    };
    for (auto& [row, mms] : planned) {
        const NewMessage& m = row->message;
        ++counts.messages;
        if (mms) {
            auto attachments = write_mms(*out, db, *row, *mms);
            if (!attachments)
                return Failure{path + ": " + attachments.error()};
            ++counts.mms;
            counts.attachments += *attachments;
            ++counts.elements;
            continue;
        }
        // A received message gets type 1 and its sender as the party.
        if ((m.flags & message_flag::from_me) == 0) {
            Party sender{m.sender_name.value_or(u""), m.sender_address.value_or(u"")};
            write_sms(*out, m, 1, sender, name_of(sender));
            ++counts.elements;
            continue;
        }
        // Sent messages get 2, drafts get 3, and other folders get 4.
        int type = row->folder == FolderKind::Sent ? 2 : row->folder == FolderKind::Drafts ? 3 : 4;
        for (auto& recipient : m.recipients) {
            write_sms(*out, m, type, recipient, name_of(recipient));
            ++counts.elements;
        }
    }
    out->raw("</smses>\n");
    // An error while writing shows up only here, after every element has gone out.
    if (auto written = out->finish(); !written)
        return Failure{written.error()};
    return counts;
}

}  // namespace parlex

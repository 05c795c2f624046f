#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>

#include "messaging/store/BackupReader.h"
#include "messaging/store/MmsImport.h"
#include "messaging/store/SmsBackup.h"
#include "messaging/store/StoreWriter.h"

namespace parlex {

// Puts the records of a backup into the store as the reader hands them
// over, each when its element ends, inside the caller's transaction. A
// message the store already holds is counted and left out; what the store
// has no place for (call records, elements and attributes it does not
// know) is counted and skipped.
class BackupImport : public BackupReader::Handler {
public:
    // total: the records the file holds, as counted beforehand.
    // free_space: the store's disk, asked before each media part.
    BackupImport(platform::SqliteDatabase& db, std::size_t total, const SmsBackup::Progress& progress,
                 FreeSpace free_space);

    platform::Expected<void> element_started(std::string_view name, const BackupAttributes& attributes,
                                             int depth) override;
    platform::Expected<void> element_ended(std::string_view name, int depth) override;

    const SmsBackup::ImportCounts& counts() const { return m_counts; }
    // Records dealt with so far; the progress's "done".
    std::size_t done() const { return m_done; }
    // Whether the progress asked to stop.
    bool interrupted() const { return m_interrupted; }
    // Asks the progress once more; false when it asks to stop.
    bool keep_going();

private:
    enum class Record { None, Sms, Mms, Other };

    platform::Expected<void> store_sms();
    platform::Expected<void> store_mms();
    platform::Expected<void> inner_started(std::string_view name, const BackupAttributes& attributes, int depth);
    platform::Expected<void> record_done();

    platform::SqliteDatabase& m_db;
    StoreWriter m_writer;
    std::size_t m_total;
    const SmsBackup::Progress& m_progress;
    std::unordered_set<std::u16string> m_known;
    SmsBackup::ImportCounts m_counts;
    Record m_record = Record::None;
    std::optional<NewMessage> m_sms;
    MmsImport m_mms;
    std::string m_container;  // the record's element that holds the one being read ("parts", "addrs")
    std::size_t m_done = 0;
    bool m_interrupted = false;
};

}  // namespace parlex

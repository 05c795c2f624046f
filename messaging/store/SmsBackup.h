#pragma once

#include <string>

namespace parlex::platform {
class SqliteDatabase;
}

namespace parlex {

// The XML of Android's "SMS Backup & Restore": "sms" elements with
// address, date (milliseconds since 1970, UTC), type (1 received, 2 sent,
// 3 draft, 4 outbox, 5 failed, 6 queued), body, read and contact_name.
// "mms" elements are skipped and counted.
class SmsBackup {
public:
    struct ImportCounts {
        int messages = 0;
        int skipped_mms = 0;
    };
    // Reads the whole file before writing anything, and writes it in one
    // transaction: a file with any defect imports nothing. The error names
    // the file, the line and the reason.
    static bool import_file(platform::SqliteDatabase& db, const std::string& path, ImportCounts& counts,
                            std::string& error);

    struct ExportCounts {
        int messages = 0;
        int skipped_reports = 0;
    };
    // Writes every stored message (one element per recipient of a message
    // the user sent); delivery reports have no place in the format.
    static bool export_file(platform::SqliteDatabase& db, const std::string& path, ExportCounts& counts,
                            std::string& error);
};

}  // namespace parlex

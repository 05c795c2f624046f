// A backup file is made by another program on another phone: any bytes
// must import whole or be refused with the file, the line and the reason,
// and a refused file must leave the store as it was; a file imported once
// adds nothing when it is imported again.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/messaging/FuzzDevice.h"
#include "messaging/store/SmsBackup.h"
#include "platform/Sqlite.h"

namespace {

std::int64_t message_count(parlex::platform::SqliteDatabase& db) {
    parlex::platform::SqliteStatement count(db, "SELECT count(*) FROM messages");
    if (count.step() != parlex::platform::SqliteStatement::Step::Row)
        std::abort();
    return count.int64(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& device = parlex::fuzzing::FuzzDevice::platform();
    auto& db = device.database().sqlite();
    std::string path = (parlex::fuzzing::FuzzDevice::root() / "backup.xml").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            std::abort();
    }
    std::int64_t before = message_count(db);
    auto counts = parlex::SmsBackup::import_file(db, path);
    std::int64_t after = message_count(db);
    if (counts) {
        if (!counts.error().empty() || after - before != counts->messages)
            std::abort();
        // A second import of the same file finds every message stored.
        auto again = parlex::SmsBackup::import_file(db, path);
        if (!again || again->messages != 0 || again->duplicates != counts->messages || message_count(db) != after)
            std::abort();
    } else if (counts.error().rfind(path + ":", 0) != 0 || after != before) {
        std::abort();
    }
    // Every input starts from an empty store.
    if (after > 0 && !db.exec("DELETE FROM recipients; DELETE FROM messages"))
        std::abort();
    return 0;
}

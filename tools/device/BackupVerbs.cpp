#include <cstdio>
#include <filesystem>

#include "messaging/settings/NotificationBroker.h"
#include "messaging/store/SmsBackup.h"
#include "platform/DatabaseLock.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"

namespace parlex::device_tool {

namespace {

int run_import(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return fail("import: say the backup file (see parlex-device import --help)");
    auto device = open_device();
    if (!device)
        return 1;
    SmsBackup::ImportCounts counts;
    std::string error;
    {
        platform::DatabaseLock lock(device->database());
        if (!SmsBackup::import_file(device->database().sqlite(), args[0], counts, error))
            return fail("import: " + error + "; nothing imported");
    }
    NotificationBroker(*device).publish_unread_count();
    std::printf("%d messages imported, %d mms skipped\n", counts.messages, counts.skipped_mms);
    return 0;
}

int run_export(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return fail("export: say the file to write (see parlex-device export --help)");
    auto device = open_device();
    if (!device)
        return 1;
    SmsBackup::ExportCounts counts;
    std::string error;
    platform::DatabaseLock lock(device->database());
    if (!SmsBackup::export_file(device->database().sqlite(), args[0], counts, error))
        return fail("export: " + error);
    // A file that holds only the messages a damaged store gave up must not
    // pass for a backup.
    if (auto failure = read_failure(*device)) {
        std::error_code ignored;
        std::filesystem::remove(args[0], ignored);
        return fail("export: " + *failure + "; nothing exported");
    }
    std::printf("%d messages exported, %d delivery reports left out\n", counts.messages, counts.skipped_reports);
    return 0;
}

Verb import_verb({"import", "import an SMS Backup & Restore XML file",
                  "usage: parlex-device import FILE.xml\n"
                  "Adds the \"sms\" elements of an Android \"SMS Backup & Restore\" file to the store\n"
                  "(\"mms\" elements are skipped and counted). A file with a malformed record\n"
                  "imports nothing; the error names the file, the line and the reason.\n",
                  run_import});
Verb export_verb({"export", "export the store as SMS Backup & Restore XML",
                  "usage: parlex-device export FILE.xml\n"
                  "Writes every stored message in the XML of Android's \"SMS Backup & Restore\":\n"
                  "one \"sms\" element per message, and per recipient of a message sent to several\n"
                  "people. Delivery reports have no place in the format and are left out.\n",
                  run_export});

}  // namespace
}  // namespace parlex::device_tool

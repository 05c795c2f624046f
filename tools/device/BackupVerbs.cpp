/*
 * The import and export verbs of the device tool, moving messages between the device's SQLite
 * store and SMS Backup & Restore XML files. Import opens the device, then runs
 * SmsBackup::import_file under the database lock with a progress callback that also polls for an
 * interrupt. It then publishes the unread count and prints a summary. Export first builds a lookup
 * of contact names, writes the file under the lock and removes it again if the device reports a
 * failed read. Each verb is handed to the tool as a Verb holding its name, help text and run
 * function.
 */
#include <cstdio>
#include <filesystem>

#include "messaging/contacts/ContactStore.h"
#include "messaging/model/ContactNames.h"
#include "messaging/settings/NotificationBroker.h"
#include "messaging/store/SmsBackup.h"
#include "platform/DatabaseLock.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/ProgressLine.h"

namespace parlex::device_tool {

namespace {

// The exit status of a verb stopped by the user, as a shell reports SIGINT.
constexpr int exit_interrupted = 130;

// "16 messages imported (3 mms with 4 attachments), 2 messages already in
// the store skipped, 0 mms skipped", and what else was skipped when there
// was any.
std::string import_summary(const SmsBackup::ImportCounts& counts) {
    std::string line = counted(counts.messages, "message", "messages") + " imported";
    // The mms part appears only when any mms was imported, so a plain SMS backup gives just the
    // message count.
    if (counts.mms > 0)
        line += " (" + counted(counts.mms, "mms", "mms") + " with " +
                counted(counts.attachments, "attachment", "attachments") + ")";
    line += ", " +
                       counted(counts.duplicates, "message", "messages") + " already in the store skipped, " +
                       counted(counts.skipped_mms, "mms", "mms") + " skipped";
    // Each of these goes into the line only when nonzero; with 2 call records and nothing else,
    // the summary ends ", 2 call records skipped".
    const std::pair<int, std::string> others[] = {
        {counts.skipped_calls, counted(counts.skipped_calls, "call record", "call records")},
        {counts.skipped_elements, counted(counts.skipped_elements, "unknown element", "unknown elements")},
        {counts.skipped_attributes, counted(counts.skipped_attributes, "unknown attribute", "unknown attributes")},
    };
    for (auto& [count, text] : others) {
        if (count > 0)
            line += ", " + text + " skipped";
    }
    return line;
}

int run_import(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return fail("import: say the backup file (see parlex-device import --help)");
    auto device = open_device();
    if (!device)
        return 1;
    // Set up before the long import, so an interrupt during it can be seen through stop_requested.
    stop_on_interrupt();
    // Declared outside the block below so the result outlives the progress line and the lock.
    platform::Expected<SmsBackup::ImportCounts> counts = SmsBackup::ImportCounts{};
    {
        ProgressLine progress("importing", "messages");
        platform::DatabaseLock lock(device->database());
        counts = SmsBackup::import_file(device->database().sqlite(), args[0], [&](std::size_t done, std::size_t total) {
            progress.show(done, total);
            // The callback shows done of total, and returns false once a stop is requested, asking
            // the import to give up.
            return !stop_requested();
        });
    }
    // A failure that follows a stop request is reported as an interrupt with the shell's status
    // for SIGINT, not as an error of the file; only other failures show the import's own reason.
    if (!counts && stop_requested()) {
        fail("import: interrupted; nothing imported");
        return exit_interrupted;
    }
    if (!counts)
        return fail("import: " + counts.error() + "; nothing imported");
    // Reached only after an import that succeeded, so the published unread count includes the new
    // messages.
    NotificationBroker(*device).publish_unread_count();
    std::printf("%s\n", import_summary(*counts).c_str());
    return 0;
}

int run_export(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return fail("export: say the file to write (see parlex-device export --help)");
    auto device = open_device();
    if (!device)
        return 1;
    // Contact names are read before the lock is taken; the callback below maps each number written
    // to the file to a contact's name.
    ContactNames names(ContactStore(nullptr, &device->database(), nullptr).read_all());
    platform::DatabaseLock lock(device->database());
    auto counts = SmsBackup::export_file(device->database().sqlite(), args[0],
                                         [&](const std::u16string& number) { return names.name_of(number); });
    if (!counts)
        return fail("export: " + counts.error());
    // A file that holds only the messages a damaged store gave up must not
    // pass for a backup.
    if (auto failure = read_failure(*device)) {
        // The removal's own error is ignored: the read failure is what gets reported, with status
        // from fail.
        std::error_code ignored;
        std::filesystem::remove(args[0], ignored);
        return fail("export: " + *failure + "; nothing exported");
    }
    // The file has an element per recipient, so its count can exceed the
    // messages that list shows; say both.
    std::string summary = counted(counts->messages, "message", "messages") + " exported as " +
                          counted(counts->elements, "sms element", "sms elements") + " (one per recipient), " +
                          counted(counts->skipped_reports, "delivery report", "delivery reports") + " left out";
    // The mms counts are added only when the export wrote any mms.
    if (counts->mms > 0)
        summary += "; " + counted(counts->mms, "mms", "mms") + " with " +
                   counted(counts->attachments, "attachment", "attachments");
    // Messages without a recipient are mentioned only when some were left out.
    if (counts->skipped_without_recipient > 0)
        summary += ", " + counted(counts->skipped_without_recipient, "message", "messages") +
                   " without a recipient left out";
    std::printf("%s\n", summary.c_str());
    return 0;
}

Verb import_verb({"import", "import an SMS Backup & Restore XML file",
                  "usage: parlex-device import FILE.xml|FILE.xml.gz\n"
                  "Adds the \"sms\" and \"mms\" elements of an Android \"SMS Backup & Restore\" file to\n"
                  "the store, reading it as a stream (a gzip-compressed file as it is). An mms is\n"
                  "one message: its text parts joined, its addresses and its media parts (type,\n"
                  "name and bytes) kept as they were; one without any address is skipped. Call\n"
                  "records and anything else the store has no place for are skipped and counted\n"
                  "in the summary. A malformed file imports nothing; the error names the file,\n"
                  "the line and the reason. Messages the store already holds (same folder,\n"
                  "number, time and text) are skipped, so importing a file twice adds nothing the\n"
                  "second time. On a terminal a progress line shows how far it has come; an\n"
                  "interrupt stops it with nothing imported.\n",
                  run_import});
Verb export_verb({"export", "export the store as SMS Backup & Restore XML",
                  "usage: parlex-device export FILE.xml\n"
                  "Writes every stored message in the XML of Android's \"SMS Backup & Restore\":\n"
                  "one \"sms\" element per message, and per recipient of a message sent to several\n"
                  "people; an imported mms as the \"mms\" element it came in, with its parts and\n"
                  "addresses. A number that belongs to a contact gets the contact's name. Delivery\n"
                  "reports have no place in the format and are left out.\n",
                  run_export});

}  // namespace
}  // namespace parlex::device_tool

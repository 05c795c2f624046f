#include "messaging/store/SmsBackup.h"

#include <pugixml.hpp>

#include "messaging/store/BackupImport.h"
#include "messaging/store/BackupReader.h"
#include "messaging/store/SearchIndexHold.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/HostFile.h"
#include "platform/Sqlite.h"
#include "platform/Unicode.h"
#include "runtime/DateTime.h"

namespace parlex {

using platform::Expected;
using platform::Failure;

Expected<SmsBackup::ImportCounts> SmsBackup::import_file(platform::SqliteDatabase& db, const std::string& path,
                                                         const Progress& progress) {
    // A quick look through the file first, so that the progress knows its end.
    auto total = BackupReader::count_records(path, [&] { return !progress || progress(0, 0); });
    if (!total)
        return Failure{total.error()};
    platform::SqliteTransaction transaction(db);
    if (!transaction.active())
        return Failure{path + ": the store is busy: " + db.last_error()};
    auto hold = SearchIndexHold::begin(db);
    if (!hold)
        return Failure{path + ": " + hold.error()};
    BackupImport import(db, *total, progress);
    if (!import.keep_going())
        return Failure{path + ": interrupted"};
    auto read = BackupReader::read(path, import);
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

Expected<SmsBackup::ExportCounts> SmsBackup::export_file(platform::SqliteDatabase& db, const std::string& path,
                                                         const ContactName& contact_name) {
    ExportCounts counts;
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    pugi::xml_node root = document.append_child("smses");
    auto add = [&](const NewMessage& m, int type, const Party& party) {
        pugi::xml_node sms = root.append_child("sms");
        auto ms =
            (static_cast<std::int64_t>(m.modified_utc) - static_cast<std::int64_t>(DateTime::unix_epoch_file_time)) /
            10000;
        sms.append_attribute("protocol") = "0";
        sms.append_attribute("address") = platform::utf16_to_utf8(party.address).c_str();
        sms.append_attribute("date") = std::to_string(ms).c_str();
        sms.append_attribute("type") = type;
        sms.append_attribute("subject") = "null";
        sms.append_attribute("body") = platform::utf16_to_utf8(m.subject.value_or(u"")).c_str();
        sms.append_attribute("toa") = "null";
        sms.append_attribute("sc_toa") = "null";
        sms.append_attribute("service_center") = "null";
        sms.append_attribute("read") = (m.flags & message_flag::read) ? 1 : 0;
        sms.append_attribute("status") = "-1";
        sms.append_attribute("locked") = "0";
        sms.append_attribute("date_sent") = "0";
        std::u16string name = contact_name ? contact_name(party.address) : std::u16string();
        if (name.empty())
            name = party.name.empty() ? u"(Unknown)" : party.name;
        sms.append_attribute("contact_name") = platform::utf16_to_utf8(name).c_str();
        ++counts.elements;
    };
    StoreWriter store(db);
    for (auto& row : store.list_all()) {
        const NewMessage& m = row.message;
        if (m.message_class == delivery_report_class || m.message_class == non_delivery_report_class) {
            ++counts.skipped_reports;
            continue;
        }
        if ((m.flags & message_flag::from_me) == 0) {
            ++counts.messages;
            add(m, 1, {m.sender_name.value_or(u""), m.sender_address.value_or(u"")});
            continue;
        }
        // An element without an address would be refused by an import.
        if (m.recipients.empty()) {
            ++counts.skipped_without_recipient;
            continue;
        }
        ++counts.messages;
        int type = row.folder == FolderKind::Sent ? 2 : row.folder == FolderKind::Drafts ? 3 : 4;
        for (auto& recipient : m.recipients)
            add(m, type, recipient);
    }
    root.prepend_attribute("count") = counts.elements;
    struct StringWriter : pugi::xml_writer {
        std::string bytes;
        void write(const void* data, std::size_t size) override {
            bytes.append(static_cast<const char*>(data), size);
        }
    } writer;
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    auto written = platform::HostFile::write_all(path, writer.bytes);
    if (!written)
        return Failure{written.error()};
    return counts;
}

}  // namespace parlex

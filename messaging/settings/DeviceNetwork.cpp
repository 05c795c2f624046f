/*
 * Acts as the network side of the message store. It builds incoming messages and delivery or
 * non-delivery reports, writes an incoming message into the store, and moves every outbox message
 * to the sent folder. Times are file-time ticks, 10,000,000 per second, offset from Unix seconds
 * by DateTime::unix_epoch_file_time. Each write runs under the database lock inside one SQLite
 * transaction.
 */
#include "messaging/settings/DeviceNetwork.h"

#include <cstdio>
#include <ctime>

#include "messaging/settings/MessagingSettings.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "platform/Platform.h"
#include "platform/Sqlite.h"
#include "runtime/DateTime.h"

namespace parlex {

std::uint64_t DeviceNetwork::now_file_time() { return DateTime::now_file_time(); }

// Filed as read in the inbox with an empty sender address; the reported number appears only in the
// subject.
NewMessage DeviceNetwork::delivery_report(const std::u16string& address, std::uint64_t time_utc) {
    NewMessage report;
    report.folder = FolderKind::Inbox;
    report.flags = message_flag::read;
    report.status = sms_message_status;
    report.subject = u"Message to " + address + u" delivered";
    report.modified_utc = time_utc;
    report.sender_name = u"Delivery report";
    report.sender_address = u"";
    report.message_class = delivery_report_class;
    return report;
}

NewMessage DeviceNetwork::non_delivery_report(const std::u16string& address, std::uint64_t time_utc) {
    NewMessage report = delivery_report(address, time_utc);
    report.subject = u"Message to " + address + u" failed";
    report.message_class = non_delivery_report_class;
    return report;
}

// Unread, because no flags are set; the message text is carried in the subject.
NewMessage DeviceNetwork::incoming(const Party& from, const std::u16string& text, std::uint64_t time_utc) {
    NewMessage message;
    message.folder = FolderKind::Inbox;
    message.flags = 0;
    message.status = sms_message_status;
    message.subject = text;
    message.modified_utc = time_utc;
    message.sender_name = from.name;
    message.sender_address = from.address;
    message.message_class = sms_message_class;
    return message;
}

// Accepts a ten-character date, optionally followed by T or a space and HH:MM with an optional
// :SS. After that comes nothing (local time), Z (UTC) or a numeric offset. Anything else,
// including trailing text, gives nullopt.
std::optional<std::uint64_t> DeviceNetwork::parse_iso8601(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10)
        return std::nullopt;
    std::size_t at = 10;
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        int consumed = 0;
        if (std::sscanf(text.c_str() + at + 1, "%2d:%2d%n", &hour, &minute, &consumed) != 2 || consumed != 5)
            return std::nullopt;
        at += 1 + 5;
        if (at < text.size() && text[at] == ':') {
            if (std::sscanf(text.c_str() + at + 1, "%2d%n", &second, &consumed) != 1 || consumed != 2)
                return std::nullopt;
            at += 3;
        }
    }
    // Days are checked only against 31, seconds up to 60 are allowed, and years before 1601 are
    // refused.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1601)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    std::int64_t seconds = 0;
    if (at == text.size()) {
        // The value -1 lets mktime decide whether daylight saving applies to the local time.
        fields.tm_isdst = -1;
        seconds = static_cast<std::int64_t>(std::mktime(&fields));
    } else if (text[at] == 'Z' && at + 1 == text.size()) {
        // timegm reads the fields as UTC, where mktime reads them as local time.
        seconds = static_cast<std::int64_t>(timegm(&fields));
    } else if (text[at] == '+' || text[at] == '-') {
        // "+03:00", "+0300" or "+03" (as modems give it).
        int zone_hours = 0, zone_minutes = 0, consumed = 0;
        std::string zone = text.substr(at + 1);
        bool read = false;
        if (zone.size() == 5 && zone[2] == ':')
            read = std::sscanf(zone.c_str(), "%2d:%2d%n", &zone_hours, &zone_minutes, &consumed) == 2 && consumed == 5;
        else if (zone.size() == 4)
            read = std::sscanf(zone.c_str(), "%2d%2d%n", &zone_hours, &zone_minutes, &consumed) == 2 && consumed == 4;
        else if (zone.size() == 2)
            read = std::sscanf(zone.c_str(), "%2d%n", &zone_hours, &consumed) == 1 && consumed == 2;
        // The character check catches what sscanf would take as a sign. The zone "-3" reads as -3
        // with two characters consumed, but its '-' fails here.
        if (!read || zone.find_first_not_of("0123456789:") != std::string::npos || zone_hours > 23 || zone_minutes > 59)
            return std::nullopt;
        int sign = text[at] == '+' ? 1 : -1;
        // A positive offset means local time is ahead of UTC, so it is subtracted: 10:00+05:30
        // gives 04:30 UTC.
        seconds = static_cast<std::int64_t>(timegm(&fields)) - sign * (zone_hours * 3600 + zone_minutes * 60);
    } else {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(seconds * 10000000LL +
                                      static_cast<std::int64_t>(DateTime::unix_epoch_file_time));
}

std::string DeviceNetwork::format_iso8601(std::uint64_t file_time) {
    // Division truncates toward zero and drops sub-second ticks; the output is always UTC with a Z
    // suffix.
    auto seconds = static_cast<std::time_t>((static_cast<std::int64_t>(file_time) -
                                             static_cast<std::int64_t>(DateTime::unix_epoch_file_time)) / 10000000LL);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return text;
}

EntryId DeviceNetwork::deliver(const Party& from, const std::u16string& text, std::uint64_t time_utc) {
    // An empty sender returns the same empty id as every failure below, without touching the
    // database.
    if (from.empty())
        return {};
    auto& database = m_device.database();
    // The lock is held before the transaction starts. Any early return below skips commit, so none
    // of the call's writes are committed.
    platform::DatabaseLock lock(database);
    platform::SqliteTransaction transaction(database.sqlite());
    if (!transaction.active())
        return {};
    EntryId id = StoreWriter(database.sqlite()).add(incoming(from, text, time_utc));
    if (id.empty() || !transaction.commit())
        return {};
    return id;
}

// Only a DWORD equal to 1 turns reports on; a missing value or any other type means off.
bool DeviceNetwork::delivery_reports_on() {
    auto value = m_device.registry().query(inbox_settings_key, u"SMSDeliveryNotify");
    return value && value->type == platform::RegistryType::Dword && value->dword == 1;
}

int DeviceNetwork::transport_once(std::vector<Party>* recipients) {
    bool reports = delivery_reports_on();
    auto& database = m_device.database();
    platform::DatabaseLock lock(database);
    platform::SqliteTransaction transaction(database.sqlite());
    if (!transaction.active())
        return -1;
    StoreWriter writer(database.sqlite());
    int moved = 0;
    std::vector<Party> sent_to;
    for (auto& row : writer.list(FolderKind::Outbox)) {
        NewMessage sent = row.message;
        sent.folder = FolderKind::Sent;
        // A sent message is one the user has read: the composer submits it
        // unread, and the sent folder must not list it as new.
        sent.flags = (sent.flags & ~message_flag::unsent) | message_flag::from_me | message_flag::read;
        sent.modified_utc = now_file_time();
        // Each message is copied to the sent folder before its outbox row is removed. Any failure
        // returns -1 before commit, so no move is committed partway.
        if (writer.add(sent).empty() || !writer.remove(row.id))
            return -1;
        ++moved;
        // Recipients are passed out only after commit, so callers never see those of a move that
        // did not commit.
        sent_to.insert(sent_to.end(), row.message.recipients.begin(), row.message.recipients.end());
        if (!reports)
            continue;
        // One report per recipient, naming the number it reports on, so
        // that it joins that recipient's chat.
        for (auto& recipient : row.message.recipients) {
            // Each report is stamped one second (10,000,000 ticks) after the sent message.
            if (writer.add(delivery_report(recipient.address, sent.modified_utc + 10000000ULL)).empty())
                return -1;
        }
    }
    if (!transaction.commit())
        return -1;
    // A null recipients skips this step; otherwise the parties are appended to what it already
    // holds.
    if (recipients)
        recipients->insert(recipients->end(), sent_to.begin(), sent_to.end());
    return moved;
}

}  // namespace parlex

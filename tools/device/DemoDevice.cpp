/*
 * Fills a new device with sample contacts and messages, and writes the file that marks it as a
 * demo device. The fill first refuses a device that already holds any message or contact. It then
 * adds each contact through ContactStore. Last, it adds every message and one delivery report
 * through StoreWriter under a single lock and transaction, with their times counted back from one
 * reading of the clock.
 */
#include "tools/device/DemoDevice.h"

#include <fstream>

#include "messaging/contacts/ContactStore.h"
#include "messaging/settings/DeviceNetwork.h"
#include "messaging/settings/MessagingSettings.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "platform/Sqlite.h"

namespace parlex::device_tool {

namespace {

// In file-time ticks, ten thousand to the millisecond: 60,000 ms × 10,000 = 600,000,000, so hour
// is 36,000,000,000 and day is 864,000,000,000.
constexpr std::uint64_t minute = 600000000ULL;
constexpr std::uint64_t hour = 60 * minute;
constexpr std::uint64_t day = 24 * hour;

// One sample message. Its ago is subtracted from the single now taken before the loop, so the
// list, written oldest first, keeps its order.
struct DemoMessage {
    std::uint64_t ago;          // before now
    bool incoming;
    std::u16string name;        // sender name of an incoming message
    std::vector<std::u16string> numbers;  // sender, or the recipients of a sent one
    std::u16string text;
    // Only the last two samples pass false, and they become the inbox's unread messages.
    bool read = true;
};

// Builds a record from the names and the (kind, value) pairs, storing each pair through set_field
// in the order given.
ContactRecord contact(std::u16string first, std::u16string last, std::u16string company,
                      std::vector<std::pair<std::int32_t, std::u16string>> fields) {
    ContactRecord c;
    c.first_name = std::move(first);
    c.last_name = std::move(last);
    c.company = std::move(company);
    for (auto& [kind, value] : fields)
        c.set_field(kind, std::move(value));
    return c;
}

}  // namespace

bool fill_demo_device(platform::Platform& device, std::string& error) {
    auto& database = device.database();
    ContactStore contacts(nullptr, &database, nullptr);
    {
        // The lock and the store last only for this emptiness check. The closing brace releases
        // them before the contacts are added.
        platform::DatabaseLock lock(database);
        StoreWriter store(database.sqlite());
        if (!store.list_all().empty() || !contacts.read_all().empty()) {
            error = "the device already holds messages or contacts; use a new device for the demo";
            return false;
        }
    }
    const ContactRecord people[] = {
        contact(u"Alice", u"Morgan", u"", {{contact_kind::mobile, u"+1 (415) 555-0132"},
                                            {contact_kind::business_tel, u"+1 415 555 0199"},
                                            {contact_kind::email1, u"alice@example.com"}}),
        contact(u"Дмитрий", u"Соколов", u"", {{contact_kind::mobile, u"+7 916 555-12-34"},
                                               {contact_kind::home_tel, u"8 (495) 555-77-88"}}),
        contact(u"Bob", u"", u"", {{contact_kind::mobile, u"+1 415 555 0177"}}),
        contact(u"", u"", u"Northwind Dental", {{contact_kind::business_tel, u"+1 (650) 555-0110"},
                                               {contact_kind::web_page, u"www.northwind-dental.example"}}),
        contact(u"Мария", u"", u"", {{contact_kind::mobile, u"+7 903 555-43-21"}}),
    };
    for (auto& person : people) {
        // add returning 0 counts as failure. Contacts added before it stay, since they are added
        // before the transaction begins.
        if (contacts.add(person) == 0) {
            error = "cannot add the demo contacts: " + database.sqlite().error();
            return false;
        }
    }

    // Oldest first. One sender's number appears once starting 8 instead of +7, a sent message has
    // three recipients, and one sender uses the same word as name and address. Some texts hold a
    // link, phone numbers or characters outside the basic plane.
    const DemoMessage messages[] = {
        {3 * day + 2 * hour, true, u"", {u"+14155550132"}, u"Hi! Are we still on for lunch on Friday?"},
        {3 * day + 2 * hour - 5 * minute, false, u"", {u"+14155550132"}, u"Yes! 12:30 at the usual place?"},
        {3 * day + hour, true, u"", {u"+14155550132"},
         u"Perfect. Menu is at https://www.example.com/menu, see you there"},
        {2 * day + 4 * hour, true, u"", {u"+79165551234"}, u"Привет! Как дела? Позвони мне, когда будешь свободен."},
        {2 * day + 3 * hour, false, u"", {u"+79165551234"}, u"Привет, Дима! Всё хорошо, наберу вечером."},
        {2 * day + 2 * hour, true, u"", {u"89165551234"},
         u"Отлично. Если что, мой рабочий: +7 (495) 555-77-88"},
        {day + 6 * hour, false, u"", {u"+14155550132", u"+14155550177", u"+79035554321"},
         u"Party at my place on Saturday at 8 pm! Bring snacks :)"},
        {day + 5 * hour, true, u"", {u"+14155550177"},
         u"Count me in! \U0001F389 Should I bring the speakers? \U0001F50A\U0001F3B6"},
        {day + 4 * hour, true, u"", {u"+79035554321"}, u"Спасибо за приглашение, обязательно приду!"},
        {day + hour, true, u"", {u"+16505550110"},
         u"\U0001F9B7 Reminder: your appointment is tomorrow at 10:00. Call 650-555-0110 to reschedule."},
        {5 * hour, true, u"MyBank", {u"MyBank"}, u"Your code is 4711. Do not share it with anyone."},
        {2 * hour, false, u"", {u"+14155550177"}, u"Yes please, and the long cable too"},
        {35 * minute, true, u"", {u"+14155550177"}, u"Got it. See you!", false},
        {10 * minute, true, u"", {u"+79165551234"}, u"Ты где? Мы уже у входа.", false},
    };
    // Every sample uses this one reading, so their spacing is exactly the difference of their ago
    // values. For example, the reply at 3 days 2 hours minus 5 minutes comes 5 minutes after the
    // message it answers.
    std::uint64_t now = DeviceNetwork::now_file_time();
    platform::DatabaseLock lock(database);
    // commit is reached only when every message and the report were added, because each failure
    // returns before it.
    platform::SqliteTransaction transaction(database.sqlite());
    StoreWriter store(database.sqlite());
    auto add = [&](const NewMessage& message) { return !store.add(message).empty(); };
    for (auto& demo : messages) {
        NewMessage m;
        m.subject = demo.text;
        m.modified_utc = now - demo.ago;
        m.status = sms_message_status;
        m.message_class = sms_message_class;
        // An incoming message takes its sender from the first number and is unread only when read
        // is false. A sent one lists every number as a recipient with an empty name and is marked
        // both from_me and read.
        if (demo.incoming) {
            m.folder = FolderKind::Inbox;
            m.flags = demo.read ? message_flag::read : 0;
            m.sender_name = demo.name;
            m.sender_address = demo.numbers.front();
        } else {
            m.folder = FolderKind::Sent;
            m.flags = message_flag::from_me | message_flag::read;
            for (auto& number : demo.numbers)
                m.recipients.push_back({u"", number});
        }
        if (!add(m)) {
            error = "cannot add the demo messages: " + database.sqlite().error();
            return false;
        }
    }
    // The delivery report of the last message to Bob.
    if (!add(DeviceNetwork::delivery_report(u"+14155550177", now - 2 * hour + minute)) || !transaction.commit()) {
        error = "cannot add the demo messages: " + database.sqlite().error();
        return false;
    }
    return true;
}

bool mark_demo_device(const std::filesystem::path& root, std::string& error) {
    std::filesystem::path path = root / demo_device_mark;
    // trunc replaces an existing mark. The stream is checked after close, so a failed open, write
    // or close all report the path.
    std::ofstream out(path, std::ios::trunc);
    out << "Made by parlex-device init --demo: `make run` starts the demo correspondent beside it.\n";
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace parlex::device_tool

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messaging/contacts/ContactListener.h"
#include "messaging/contacts/ContactRecord.h"
#include "platform/WindowTypes.h"

namespace parlex::platform {
class DeviceDatabase;
class SqliteStatement;
class WindowSystem;
}  // namespace parlex::platform

namespace parlex {

// Window messages of contact changes, with the contact's identifier as the first parameter.
namespace contact_message {
inline constexpr std::uint32_t created = 0x8100;
inline constexpr std::uint32_t deleted = 0x8101;
inline constexpr std::uint32_t changed = 0x8102;
inline constexpr std::uint32_t created_remote = 0x8105;
inline constexpr std::uint32_t deleted_remote = 0x8106;
inline constexpr std::uint32_t changed_remote = 0x8107;
}  // namespace contact_message

// The device's contacts in device.db: reading them in store order, writing
// them (the device tool), and telling a subscribed window of every change
// any process makes, through the contact change log. No thread watches the
// log: the chat model looks at it on its once-a-second poll, so a program
// idle in the background wakes no more often than that poll.
class ContactStore {
public:
    // The device's database is the current platform's unless given.
    explicit ContactStore(ContactListener* owner = nullptr, platform::DeviceDatabase* database = nullptr,
                          platform::WindowSystem* windows = nullptr);
    ~ContactStore();
    ContactStore(const ContactStore&) = delete;
    ContactStore& operator=(const ContactStore&) = delete;

    bool valid() const { return m_database != nullptr; }

    std::vector<ContactRecord> read_all();
    // The contact, or false with an empty record.
    bool read(std::int32_t contact, ContactRecord& out);

    // Change notifications to the window from here on: each poll posts
    // them for the changes made since, by any process.
    bool subscribe(platform::WindowHandle window);
    // One look at the change log: posts a change message to the subscribed
    // window for each change recorded since the last look, in order, and
    // returns how many. A range read of the log's key, cheap enough for
    // every poll; nothing without a subscription.
    int poll();
    platform::WindowHandle window() const { return m_window; }
    // Handles the change messages; always 0.
    std::intptr_t handle_window_message(std::uint32_t message, std::uintptr_t first);

    // The first contact (store order) with a phone field of the same digits.
    bool find_contact_by_phone(std::u16string_view number, ContactRecord& out);
    // The device has no contact viewer: the request is only logged.
    void show_contact(std::int32_t contact, bool edit);

    // Writes for the device tool and imports; each records its change.
    std::int32_t add(const ContactRecord& contact);
    // All of them in one transaction: their identifiers, or none when any failed.
    std::vector<std::int32_t> add_all(const std::vector<ContactRecord>& contacts);
    bool update(const ContactRecord& contact);
    bool remove(std::int32_t contact);

private:
    std::int64_t last_change();

    ContactListener* m_owner = nullptr;
    platform::DeviceDatabase* m_database = nullptr;
    platform::WindowSystem* m_windows = nullptr;
    platform::WindowHandle m_window = platform::no_window;
    std::int64_t m_seen_change = 0;  // the last change of the log posted to the window
    // The poll's query, prepared once at the subscription: the poll runs
    // for the life of the program.
    std::unique_ptr<platform::SqliteStatement> m_change_query;
};

}  // namespace parlex

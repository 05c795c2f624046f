#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "messaging/contacts/ContactListener.h"
#include "messaging/contacts/ContactRecord.h"
#include "platform/WindowTypes.h"

namespace parlex::platform {
class DeviceDatabase;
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
// any process makes, through the contact change log.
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

    // Change notifications to the window, within a second of a change made by any process.
    bool subscribe(platform::WindowHandle window);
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
    void watch(std::string host_path, std::int64_t from_sequence);
    std::int64_t last_change();

    ContactListener* m_owner = nullptr;
    platform::DeviceDatabase* m_database = nullptr;
    platform::WindowSystem* m_windows = nullptr;
    platform::WindowHandle m_window = platform::no_window;
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};

}  // namespace parlex

/*
 * Writes and reads the program's messaging settings in the device registry, and registers or
 * withdraws the program's launch with the notification broker. set_app_notification watches the
 * unread SMS count and is meant to be given message_command_line as its command line.
 * write_unread_total and read_alerts_setting keep the program's own values under program_key.
 */
#include "messaging/settings/MessagingSettings.h"

#include "messaging/model/ChatModel.h"
#include "messaging/settings/NotificationRegistry.h"
#include "platform/Platform.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/RegistryAccess.h"

namespace parlex {

bool set_app_notification(std::u16string_view name, std::u16string_view command_line) {
    log_stream() << "set_app_notification " << name << u" " << command_line << "\n";
    if (!platform::Platform::exists())
        return false;
    log_stream() << "set_app_notification fun good\n";
    NotificationRegistration registration;
    registration.name = name;
    registration.command_line = command_line;
    registration.key_path = unread_count_key;
    registration.value_name = unread_count_value;
    registration.condition = notification_condition::not_equal;
    // With not_equal against 0, the registration answers to a count that is not zero, for example
    // one that goes from 0 to 2.
    registration.compare_value = 0;
    // Flag bit 1 set keeps the broker from appending the registration's name to the started
    // command line, so the program gets only the "message" argument.
    registration.flags = 1;
    std::uint32_t result = NotificationRegistry().add(registration);
    log_stream() << "set_app_notification result=" << static_cast<unsigned long>(result) << "\n";
    // An existing registration counts as success, so registering again on every start does not
    // report an error.
    return result == notification_ok || result == notification_already_registered;
}

bool stop_app_notification(std::u16string_view name) {
    log_stream() << "stop_app_notification " << name << "\n";
    if (!platform::Platform::exists())
        return false;
    log_stream() << "stop_app_notification fun good\n";
    std::uint32_t result = NotificationRegistry().remove(name);
    log_stream() << "stop_app_notification result=" << static_cast<unsigned long>(result) << "\n";
    return true;
}

std::u16string message_command_line() { return u"\"" + expand_path(u"%app_path%/Parlex.exe") + u"\" message"; }

void apply_messaging_settings() {
    reg_write_dword(inbox_settings_key, u"SMSNoSentMsg", 1);
    reg_write_dword(inbox_settings_key, u"SMSDeliveryNotify", 1);
    std::uint32_t options = 0;
    reg_read_dword(sms_notification_class_key, u"Options", options);
    // Only bit 8 is cleared and every other bit read back is written unchanged; for example, 13
    // becomes 5.
    reg_write_dword(sms_notification_class_key, u"Options", options & ~std::uint32_t{8});
}

void write_unread_total(const ChatModel& model) {
    // The sum is kept in 64 bits and then narrowed to the 32-bit registry value.
    std::int64_t total = 0;
    for (int i = 0; i < model.chat_count(); ++i)
        total += model.chat(i).unread;
    reg_write_dword(program_key, u"Unread", static_cast<std::uint32_t>(total));
}

void read_alerts_setting(bool& alerts) { reg_read_bool(program_key, u"Alerts", alerts); }

}  // namespace parlex

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/RegistryAccess.h"

namespace parlex {

class ChatModel;

// Registry locations of the messaging settings.
inline const std::u16string program_key = std::u16string(vendor_key) + u"\\Parlex";
inline constexpr char16_t inbox_settings_key[] = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Inbox\\Settings";
inline constexpr char16_t sms_notification_class_key[] =
    u"HKEY_CURRENT_USER\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}";
inline constexpr char16_t unread_count_key[] = u"HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread";
inline constexpr char16_t unread_count_value[] = u"Count";
inline constexpr char16_t message_notification_name[] = u"Korva.Parlex.message";

// Registers a command line with the notification broker, started whenever
// the count of unread SMS becomes non-zero. True also when it was already
// registered.
bool set_app_notification(std::u16string_view name, std::u16string_view command_line);
// Withdraws it; true whatever the broker answers.
bool stop_app_notification(std::u16string_view name);
// The registration's command line: the program's executable and "message".
std::u16string message_command_line();

// "SMSNoSentMsg" and "SMSDeliveryNotify" on, and the sound bit of the SMS
// notification class's "Options" off.
void apply_messaging_settings();
// Sum of the chats' unread counts into "Unread".
void write_unread_total(const ChatModel& model);
// "Alerts": keeps the given value when the setting is missing.
void read_alerts_setting(bool& alerts);

}  // namespace parlex

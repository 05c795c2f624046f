#pragma once

#include <cstdint>

// The property tags of the message store the program reads and writes. The
// numbers are the handheld's, so that logs and stored data read the same.
namespace parlex::tags {

inline constexpr std::uint32_t entry_id = 0x0FFF0102;
inline constexpr std::uint32_t display_name = 0x3001001F;
inline constexpr std::uint32_t message_flags = 0x0E070003;
inline constexpr std::uint32_t message_status = 0x0E170003;
inline constexpr std::uint32_t subject = 0x0037001F;
inline constexpr std::uint32_t last_modification_time = 0x30080040;
inline constexpr std::uint32_t sender_name = 0x0C1A001F;
inline constexpr std::uint32_t sender_email_address = 0x0C1F001F;
inline constexpr std::uint32_t message_class = 0x001A001F;
inline constexpr std::uint32_t email_address = 0x3003001F;
inline constexpr std::uint32_t address_type = 0x3002001F;
inline constexpr std::uint32_t recipient_type = 0x0C150003;

}  // namespace parlex::tags

namespace parlex::message_flag {
inline constexpr std::uint32_t read = 0x01;
inline constexpr std::uint32_t unsent = 0x08;
inline constexpr std::uint32_t from_me = 0x20;
}  // namespace parlex::message_flag

namespace parlex {
// The message status that marks an SMS record.
inline constexpr std::uint32_t sms_message_status = 0x00040000;
inline constexpr char16_t delivery_report_class[] = u"REPORT.IPM.SMStext.DR";
inline constexpr char16_t non_delivery_report_class[] = u"REPORT.IPM.SMStext.NDR";
inline constexpr char16_t sms_message_class[] = u"IPM.SMStext";
// A multimedia message from a backup; its parts are in message_parts.
inline constexpr char16_t mms_message_class[] = u"IPM.MMS";
}  // namespace parlex

#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "messaging/store/FolderKind.h"

namespace parlex {

class BackupAttributes;
struct NewMessage;

// Reading the attributes of a backup's records, shared by its messages
// and multimedia messages.
namespace backup_fields {

// The attribute as program text; none when it is not valid UTF-8.
std::optional<std::u16string> text(const BackupAttributes& attributes, std::string_view name);
// The attribute as a whole decimal number; none when absent or not one.
std::optional<std::int64_t> integer(const BackupAttributes& attributes, std::string_view name);
// The file time of a date in milliseconds since 1970, when the store can
// hold it.
std::optional<std::uint64_t> file_time(std::int64_t date_ms);
// A contact name as the phone writes it, "(Unknown)" and "null" for none.
std::u16string contact_name(std::u16string name);
// The element's attributes as markup (` name="value"`, escaped), less
// those left out: what the store keeps to write them back unchanged.
std::string markup(const BackupAttributes& attributes, std::initializer_list<std::string_view> left_out);

// What makes two messages the same for a re-import: folder, the other
// side's address, the time to the millisecond (all a backup keeps) and
// the text. A message sent to several people has one key per recipient,
// as its export has one element per recipient.
std::u16string message_key(FolderKind folder, std::u16string_view address, std::uint64_t file_time,
                           std::u16string_view text);
std::u16string message_key(const NewMessage& message);

}  // namespace backup_fields
}  // namespace parlex

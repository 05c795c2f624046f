/*
 * Turns the raw attribute strings of backup records into store values: UTF-16 text, checked
 * integers, file times, contact names, leftover markup, and the key that spots a message already
 * stored. The functions keep no state. The import compares keys built from backup records with
 * keys built from stored rows, so both overloads of message_key must lay keys out the same way.
 */
#include "messaging/store/BackupFields.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "messaging/store/BackupReader.h"
#include "messaging/store/BackupWriter.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/Unicode.h"
#include "runtime/DateTime.h"

namespace parlex::backup_fields {

namespace {

// The latest date whose file time the store's signed 64-bit column holds;
// a later one would wrap around to a time long past.
constexpr std::int64_t max_date_ms =
    (std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(DateTime::unix_epoch_file_time)) / 10000;

}  // namespace

std::optional<std::u16string> text(const BackupAttributes& attributes, std::string_view name) {
    const char* value = attributes.find(name);
    // An absent attribute reads as empty text, not as none. Only invalid UTF-8 yields none.
    return platform::utf8_to_utf16(value ? value : "");
}

std::optional<std::int64_t> integer(const BackupAttributes& attributes, std::string_view name) {
    const char* value = attributes.find(name);
    if (!value)
        return std::nullopt;
    std::string_view digits = value;
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole value must be digits, with an optional minus. So "12a" and an empty value give
    // none, and a value beyond int64 gives none through the range error.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return number;
}

std::optional<std::uint64_t> file_time(std::int64_t date_ms) {
    // Example: 1000 ms becomes 1000 * 10000 = 10,000,000 hundred-nanosecond ticks added to the
    // Unix epoch's file time. Negative dates and dates past max_date_ms are refused before the
    // multiplication could overflow.
    if (date_ms < 0 || date_ms > max_date_ms)
        return std::nullopt;
    return static_cast<std::uint64_t>(date_ms) * 10000 + DateTime::unix_epoch_file_time;
}

std::u16string contact_name(std::u16string name) {
    if (name == u"(Unknown)" || name == u"null")
        return {};
    return name;
}

std::string markup(const BackupAttributes& attributes, std::initializer_list<std::string_view> left_out) {
    std::string out;
    attributes.each([&](std::string_view name, std::string_view value) {
        if (std::find(left_out.begin(), left_out.end(), name) != left_out.end())
            return;
        out += ' ';
        out += name;
        out += "=\"";
        BackupWriter::escape(value, out);
        out += '"';
    });
    return out;
}

std::u16string message_key(FolderKind folder, std::u16string_view address, std::uint64_t file_time,
                           std::u16string_view text) {
    std::uint64_t ms = file_time / 10000;
    std::u16string key;
    key.reserve(6 + address.size() + text.size());
    key.push_back(static_cast<char16_t>(folder));
    // The millisecond count goes in as four 16-bit units, lowest first, so this part of the key
    // always has the same width.
    for (int shift = 0; shift < 64; shift += 16)
        key.push_back(static_cast<char16_t>(ms >> shift));
    // The address's length keeps "12" + "3x" apart from "1" + "23x".
    key.push_back(static_cast<char16_t>(std::min<std::size_t>(address.size(), 0xFFFF)));
    key.append(address);
    key.append(text);
    return key;
}

std::u16string message_key(const NewMessage& m) {
    const std::u16string none;
    // A message from me keys on its first recipient, or on an empty address when it has none. Any
    // other message keys on its sender address. A missing subject counts as empty text.
    const std::u16string& address = (m.flags & message_flag::from_me)
                                        ? (m.recipients.empty() ? none : m.recipients.front().address)
                                        : *m.sender_address;
    return message_key(m.folder, address, m.modified_utc, m.subject.value_or(u""));
}

}  // namespace parlex::backup_fields

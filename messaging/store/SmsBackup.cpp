#include "messaging/store/SmsBackup.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

#include <pugixml.hpp>

#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/HostFile.h"
#include "platform/Sqlite.h"
#include "platform/Unicode.h"
#include "runtime/DateTime.h"

namespace parlex {

using platform::Expected;
using platform::Failure;

namespace {

// The latest date whose file time the store's signed 64-bit column holds;
// a later one would wrap around to a time long past.
constexpr std::int64_t max_date_ms =
    (std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(DateTime::unix_epoch_file_time)) / 10000;

// How often an import reports its progress (and so may be stopped).
constexpr std::size_t progress_every = 256;

// Counted only for a refusal, once per import, so that reading a large
// file stays linear.
int line_of(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0)
        return 1;
    auto end = text.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

// The offset of the first NUL in the file, written as a byte or as a
// character reference (&#0;, &#x00;). XML does not allow the character,
// and the reader would silently end the text at it.
std::optional<std::size_t> first_nul(std::string_view text) {
    if (std::size_t byte = text.find('\0'); byte != std::string_view::npos)
        return byte;
    for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        std::size_t digit = at + 2;
        if (digit < text.size() && (text[digit] == 'x' || text[digit] == 'X'))
            ++digit;
        std::size_t end = text.find_first_not_of('0', digit);
        if (end != std::string_view::npos && end > digit && text[end] == ';')
            return at;
    }
    return std::nullopt;
}

// The backup writes characters outside the basic plane as two numeric
// references, one per UTF-16 surrogate, which an XML reader turns into two
// three-byte sequences. Paired ones are joined into the character they
// stand for; an unpaired surrogate stays and fails the strict conversion.
std::optional<std::u16string> backup_text(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        if (byte(i) == 0xED && i + 5 < text.size() && byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xAF &&
            byte(i + 3) == 0xED && byte(i + 4) >= 0xB0 && byte(i + 4) <= 0xBF) {
            std::uint32_t high = 0xD000 | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
            std::uint32_t low = 0xD000 | ((byte(i + 4) & 0x3F) << 6) | (byte(i + 5) & 0x3F);
            std::uint32_t code = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
            joined.push_back(static_cast<char>(0xF0 | (code >> 18)));
            joined.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            joined.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            joined.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            i += 5;
            continue;
        }
        joined.push_back(text[i]);
    }
    return platform::utf8_to_utf16(joined);
}

std::optional<std::int64_t> integer_attribute(const pugi::xml_node& node, const char* name) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return std::nullopt;
    std::string_view text = attribute.value();
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::u16string clean_name(std::u16string name) {
    if (name == u"(Unknown)" || name == u"null")
        return {};
    return name;
}

// One "sms" element as a message for the store, or the reason it is refused.
Expected<NewMessage> message_from(const pugi::xml_node& node) {
    auto address = backup_text(node.attribute("address").value());
    auto body = backup_text(node.attribute("body").value());
    auto contact = backup_text(node.attribute("contact_name").value());
    if (!address || !body || !contact)
        return Failure{"text that is not valid UTF-8"};
    if (!node.attribute("body"))
        return Failure{"an sms without a body"};
    auto date = integer_attribute(node, "date");
    if (!date || *date < 0 || *date > max_date_ms)
        return Failure{"an sms without a valid date"};
    auto type = integer_attribute(node, "type");
    if (!type || *type < 1 || *type > 6)
        return Failure{"an sms without a type from 1 to 6"};
    auto read = node.attribute("read") ? integer_attribute(node, "read") : std::optional<std::int64_t>(1);
    if (!read || (*read != 0 && *read != 1))
        return Failure{"an sms whose read is not 0 or 1"};
    std::u16string name = clean_name(*contact);
    if (address->empty() && name.empty())
        return Failure{"an sms without an address"};
    NewMessage m;
    m.subject = *body;
    m.modified_utc = static_cast<std::uint64_t>(*date) * 10000 + DateTime::unix_epoch_file_time;
    m.status = sms_message_status;
    m.message_class = sms_message_class;
    if (*type == 1) {
        m.folder = FolderKind::Inbox;
        m.flags = *read ? message_flag::read : 0;
        m.sender_name = name;
        m.sender_address = *address;
    } else {
        m.folder = *type == 2 ? FolderKind::Sent : *type == 3 ? FolderKind::Drafts : FolderKind::Outbox;
        m.flags = message_flag::from_me | message_flag::read | (*type == 2 ? 0u : message_flag::unsent);
        m.recipients.push_back({name, *address});
    }
    return m;
}

// What makes two messages the same for a re-import: folder, the other
// side's address, the time to the millisecond (all the backup keeps) and
// the text. A message sent to several people has one key per recipient,
// as its export has one element per recipient.
std::u16string message_key(FolderKind folder, std::u16string_view address, std::uint64_t file_time,
                           std::u16string_view text) {
    std::uint64_t ms = file_time / 10000;
    std::u16string key;
    key.reserve(6 + address.size() + text.size());
    key.push_back(static_cast<char16_t>(folder));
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
    const std::u16string& address = (m.flags & message_flag::from_me)
                                        ? (m.recipients.empty() ? none : m.recipients.front().address)
                                        : *m.sender_address;
    return message_key(m.folder, address, m.modified_utc, m.subject.value_or(u""));
}

// The keys of every message of the SMS store, read once in one pass.
std::unordered_set<std::u16string> stored_keys(platform::SqliteDatabase& db) {
    std::unordered_set<std::u16string> keys;
    platform::SqliteStatement query(db,
                                    "SELECT f.kind, m.modified, m.subject, m.flags, m.sender_address, r.address"
                                    " FROM messages m JOIN folders f ON f.id = m.folder_id"
                                    " LEFT JOIN recipients r ON r.message_id = m.id WHERE f.store_id = ?");
    query.bind(1, StoreWriter(db).sms_store());
    while (query.step() == platform::SqliteStatement::Step::Row) {
        bool from_me = (query.int64(3) & message_flag::from_me) != 0;
        keys.insert(message_key(static_cast<FolderKind>(query.int64(0)), query.text(from_me ? 5 : 4),
                                static_cast<std::uint64_t>(query.int64(1)), query.text(2)));
    }
    query.reset();
    return keys;
}

struct ParsedBackup {
    std::vector<NewMessage> messages;
    int skipped_mms = 0;
};

// The file's messages, or the refusal naming the file, the line and the reason.
Expected<ParsedBackup> parse_backup(const std::string& path, const SmsBackup::Progress& progress) {
    auto text = platform::HostFile::read_all(path);
    if (!text)
        return Failure{text.error()};
    auto refuse_at = [&](std::ptrdiff_t offset, const std::string& reason) {
        return Failure{path + ":" + std::to_string(line_of(*text, offset)) + ": " + reason};
    };
    if (auto nul = first_nul(*text))
        return refuse_at(static_cast<std::ptrdiff_t>(*nul), "a NUL character, which XML does not allow in text");
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        document.load_buffer(text->data(), text->size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        return refuse_at(parsed.offset, parsed.description());
    pugi::xml_node root = document.child("smses");
    if (!root)
        return Failure{path + ":1: no \"smses\" element"};
    ParsedBackup backup;
    // Room for every element at once: a growing list of a phone's history
    // would copy it over and over, through memory far larger than any cache.
    std::size_t children = 0;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling())
        ++children;
    backup.messages.reserve(children);
    std::size_t elements = 0;
    for (pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        if (++elements % progress_every == 0 && progress && !progress(0, 0))
            return Failure{path + ": interrupted"};
        if (std::strcmp(node.name(), "mms") == 0) {
            ++backup.skipped_mms;
            continue;
        }
        if (std::strcmp(node.name(), "sms") != 0)
            return refuse_at(node.offset_debug(), std::string("unexpected element \"") + node.name() + "\"");
        auto message = message_from(node);
        if (!message)
            return refuse_at(node.offset_debug(), message.error());
        backup.messages.push_back(std::move(*message));
    }
    return backup;
}

}  // namespace

Expected<SmsBackup::ImportCounts> SmsBackup::import_file(platform::SqliteDatabase& db, const std::string& path,
                                                         const Progress& progress) {
    auto backup = parse_backup(path, progress);
    if (!backup)
        return Failure{backup.error()};
    platform::SqliteTransaction transaction(db);
    if (!transaction.active())
        return Failure{path + ": the store is busy: " + db.last_error()};
    const std::size_t total = backup->messages.size();
    auto keep_going = [&](std::size_t done) { return !progress || progress(done, total); };
    if (!keep_going(0))
        return Failure{path + ": interrupted"};
    std::unordered_set<std::u16string> known = stored_keys(db);
    ImportCounts counts;
    counts.skipped_mms = backup->skipped_mms;
    StoreWriter writer(db);
    for (std::size_t i = 0; i < total; ++i) {
        if (i % progress_every == 0 && !keep_going(i))
            return Failure{path + ": interrupted"};
        const NewMessage& m = backup->messages[i];
        if (known.contains(message_key(m))) {
            ++counts.duplicates;
            continue;
        }
        if (writer.add(m).empty())
            return Failure{path + ": the store refused a message: " + db.last_error()};
        ++counts.messages;
    }
    // The last chance to stop: after the commit the messages are stored.
    if (!keep_going(total))
        return Failure{path + ": interrupted"};
    if (!transaction.commit())
        return Failure{path + ": the store could not be written: " + db.last_error()};
    return counts;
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

#include "messaging/store/SmsBackup.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include <pugixml.hpp>

#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/Sqlite.h"
#include "platform/Unicode.h"
#include "runtime/DateTime.h"

namespace parlex {

namespace {

// The latest date whose file time the store's signed 64-bit column holds;
// a later one would wrap around to a time long past.
constexpr std::int64_t max_date_ms =
    (std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(DateTime::unix_epoch_file_time)) / 10000;

int line_of(const std::string& text, std::ptrdiff_t offset) {
    if (offset < 0)
        return 1;
    auto end = text.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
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

}  // namespace

bool SmsBackup::import_file(platform::SqliteDatabase& db, const std::string& path, ImportCounts& counts,
                            std::string& error) {
    counts = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), pugi::parse_default,
                                                         pugi::encoding_utf8);
    if (!parsed) {
        error = path + ":" + std::to_string(line_of(text, parsed.offset)) + ": " + parsed.description();
        return false;
    }
    pugi::xml_node root = document.child("smses");
    if (!root) {
        error = path + ":1: no \"smses\" element";
        return false;
    }
    std::vector<NewMessage> messages;
    for (pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        int line = line_of(text, node.offset_debug());
        auto refuse = [&](const std::string& reason) {
            error = path + ":" + std::to_string(line) + ": " + reason;
            return false;
        };
        if (std::strcmp(node.name(), "mms") == 0) {
            ++counts.skipped_mms;
            continue;
        }
        if (std::strcmp(node.name(), "sms") != 0)
            return refuse(std::string("unexpected element \"") + node.name() + "\"");
        auto address = backup_text(node.attribute("address").value());
        auto body = backup_text(node.attribute("body").value());
        auto contact = backup_text(node.attribute("contact_name").value());
        if (!address || !body || !contact)
            return refuse("text that is not valid UTF-8");
        if (!node.attribute("body"))
            return refuse("an sms without a body");
        auto date = integer_attribute(node, "date");
        if (!date || *date < 0 || *date > max_date_ms)
            return refuse("an sms without a valid date");
        auto type = integer_attribute(node, "type");
        if (!type || *type < 1 || *type > 6)
            return refuse("an sms without a type from 1 to 6");
        auto read = node.attribute("read") ? integer_attribute(node, "read") : std::optional<std::int64_t>(1);
        if (!read || (*read != 0 && *read != 1))
            return refuse("an sms whose read is not 0 or 1");
        std::u16string name = clean_name(*contact);
        if (address->empty() && name.empty())
            return refuse("an sms without an address");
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
        messages.push_back(std::move(m));
    }
    platform::SqliteTransaction transaction(db);
    if (!transaction.active()) {
        error = path + ": the store is busy: " + db.error();
        return false;
    }
    StoreWriter writer(db);
    for (auto& m : messages) {
        if (writer.add(m).empty()) {
            error = path + ": the store refused a message: " + db.error();
            return false;
        }
    }
    if (!transaction.commit()) {
        error = path + ": the store could not be written: " + db.error();
        return false;
    }
    counts.messages = static_cast<int>(messages.size());
    return true;
}

bool SmsBackup::export_file(platform::SqliteDatabase& db, const std::string& path, ExportCounts& counts,
                            std::string& error) {
    counts = {};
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
        std::u16string name = party.name.empty() ? u"(Unknown)" : party.name;
        sms.append_attribute("contact_name") = platform::utf16_to_utf8(name).c_str();
        ++counts.messages;
    };
    StoreWriter store(db);
    for (auto& row : store.list_all()) {
        const NewMessage& m = row.message;
        if (m.message_class == delivery_report_class || m.message_class == non_delivery_report_class) {
            ++counts.skipped_reports;
            continue;
        }
        if ((m.flags & message_flag::from_me) == 0) {
            add(m, 1, {m.sender_name.value_or(u""), m.sender_address.value_or(u"")});
            continue;
        }
        int type = row.folder == FolderKind::Sent ? 2 : row.folder == FolderKind::Drafts ? 3 : 4;
        for (auto& recipient : m.recipients)
            add(m, type, recipient);
    }
    root.prepend_attribute("count") = counts.messages;
    if (!document.save_file(path.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace parlex

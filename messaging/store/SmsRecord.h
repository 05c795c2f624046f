#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "messaging/store/EntryId.h"
#include "messaging/store/FolderKind.h"
#include "messaging/store/MessagePart.h"
#include "messaging/store/Party.h"
#include "runtime/DateTime.h"

namespace parlex {

class SmsSession;

enum class ReportKind : std::int32_t { None = 0, Delivery = 1, NonDelivery = 2 };

// What a record knows once it has been read from the store.
struct SmsContent {
    Party party;                          // sender of a received message
    std::vector<Party> recipients;        // recipients of a message the user sent, in store order
    std::u16string text;                  // the message text (the subject property)
    DateTime time;                        // last modification time, local
    std::uint32_t flags = 0;              // bit 0 read, bit 5 sent by the user
    ReportKind report = ReportKind::None; // delivery report kind
    std::u16string date_text;             // long date, empty until read
    std::u16string time_text;             // clock time without seconds, empty until read
    std::vector<std::u16string> links;    // numbers and addresses found in the text (screens fill it)
    bool multimedia = false;              // a multimedia message: shown once, in the chat of its first recipient
    std::vector<MessagePart> attachments; // its media parts, without their bytes
};

// The program's copy of one stored message. A record from the chat cache
// holds only its identifier and folder; everything else lives in a content
// block made when the record is first read, so that a hundred thousand
// cached records cost a few dozen bytes each. Copies are deep: a record is
// a value (the identifier shares its bytes).
class SmsRecord {
public:
    SmsRecord() = default;
    explicit SmsRecord(FolderKind folder) : folder(folder) {}
    SmsRecord(EntryId id, FolderKind folder) : id(std::move(id)), folder(folder) {}
    SmsRecord(const SmsRecord& other);
    SmsRecord& operator=(const SmsRecord& other);
    SmsRecord(SmsRecord&&) noexcept = default;
    SmsRecord& operator=(SmsRecord&&) noexcept = default;

    EntryId id;                           // empty for a record that stands for nothing
    FolderKind folder = FolderKind::Inbox; // folder the message was found in

    // The content; an empty one (time 0, flags 0) while the record is unread.
    const SmsContent& content() const;
    // The content for filling in, made on first use.
    SmsContent& edit();

    std::uint32_t flags() const { return content().flags; }
    ReportKind report() const { return content().report; }
    const std::u16string& text() const { return content().text; }
    bool sent_by_user() const;
    // The other side: the first recipient of a message the user sent, else the sender.
    Party party() const;
    // Once the other side has a name or an address.
    bool is_read() const { return !party().empty(); }

private:
    std::unique_ptr<SmsContent> m_content;
};

// Fills the record from the store; false when the message cannot be read.
bool read_sms(SmsSession& session, const EntryId& id, SmsRecord& record);
// Reads the record unless it has been read already, and fills its date and time texts.
bool ensure_read(SmsSession& session, SmsRecord& record);
// Negative, 0 or positive: equal identifiers are equal; else the earlier time, then the identifier order.
int compare(const SmsRecord& a, const SmsRecord& b);
bool set_sms_read(SmsSession& session, const SmsRecord& record, bool read);

}  // namespace parlex

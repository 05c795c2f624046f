#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "messaging/store/EntryId.h"
#include "platform/Expected.h"

namespace parlex::platform {
class Platform;
}

namespace parlex {

// An SMS the modem received, as it goes into the inbox.
struct ReceivedSms {
    std::u16string number;
    std::u16string text;
    std::uint64_t time_utc = 0;  // the service centre's time stamp, file time
    // Some of its parts never arrived: it is stored with the parts that did
    // and a mark at its end.
    bool incomplete = false;
};

// One recipient of a message in the outbox, as the modem must send it.
struct OutgoingSms {
    EntryId message;
    std::u16string address;
    std::u16string text;
    int attempts = 0;  // tries made before this one
};

// A status report the network sent about a message sent earlier.
struct StatusReport {
    std::u16string number;
    std::uint32_t reference = 0;  // the network's message reference: one byte
    std::uint32_t delivery_state = 0;
    std::uint64_t time_utc = 0;
};

// The store's side of the modem bridge: incoming messages go into the inbox
// exactly once, the outbox is handed out one recipient at a time and settled
// into sent items (or back to drafts when the network refuses it for good),
// and status reports become the store's delivery reports. Every change is
// one transaction, committed before the bridge lets go of the modem's copy,
// so that a crash at any point loses nothing.
//
// Numbers and texts go into the store only; nothing here logs them.
class ModemExchange {
public:
    explicit ModemExchange(platform::Platform& device) : m_device(device) {}

    enum class Stored { New, AlreadyStored };
    // Puts the message into the inbox unread unless the inbox already has
    // it (same sender, time stamp and text): a modem that delivers a
    // message twice, or one announced again after the bridge stored it but
    // before it was deleted, never shows twice.
    platform::Expected<Stored> store_incoming(const ReceivedSms& sms);

    // Every recipient of every outbox message whose next try is due, oldest
    // message first. A message seen for the first time gets its rows in the
    // ledger here; the recipients already sent or given up are not listed.
    platform::Expected<std::vector<OutgoingSms>> due_sends(std::uint64_t now);
    // When the next try waiting for later is due; none when nothing waits.
    std::optional<std::uint64_t> next_try();

    // The recipient's copy left with the network's reference.
    platform::Expected<void> record_sent(const OutgoingSms& sms, std::uint32_t reference, std::uint64_t now);
    enum class Retry { Later, GivenUp };
    // A try failed for the reason: tried again after a pause that doubles
    // from one second up to ten minutes, until retry_minutes have passed
    // since the first try or at once when the failure is final. A recipient
    // given up gets a failed report in its chat.
    platform::Expected<Retry> record_failure(const OutgoingSms& sms, const std::string& reason, bool final,
                                             std::uint64_t now, std::uint32_t retry_minutes);

    enum class Report { Stored, AlreadyStored, Unmatched };
    // Matches the report to the newest message sent to the same number with
    // the same one-byte reference and stores "delivered" or "failed" for it
    // in the inbox. A temporary state (the network still tries) and a report
    // already stored change nothing.
    platform::Expected<Report> store_report(const StatusReport& report, std::uint64_t now);

    // Changes whenever the outbox changes, in any process; cheap to ask.
    std::int64_t outbox_changes();

    // The delivery states of a status report.
    static bool delivered(std::uint32_t state) { return state <= 0x1F; }
    static bool temporary(std::uint32_t state) { return state >= 0x20 && state <= 0x3F; }
    // The pause before try n + 1 after n failed tries, in seconds.
    static std::uint32_t retry_pause_seconds(int failed_tries);
    // What an incomplete message's text ends with.
    static constexpr char16_t incomplete_mark[] = u" [\u2026]";

private:
    // Moves the message out of the outbox once every recipient is sent or
    // given up: to sent items when any was sent, else back to drafts.
    bool settle(const EntryId& message);

    platform::Platform& m_device;
};

}  // namespace parlex

/*
 * Keeps the SQLite store and the modem_sends ledger in step with the modem, with one ledger row
 * for each pair of outbox entry and recipient address. Each public method that writes takes the
 * database lock, opens a transaction and commits only when every step succeeded; otherwise it
 * returns a Failure with SQLite's error text. due_sends creates the ledger rows and hands out the
 * due ones. The caller reports each try through record_sent or record_failure, and both of these
 * call settle in the same transaction. store_report later matches the network's status reports
 * against the rows marked sent, using their reference and sent_time.
 */
#include "messaging/settings/ModemExchange.h"

#include <algorithm>

#include "messaging/model/Chat.h"
#include "messaging/settings/DeviceNetwork.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "platform/Platform.h"
#include "platform/Sqlite.h"

namespace parlex {

using platform::Expected;
using platform::Failure;
using platform::SqliteStatement;

namespace {

// The states of a ledger row.
enum SendState : int { waiting = 0, sent = 1, given_up = 2 };

// File times count 100 ns steps, so a pause of 4 seconds adds 40,000,000.
constexpr std::uint64_t file_time_per_second = 10000000ULL;

Failure store_failure(platform::SqliteDatabase& db) {
    return Failure{"the store could not be changed: " + db.last_error()};
}

}  // namespace

// Traced: 1 failure gives 1 s, 2 give 2 s, 3 give 4 s, 10 give 512 s and 11 or more give the 600 s
// cap; the early return keeps the shift small for large counts.
std::uint32_t ModemExchange::retry_pause_seconds(int failed_tries) {
    constexpr std::uint32_t longest = 10 * 60;
    if (failed_tries <= 1)
        return 1;
    if (failed_tries > 10)
        return longest;
    return std::min<std::uint32_t>(1u << (failed_tries - 1), longest);
}

Expected<ModemExchange::Stored> ModemExchange::store_incoming(const ReceivedSms& sms) {
    auto& database = m_device.database();
    auto& db = database.sqlite();
    platform::DatabaseLock lock(database);
    platform::SqliteTransaction transaction(db);
    if (!transaction.active())
        return store_failure(db);
    // The mark is appended before the duplicate check, so a repeated incomplete message is
    // compared in the form it was stored in.
    std::u16string text = sms.text;
    if (sms.incomplete)
        text += incomplete_mark;
    // The text is matched against the subject column, together with the sender, the time stamp and
    // the inbox folder kind.
    SqliteStatement known(db,
                          "SELECT 1 FROM messages m JOIN folders f ON f.id = m.folder_id"
                          " WHERE m.sender_address = ? AND m.modified = ? AND m.subject = ? AND f.kind = ? LIMIT 1");
    known.bind(1, std::u16string_view(sms.number)).bind(2, static_cast<std::int64_t>(sms.time_utc));
    known.bind(3, std::u16string_view(text)).bind(4, static_cast<int>(FolderKind::Inbox));
    // A row means the inbox already holds the message, so nothing is written; Done means it is
    // new; any other step is an error.
    switch (known.step()) {
    case SqliteStatement::Step::Row:
        return Stored::AlreadyStored;
    case SqliteStatement::Step::Done:
        break;
    default:
        return store_failure(db);
    }
    known.reset();
    // The message is stored with an empty name and the modem's number. An empty EntryId means the
    // store refused it, and that is reported like a failed commit.
    if (StoreWriter(db).add(DeviceNetwork::incoming({u"", sms.number}, text, sms.time_utc)).empty() ||
        !transaction.commit())
        return store_failure(db);
    return Stored::New;
}

// Reads without a transaction: the change count of the outbox of the lowest-id store whose display
// name contains "SMS", or -1 when no such store exists.
std::int64_t ModemExchange::outbox_changes() {
    auto& database = m_device.database();
    platform::DatabaseLock lock(database);
    SqliteStatement changes(database.sqlite(),
                            "SELECT f.change_count FROM folders f JOIN stores s ON s.id = f.store_id"
                            " WHERE f.kind = ? AND instr(s.display_name, 'SMS') > 0 ORDER BY s.id LIMIT 1");
    changes.bind(1, static_cast<int>(FolderKind::Outbox));
    return changes.step() == SqliteStatement::Step::Row ? changes.int64(0) : -1;
}

Expected<std::vector<OutgoingSms>> ModemExchange::due_sends(std::uint64_t now) {
    auto& database = m_device.database();
    auto& db = database.sqlite();
    platform::DatabaseLock lock(database);
    platform::SqliteTransaction transaction(db);
    if (!transaction.active())
        return store_failure(db);
    StoreWriter writer(db);
    std::vector<OutgoingSms> due;
    // A conflicting existing row is left as it is. A new row gets first_try and next_try both set
    // to now, so next_try <= now already holds on this pass.
    SqliteStatement add_row(db, "INSERT OR IGNORE INTO modem_sends (entry_id, address, first_try, next_try)"
                                " VALUES (?, ?, ?, ?)");
    SqliteStatement row_of(db, "SELECT state, attempts, next_try FROM modem_sends WHERE entry_id = ? AND address = ?");
    for (auto& message : writer.list(FolderKind::Outbox)) {
        for (auto& recipient : message.message.recipients) {
            // An empty address is skipped here and in settle alike. Because settle treats a
            // missing row as waiting, skipping it in only one place would keep the message in the
            // outbox.
            if (recipient.address.empty())
                continue;
            add_row.bind_blob(1, message.id.bytes()).bind(2, std::u16string_view(recipient.address));
            add_row.bind(3, static_cast<std::int64_t>(now)).bind(4, static_cast<std::int64_t>(now));
            if (!add_row.run())
                return store_failure(db);
            row_of.bind_blob(1, message.id.bytes()).bind(2, std::u16string_view(recipient.address));
            if (row_of.step() != SqliteStatement::Step::Row)
                return store_failure(db);
            // Due only when waiting and next_try has come; rows that were sent (1) or given up (2)
            // never qualify. For example, a next_try 20 s ahead of now waits.
            bool is_due = row_of.int64(0) == waiting && static_cast<std::uint64_t>(row_of.int64(2)) <= now;
            int attempts = static_cast<int>(row_of.int64(1));
            row_of.reset();
            if (is_due)
                due.push_back({message.id, recipient.address, message.message.subject.value_or(u""), attempts});
        }
    }
    // The commit is needed even when nothing is due, because new ledger rows may have been
    // inserted.
    if (!transaction.commit())
        return store_failure(db);
    return due;
}

std::optional<std::uint64_t> ModemExchange::next_try() {
    auto& database = m_device.database();
    platform::DatabaseLock lock(database);
    // SQL min over no rows still yields a single NULL row, which is why the NULL check follows.
    SqliteStatement next(database.sqlite(), "SELECT min(next_try) FROM modem_sends WHERE state = 0");
    if (next.step() != SqliteStatement::Step::Row || next.is_null(0))
        return std::nullopt;
    return static_cast<std::uint64_t>(next.int64(0));
}

// The reference and sent_time written here are what store_report later matches and orders by.
Expected<void> ModemExchange::record_sent(const OutgoingSms& sms, std::uint32_t reference, std::uint64_t now) {
    auto& database = m_device.database();
    auto& db = database.sqlite();
    platform::DatabaseLock lock(database);
    platform::SqliteTransaction transaction(db);
    if (!transaction.active())
        return store_failure(db);
    SqliteStatement mark(db, "UPDATE modem_sends SET state = 1, attempts = attempts + 1, reason = NULL,"
                             " reference = ?, sent_time = ? WHERE entry_id = ? AND address = ?");
    mark.bind(1, static_cast<std::int64_t>(reference)).bind(2, static_cast<std::int64_t>(now));
    mark.bind_blob(3, sms.message.bytes()).bind(4, std::u16string_view(sms.address));
    if (!mark.run() || !settle(sms.message) || !transaction.commit())
        return store_failure(db);
    return {};
}

Expected<ModemExchange::Retry> ModemExchange::record_failure(const OutgoingSms& sms, const std::string& reason,
                                                             bool final, std::uint64_t now,
                                                             std::uint32_t retry_minutes) {
    auto& database = m_device.database();
    auto& db = database.sqlite();
    platform::DatabaseLock lock(database);
    platform::SqliteTransaction transaction(db);
    if (!transaction.active())
        return store_failure(db);
    SqliteStatement first(db, "SELECT first_try, attempts FROM modem_sends WHERE entry_id = ? AND address = ?");
    first.bind_blob(1, sms.message.bytes()).bind(2, std::u16string_view(sms.address));
    if (first.step() != SqliteStatement::Step::Row)
        return store_failure(db);
    auto first_try = static_cast<std::uint64_t>(first.int64(0));
    // The try that just failed is counted, so the pause grows with every failure.
    int failed = static_cast<int>(first.int64(1)) + 1;
    first.reset();
    std::uint64_t next = now + retry_pause_seconds(failed) * file_time_per_second;
    // Example: retry_minutes 5 and attempts 8 give failed 9 and a 256 s pause; a failure at
    // first_try + 250 s puts next at +506 s, beyond +300 s, so the recipient is given up. A
    // retry_minutes of 0 gives up on the first failure.
    bool give_up = final || next > first_try + std::uint64_t{retry_minutes} * 60 * file_time_per_second;
    SqliteStatement update(db, "UPDATE modem_sends SET state = ?, attempts = ?, next_try = ?, reason = ?"
                               " WHERE entry_id = ? AND address = ?");
    // A given-up row keeps a next_try, but next_try() only looks at rows with state 0.
    update.bind(1, give_up ? given_up : waiting).bind(2, failed).bind(3, static_cast<std::int64_t>(next));
    update.bind_utf8(4, reason).bind_blob(5, sms.message.bytes()).bind(6, std::u16string_view(sms.address));
    if (!update.run())
        return store_failure(db);
    if (give_up) {
        StoreWriter writer(db);
        // The failed report goes into the inbox under the recipient's address, and settle may then
        // move the message out of the outbox.
        if (writer.add(DeviceNetwork::non_delivery_report(sms.address, now)).empty() || !settle(sms.message))
            return store_failure(db);
    }
    if (!transaction.commit())
        return store_failure(db);
    return give_up ? Retry::GivenUp : Retry::Later;
}

// Returns true when there is nothing to do yet. Returns false only when moving the message failed,
// and the caller then leaves its transaction uncommitted.
bool ModemExchange::settle(const EntryId& message) {
    auto& db = m_device.database().sqlite();
    StoreWriter writer(db);
    auto row = writer.find(message);
    if (!row || row->folder != FolderKind::Outbox)
        return true;  // deleted meanwhile, or settled already
    SqliteStatement states(db, "SELECT state FROM modem_sends WHERE entry_id = ? AND address = ?");
    bool any_sent = false;
    for (auto& recipient : row->message.recipients) {
        if (recipient.address.empty())
            continue;
        states.bind_blob(1, message.bytes()).bind(2, std::u16string_view(recipient.address));
        auto step = states.step();
        // A recipient without a ledger row counts as waiting, so the message stays in the outbox.
        int state = step == SqliteStatement::Step::Row ? static_cast<int>(states.int64(0)) : waiting;
        states.reset();
        if (state == waiting)
            return true;
        any_sent = any_sent || state == sent;
    }
    NewMessage moved = row->message;
    // Example: with one recipient sent and one given up, the message goes to Sent; with both given
    // up, it goes to Drafts and is marked unsent again.
    moved.folder = any_sent ? FolderKind::Sent : FolderKind::Drafts;
    // Sent or not, the user has seen it: the composer submits it unread.
    moved.flags = (moved.flags & ~message_flag::unsent) | message_flag::from_me | message_flag::read;
    if (!any_sent)
        moved.flags |= message_flag::unsent;
    // The copy is added before the original is removed, so a failed add leaves the original in
    // place.
    EntryId copy = writer.add(moved);
    if (copy.empty() || !writer.remove(message))
        return false;
    // The ledger rows follow the new entry, so later calls for this message still find its rows.
    SqliteStatement follow(db, "UPDATE modem_sends SET entry_id = ? WHERE entry_id = ?");
    follow.bind_blob(1, copy.bytes()).bind_blob(2, message.bytes());
    return follow.run();
}

Expected<ModemExchange::Report> ModemExchange::store_report(const StatusReport& report, std::uint64_t now) {
    auto& database = m_device.database();
    auto& db = database.sqlite();
    platform::DatabaseLock lock(database);
    platform::SqliteTransaction transaction(db);
    if (!transaction.active())
        return store_failure(db);
    // The reference is one byte and wraps: of the messages that carried it,
    // the newest to the same number is the one reported on.
    SqliteStatement candidates(db, "SELECT entry_id, address, reported, sent_time FROM modem_sends"
                                   " WHERE state = 1 AND (reference & 255) = ? ORDER BY sent_time DESC");
    // Both sides are cut to their low byte; a stored reference of 0x105 matches a report carrying
    // 5.
    candidates.bind(1, static_cast<std::int64_t>(report.reference & 0xFF));
    std::u16string key = chat_key(report.number);
    std::optional<std::pair<std::vector<std::uint8_t>, std::u16string>> match;
    bool reported = false;
    std::uint64_t sent_time = 0;
    for (;;) {
        auto step = candidates.step();
        if (step == SqliteStatement::Step::Done)
            break;
        if (step != SqliteStatement::Step::Row)
            return store_failure(db);
        std::u16string address = candidates.text(1);
        // Numbers are compared by their chat_key rather than as raw strings; the first match in
        // sent_time order is the newest.
        if (chat_key(address) != key)
            continue;
        match.emplace(candidates.blob(0), address);
        reported = candidates.int64(2) != 0;
        sent_time = static_cast<std::uint64_t>(candidates.int64(3));
        break;
    }
    candidates.reset();
    if (!match)
        return Report::Unmatched;
    // Nothing has been written at this point, so returning without a commit changes nothing.
    if (reported || temporary(report.delivery_state))
        return Report::AlreadyStored;
    // The service centre's clock is not the phone's: a report never goes
    // before the message it reports on.
    std::uint64_t time = std::max(report.time_utc != 0 ? report.time_utc : now, sent_time + file_time_per_second);
    // Any state that is neither delivered nor temporary (above 0x3F) is stored as a failure.
    NewMessage stored = delivered(report.delivery_state) ? DeviceNetwork::delivery_report(match->second, time)
                                                         : DeviceNetwork::non_delivery_report(match->second, time);
    // The reported flag makes a repeat of this report come back as AlreadyStored.
    SqliteStatement mark(db, "UPDATE modem_sends SET reported = 1 WHERE entry_id = ? AND address = ?");
    mark.bind_blob(1, match->first).bind(2, std::u16string_view(match->second));
    if (StoreWriter(db).add(stored).empty() || !mark.run() || !transaction.commit())
        return store_failure(db);
    return Report::Stored;
}

}  // namespace parlex

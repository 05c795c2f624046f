/*
 * Keeps the device's contacts in three SQLite tables: people in contacts, their extra fields in
 * contact_fields, and an append-only log in contact_changes. Every read and write takes the
 * DatabaseLock, and each write runs in one transaction that also appends a log row. subscribe must
 * come before poll: it remembers the log's current end and prepares the poll's query. Each poll
 * then posts one window message per newer log row, and handle_window_message turns those messages
 * back into ContactListener calls.
 */
#include "messaging/contacts/ContactStore.h"

#include <map>

#include "platform/DatabaseLock.h"
#include "platform/DeviceDatabase.h"
#include "platform/Platform.h"
#include "platform/Sqlite.h"
#include "runtime/Log.h"
#include "runtime/Stopwatch.h"

namespace parlex {

using platform::SqliteStatement;
using Step = platform::SqliteStatement::Step;

namespace {

// Values of the change column of the contact change log.
enum class ContactChange : int { Created = 1, Deleted = 2, Changed = 3 };

// Keeps only ASCII digits, so "+1 (555) 010-9999" becomes "15550109999".
std::u16string digits_of(std::u16string_view text) {
    std::u16string digits;
    for (char16_t c : text)
        if (c >= u'0' && c <= u'9')
            digits.push_back(c);
    return digits;
}

// Two numbers match when their digits agree, or when both have at least
// seven digits and the last seven agree: the rule the chats are keyed by,
// so that a national and an international form of one number match.
bool numbers_match(const std::u16string& a, const std::u16string& b) {
    // A number with no digits matches nothing, not even another empty one.
    if (a.empty() || b.empty())
        return false;
    if (a == b)
        return true;
    // For example "0791234567" and "44791234567" differ, but both end in "1234567", so they match.
    return a.size() >= 7 && b.size() >= 7 && a.compare(a.size() - 7, 7, b, b.size() - 7, 7) == 0;
}

// Appends one log row, which a later poll turns into a window message.
bool record_change(platform::SqliteDatabase& db, std::int64_t contact, ContactChange change) {
    SqliteStatement log(db, "INSERT INTO contact_changes (oid, change) VALUES (?, ?)");
    log.bind(1, contact).bind(2, static_cast<int>(change));
    return log.run();
}

// Replaces the contact's field rows by deleting all of them, then inserting the record's. Kinds
// outside 0 to 18 are skipped, so kinds 19 to 21 and none are never stored. Any failing statement
// returns false at once and leaves the undoing to the caller's transaction.
bool write_fields(platform::SqliteDatabase& db, const ContactRecord& contact) {
    SqliteStatement clear(db, "DELETE FROM contact_fields WHERE oid = ?");
    clear.bind(1, contact.contact);
    if (!clear.run())
        return false;
    SqliteStatement insert(db, "INSERT INTO contact_fields (oid, kind, value) VALUES (?, ?, ?)");
    for (auto& field : contact.fields) {
        if (field.kind < 0 || field.kind >= contact_kind::read_count)
            continue;
        insert.bind(1, contact.contact).bind(2, field.kind).bind(3, std::u16string_view(field.value));
        if (!insert.run())
            return false;
    }
    return true;
}

}  // namespace

// The platform fallback is used only when a Platform exists. Otherwise m_database stays null,
// valid() is false, and the reads and writes return empty or false.
ContactStore::ContactStore(ContactListener* owner, platform::DeviceDatabase* database, platform::WindowSystem* windows)
    : m_owner(owner), m_database(database), m_windows(windows) {
    if (!m_database && platform::Platform::exists())
        m_database = &platform::Platform::instance().database();
    if (!m_windows && platform::Platform::exists())
        m_windows = &platform::Platform::instance().windows();
}

ContactStore::~ContactStore() = default;

// Uses two whole-table queries rather than one per contact. positions maps each oid to its index
// in contacts, so the field rows, sorted by oid and kind, land in kind order on their contact.
// Field rows whose oid has no contact row are dropped.
std::vector<ContactRecord> ContactStore::read_all() {
    std::vector<ContactRecord> contacts;
    if (!m_database)
        return contacts;
    platform::DatabaseLock lock(*m_database);
    auto& db = m_database->sqlite();
    std::map<std::int64_t, std::size_t> positions;
    SqliteStatement people(db, "SELECT oid, first_name, last_name, company FROM contacts ORDER BY oid");
    while (people.step() == Step::Row) {
        ContactRecord contact;
        // The 64-bit oid is narrowed to the record's 32-bit identifier; positions is keyed by that
        // narrowed value.
        contact.contact = static_cast<std::int32_t>(people.int64(0));
        contact.first_name = people.text(1);
        contact.last_name = people.text(2);
        contact.company = people.text(3);
        positions[contact.contact] = contacts.size();
        contacts.push_back(std::move(contact));
    }
    people.reset();
    SqliteStatement fields(db, "SELECT oid, kind, value FROM contact_fields ORDER BY oid, kind");
    while (fields.step() == Step::Row) {
        auto it = positions.find(fields.int64(0));
        if (it != positions.end())
            contacts[it->second].fields.push_back(
                ContactField::of(static_cast<std::int32_t>(fields.int64(1)), fields.text(2)));
    }
    fields.reset();
    return contacts;
}

bool ContactStore::read(std::int32_t contact, ContactRecord& out) {
    // Cleared first, so every false return leaves the empty record the header promises.
    out = ContactRecord();
    if (!m_database)
        return false;
    platform::DatabaseLock lock(*m_database);
    auto& db = m_database->sqlite();
    SqliteStatement person(db, "SELECT first_name, last_name, company FROM contacts WHERE oid = ?");
    person.bind(1, contact);
    if (person.step() != Step::Row)
        return false;
    out.contact = contact;
    out.first_name = person.text(0);
    out.last_name = person.text(1);
    out.company = person.text(2);
    person.reset();
    SqliteStatement fields(db, "SELECT kind, value FROM contact_fields WHERE oid = ? ORDER BY kind");
    fields.bind(1, contact);
    while (fields.step() == Step::Row)
        out.fields.push_back(ContactField::of(static_cast<std::int32_t>(fields.int64(0)), fields.text(1)));
    fields.reset();
    return true;
}

// coalesce gives 0 for an empty log. This is only called from subscribe, after the null check
// there.
std::int64_t ContactStore::last_change() {
    platform::DatabaseLock lock(*m_database);
    SqliteStatement query(m_database->sqlite(), "SELECT coalesce(max(seq), 0) FROM contact_changes");
    std::int64_t last = query.step() == Step::Row ? query.int64(0) : 0;
    query.reset();
    return last;
}

// Setting m_seen_change to the log's current end means changes made before the subscription are
// never posted. The query is prepared once here and rebound on each poll.
bool ContactStore::subscribe(platform::WindowHandle window) {
    if (!m_database || !m_windows)
        return false;
    m_window = window;
    m_seen_change = last_change();
    platform::DatabaseLock lock(*m_database);
    m_change_query = std::make_unique<SqliteStatement>(
        m_database->sqlite(), "SELECT seq, oid, change FROM contact_changes WHERE seq > ? ORDER BY seq");
    return true;
}

// Binding m_seen_change and advancing it row by row makes each poll start after the last row
// posted. For example, with m_seen_change at 5 and rows 6 and 7 in the log, the poll posts two
// messages, leaves m_seen_change at 7 and returns 2.
int ContactStore::poll() {
    if (!m_change_query || !m_change_query->valid())
        return 0;
    platform::DatabaseLock lock(*m_database);
    SqliteStatement& changes = *m_change_query;
    changes.bind(1, m_seen_change);
    int posted = 0;
    while (changes.step() == Step::Row) {
        m_seen_change = changes.int64(0);
        // The oid becomes the message's first parameter, which handle_window_message narrows back
        // to the contact identifier.
        auto contact = static_cast<std::uintptr_t>(changes.int64(1));
        std::uint32_t message = contact_message::changed;
        // A change value outside the three known ones keeps the changed message set just above.
        switch (static_cast<ContactChange>(changes.int64(2))) {
        case ContactChange::Created: message = contact_message::created; break;
        case ContactChange::Deleted: message = contact_message::deleted; break;
        case ContactChange::Changed: message = contact_message::changed; break;
        }
        m_windows->post_message(m_window, message, contact, 0);
        ++posted;
    }
    changes.reset();
    return posted;
}

// Remote and local variants reach the same listener call. A created contact is read first so the
// listener gets its record; if it is already gone, the listener gets the empty record that read
// leaves. Unknown messages return 0 without logging.
std::intptr_t ContactStore::handle_window_message(std::uint32_t message, std::uintptr_t first) {
    SecondsStopwatch stopwatch;
    auto contact = static_cast<std::int32_t>(first);
    const char* text = nullptr;
    switch (message) {
    case contact_message::created:
    case contact_message::created_remote: {
        ContactRecord record;
        read(contact, record);
        if (m_owner)
            m_owner->contact_added(*this, record);
        text = "PIM_ITEM_CREATED_LOCAL = ";
        break;
    }
    case contact_message::deleted:
    case contact_message::deleted_remote:
        if (m_owner)
            m_owner->contact_removed(*this, contact);
        text = "PIM_ITEM_DELETED_LOCAL = ";
        break;
    case contact_message::changed:
    case contact_message::changed_remote:
        if (m_owner)
            m_owner->contact_changed(*this, contact);
        text = "PIM_ITEM_CHANGED_LOCAL = ";
        break;
    default: return 0;
    }
    // The log line is the label followed by the seconds the listener call took.
    log_stream() << text << stopwatch.lap() << "\n";
    return 0;
}

// Reads the whole store on every call and compares only phone fields (category 0, kinds 0 to 8),
// so the first match in oid order wins.
bool ContactStore::find_contact_by_phone(std::u16string_view number, ContactRecord& out) {
    if (!m_database) {
        log_stream() << "find_contact_by_phone: library not valid\n";
        return false;
    }
    std::u16string wanted = digits_of(number);
    for (auto& contact : read_all()) {
        for (auto& field : contact.fields) {
            if (field.category == 0 && numbers_match(wanted, digits_of(field.value))) {
                out = contact;
                return true;
            }
        }
    }
    log_stream() << "find_contact_by_phone: bad result\n";
    return false;
}

void ContactStore::show_contact(std::int32_t contact, bool edit) {
    log_stream() << "show_contact " << contact << (edit ? " edit" : " display") << "\n";
}

namespace {

// Inserts one contact with its fields and change record; the caller holds
// the transaction.
std::int32_t insert_contact(platform::SqliteDatabase& db, const ContactRecord& contact) {
    // The new row's last_insert_rowid becomes the contact's identifier. The copy named stored
    // carries that identifier into write_fields and the log row, and 0 signals failure to add_all.
    SqliteStatement insert(db, "INSERT INTO contacts (first_name, last_name, company) VALUES (?, ?, ?)");
    insert.bind(1, std::u16string_view(contact.first_name)).bind(2, std::u16string_view(contact.last_name));
    insert.bind(3, std::u16string_view(contact.company));
    if (!insert.run())
        return 0;
    ContactRecord stored = contact;
    stored.contact = static_cast<std::int32_t>(db.last_insert_rowid());
    if (!write_fields(db, stored) || !record_change(db, stored.contact, ContactChange::Created))
        return 0;
    return stored.contact;
}

}  // namespace

// A failure returns 0, which is never a stored contact's identifier.
std::int32_t ContactStore::add(const ContactRecord& contact) {
    std::vector<std::int32_t> ids = add_all({contact});
    return ids.empty() ? 0 : ids.front();
}

// All or nothing: any failed insert returns an empty list before commit is reached, so no
// identifiers come back for a partial write.
std::vector<std::int32_t> ContactStore::add_all(const std::vector<ContactRecord>& contacts) {
    std::vector<std::int32_t> ids;
    if (!m_database)
        return ids;
    platform::DatabaseLock lock(*m_database);
    auto& db = m_database->sqlite();
    platform::SqliteTransaction transaction(db);
    if (!transaction.active())
        return {};
    for (auto& contact : contacts) {
        std::int32_t id = insert_contact(db, contact);
        if (id == 0)
            return {};
        ids.push_back(id);
    }
    if (!transaction.commit())
        return {};
    return ids;
}

// db.changes() of 1 confirms that a contact with this oid existed. Otherwise false is returned
// before any field rows are touched. The field rewrite, the log row and the commit stop at the
// first failure.
bool ContactStore::update(const ContactRecord& contact) {
    if (!m_database)
        return false;
    platform::DatabaseLock lock(*m_database);
    auto& db = m_database->sqlite();
    platform::SqliteTransaction transaction(db);
    SqliteStatement change(db, "UPDATE contacts SET first_name = ?, last_name = ?, company = ? WHERE oid = ?");
    change.bind(1, std::u16string_view(contact.first_name)).bind(2, std::u16string_view(contact.last_name));
    change.bind(3, std::u16string_view(contact.company)).bind(4, contact.contact);
    if (!transaction.active() || !change.run() || db.changes() != 1)
        return false;
    return write_fields(db, contact) && record_change(db, contact.contact, ContactChange::Changed) &&
           transaction.commit();
}

// Only the contacts row is deleted here. The log row is written in the same transaction, so the
// deletion reaches subscribed windows through the next poll.
bool ContactStore::remove(std::int32_t contact) {
    if (!m_database)
        return false;
    platform::DatabaseLock lock(*m_database);
    auto& db = m_database->sqlite();
    platform::SqliteTransaction transaction(db);
    SqliteStatement erase(db, "DELETE FROM contacts WHERE oid = ?");
    erase.bind(1, contact);
    if (!transaction.active() || !erase.run() || db.changes() != 1)
        return false;
    return record_change(db, contact, ContactChange::Deleted) && transaction.commit();
}

}  // namespace parlex

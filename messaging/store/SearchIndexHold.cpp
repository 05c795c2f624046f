/*
 * Holds back search indexing for the messages an import adds, then indexes them in one statement.
 * begin records the next free message row in message_search_build and keeps it as the first held
 * row. finish indexes every row from there and writes 0 back to end the hold.
 */
#include "messaging/store/SearchIndexHold.h"

#include "platform/Sqlite.h"

namespace parlex {

using platform::Expected;
using platform::Failure;
using platform::SqliteStatement;

Expected<SearchIndexHold> SearchIndexHold::begin(platform::SqliteDatabase& db) {
    // A store whose index was taken away (the benchmarks' plain peer) has
    // nothing to hold.
    SqliteStatement indexed(db, "SELECT 1 FROM sqlite_schema WHERE name = 'message_search'");
    // The statement is reset at once so that it holds nothing open on the schema.
    bool has_index = indexed.step() == SqliteStatement::Step::Row;
    indexed.reset();
    if (!has_index)
        return SearchIndexHold(nullptr, 0);
    // New rows take the row numbers after the highest one.
    SqliteStatement hold(db,
                         "UPDATE message_search_build SET held_from = (SELECT coalesce(max(id), 0) + 1 FROM messages)"
                         " RETURNING held_from");
    if (hold.step() != SqliteStatement::Step::Row) {
        hold.reset();
        return Failure{"the search index cannot be held: " + db.last_error()};
    }
    // The id after the current highest, or 1 for an empty table.
    std::int64_t first = hold.int64(0);
    hold.reset();
    return SearchIndexHold(&db, first);
}

Expected<void> SearchIndexHold::finish() {
    if (!m_db)
        return {};
    // The id range and the bounds kept in message_search_build pick which of the added rows go in,
    // and rows without a subject have no text to index.
    SqliteStatement index(*m_db,
                          "INSERT INTO message_search (rowid, text) SELECT m.id, search_text(m.subject)"
                          " FROM messages m, message_search_build b WHERE m.id >= ? AND m.subject IS NOT NULL"
                          " AND (m.id > b.unindexed_to OR m.id <= b.indexed_to)");
    index.bind(1, m_first);
    // held_from 0 marks no hold in the store.
    if (!index.run() || !m_db->exec("UPDATE message_search_build SET held_from = 0"))
        return Failure{"the search index could not be written: " + m_db->last_error()};
    return {};
}

}  // namespace parlex

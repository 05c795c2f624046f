/*
 * Searches message texts through the full-text table message_search, and fills that table for
 * messages older than the index. The single row of message_search_build holds the build's range:
 * ids above indexed_to and up to unindexed_to still wait, and an unindexed_to of 0 means nothing
 * waits. index_batch indexes the next slice in one transaction and moves indexed_to, build_index
 * repeats it with progress reports, and unindexed counts what is left. find keeps the newest
 * matches in a bounded heap, then reads each one's row.
 */
#include "messaging/store/MessageSearch.h"

#include <algorithm>
#include <array>

#include "messaging/store/SearchQuery.h"
#include "messaging/store/StoreWriter.h"
#include "platform/CheckedRow.h"
#include "platform/Sqlite.h"

namespace parlex {

using platform::Expected;
using platform::Failure;
using platform::SqliteStatement;

namespace {

// Older messages indexed per transaction while the index is built.
constexpr int build_batch = 2000;

struct BuildState {
    std::int64_t unindexed_to = 0;
    std::int64_t indexed_to = 0;
};

// Gives nullopt when the table has no row, which index_batch reports as a missing index.
std::optional<BuildState> build_state(platform::SqliteDatabase& db) {
    SqliteStatement query(db, "SELECT unindexed_to, indexed_to FROM message_search_build");
    if (query.step() != SqliteStatement::Step::Row)
        return std::nullopt;
    BuildState state{query.int64(0), query.int64(1)};
    query.reset();
    return state;
}

}  // namespace

MessageSearch::MessageSearch(platform::SqliteDatabase& db) : m_db(db) {}

// Counts the message rows in the pending range instead of subtracting ids, so ids without a row
// add nothing; a failed step counts as 0.
std::size_t MessageSearch::unindexed() {
    auto state = build_state(m_db);
    if (!state || state->unindexed_to == 0)
        return 0;
    SqliteStatement count(m_db, "SELECT count(*) FROM messages WHERE id > ? AND id <= ?");
    count.bind(1, state->indexed_to).bind(2, state->unindexed_to);
    std::size_t rows = count.step() == SqliteStatement::Step::Row ? static_cast<std::size_t>(count.int64(0)) : 0;
    count.reset();
    return rows;
}

Expected<void> MessageSearch::build_index(const Progress& progress) {
    // The total is taken once, so messages written meanwhile do not move it.
    const std::size_t total = unindexed();
    std::size_t done = 0;
    for (;;) {
        // Asked before every batch, the first with done 0; answering false leaves indexed_to where
        // the last committed batch put it, so the next call resumes there.
        if (progress && !progress(done, total))
            return Failure{"the search index is not built yet: interrupted"};
        auto batch = index_batch();
        if (!batch)
            return Failure{batch.error()};
        // whole without finished means no build was pending; total was 0 then and is not reported.
        if (batch->whole) {
            if (batch->finished && progress)
                progress(total, total);
            return {};
        }
        done += batch->rows;
    }
}

Expected<MessageSearch::Batch> MessageSearch::index_batch() {
    platform::SqliteTransaction transaction(m_db);
    if (!transaction.active())
        return Failure{"the store is busy: " + m_db.last_error()};
    auto state = build_state(m_db);
    if (!state)
        return Failure{"the search index is missing: " + m_db.last_error()};
    if (state->unindexed_to == 0)
        return Batch{0, true, false};
    // The next batch's end is the highest of at most build_batch pending ids. With indexed_to 0,
    // unindexed_to 4500 and ids 1 to 4500, batches end at 2000, 4000 and 4500, and a fourth call
    // finds none: max(id) over no rows is NULL.
    SqliteStatement batch_end(m_db,
                              "SELECT max(id), count(*) FROM (SELECT id FROM messages WHERE id > ? AND id <= ?"
                              " ORDER BY id LIMIT ?)");
    batch_end.bind(1, state->indexed_to).bind(2, state->unindexed_to).bind(3, build_batch);
    bool row = batch_end.step() == SqliteStatement::Step::Row;
    bool finished = !row || batch_end.is_null(0);
    std::int64_t last = finished ? 0 : batch_end.int64(0);
    std::size_t rows = finished ? 0 : static_cast<std::size_t>(batch_end.int64(1));
    batch_end.reset();
    // Clearing the range in the same transaction makes every later call report whole without work.
    if (finished) {
        if (!m_db.exec("UPDATE message_search_build SET unindexed_to = 0, indexed_to = 0") || !transaction.commit())
            return Failure{"the search index could not be written: " + m_db.last_error()};
        return Batch{0, true, true};
    }
    // Only messages with a subject get an index row, yet indexed_to moves past every id up to
    // last, so messages without one are not visited again.
    SqliteStatement index(m_db,
                          "INSERT INTO message_search (rowid, text) SELECT id, search_text(subject) FROM messages"
                          " WHERE id > ? AND id <= ? AND subject IS NOT NULL");
    index.bind(1, state->indexed_to).bind(2, last);
    SqliteStatement advance(m_db, "UPDATE message_search_build SET indexed_to = ?");
    advance.bind(1, last);
    // The index rows and the new indexed_to commit together, so a batch is either kept whole or
    // redone from the old indexed_to.
    if (!index.run() || !advance.run() || !transaction.commit())
        return Failure{"the search index could not be written: " + m_db.last_error()};
    // rows includes messages without a subject, so done reaches the total that unindexed counted.
    return Batch{rows, false, false};
}

namespace {

// The other side of a message: its sender, or the first of its recipients
// when the user sent it (flag 32).
#define OTHER_SIDE                                                                                      \
    "CASE WHEN m.flags & 32 THEN (SELECT address FROM recipients r WHERE r.message_id = m.id"          \
    " ORDER BY position LIMIT 1) ELSE m.sender_address END"

// Every match with what orders it. The newest are picked here rather than
// by an ORDER BY: the sort would hold every match to keep a few.
constexpr const char* match_sql =
    "SELECT m.id, m.modified, m.folder_id FROM message_search s JOIN messages m ON m.id = s.rowid"
    " WHERE message_search MATCH ?";
// The same with each match's other side, for keeping to one chat.
constexpr const char* match_with_number_sql =
    "SELECT m.id, m.modified, m.folder_id, " OTHER_SIDE " FROM message_search s JOIN messages m ON m.id = s.rowid"
    " WHERE message_search MATCH ?";
constexpr const char* hit_sql =
    "SELECT m.entry_id, f.kind, m.flags, m.modified, m.subject, " OTHER_SIDE
    " FROM messages m JOIN folders f ON f.id = m.folder_id WHERE m.id = ?";

#undef OTHER_SIDE

}  // namespace

Expected<std::vector<SearchHit>> MessageSearch::find(std::u16string_view typed, const Options& options) {
    std::vector<SearchHit> hits;
    SearchQuery query(typed);
    // An empty query or a limit of 0 gives no hits without touching the index.
    if (query.empty() || options.limit == 0)
        return hits;
    const bool filtered = static_cast<bool>(options.in_chat);
    StoreWriter store(m_db);
    // Store ids of the known folders; a match in any other folder is skipped below.
    std::array<std::int64_t, folder_count> folders{};
    for (FolderKind kind : all_folders)
        folders[folder_index(kind)] = store.folder_id(kind);
    // The newest matches so far, the oldest of them on top.
    struct Match {
        std::int64_t modified;
        std::int64_t id;
        // Newer sorts first (larger modified, then larger id), so the heap's front, its largest by
        // this order, is the oldest match kept: the one to drop.
        bool operator<(const Match& other) const {
            return modified != other.modified ? modified > other.modified : id > other.id;
        }
    };
    std::vector<Match> newest;
    {
        SqliteStatement match(m_db, filtered ? match_with_number_sql : match_sql);
        match.bind(1, std::u16string_view(query.expression()));
        SqliteStatement::Step step;
        while ((step = match.step()) == SqliteStatement::Step::Row) {
            Match found{match.int64(1), match.int64(0)};
            // With limit matches kept, a row no newer than the oldest of them cannot get in; this
            // cheap test runs before the folder and chat tests.
            if (newest.size() == options.limit && !(found < newest.front()))
                continue;
            if (std::find(folders.begin(), folders.end(), match.int64(2)) == folders.end())
                continue;
            if (filtered && !options.in_chat(match.text(3)))
                continue;
            newest.push_back(found);
            std::push_heap(newest.begin(), newest.end());
            // With limit 2 and modified values 5, 9, 7: after 5 and 9 the front is 5; 7 is newer,
            // so it is pushed and 5 popped, leaving 9 and 7.
            if (newest.size() > options.limit) {
                std::pop_heap(newest.begin(), newest.end());
                newest.pop_back();
            }
        }
        match.reset();
        if (step == SqliteStatement::Step::Error)
            return Failure{"the search failed: " + m_db.last_error()};
    }
    // sort_heap orders ascending by operator<, which here means newest first.
    std::sort_heap(newest.begin(), newest.end());
    std::vector<std::int64_t> rows;
    for (auto& found : newest)
        rows.push_back(found.id);
    SqliteStatement read(m_db, hit_sql);
    for (std::int64_t id : rows) {
        read.bind(1, id);
        if (read.step() != SqliteStatement::Step::Row) {
            read.reset();
            return Failure{"the search failed: " + m_db.last_error()};
        }
        // sound() is asked only after every column is read, so a row breaking the schema fails the
        // search instead of giving a partial hit.
        platform::CheckedRow row(read);
        SearchHit hit;
        hit.id = EntryId(row.blob(0, 1, EntryId::max_stored_length));
        hit.folder = static_cast<FolderKind>(row.integer(1));
        hit.flags = static_cast<std::uint32_t>(row.integer(2));
        hit.modified_utc = static_cast<std::uint64_t>(row.integer(3));
        hit.text = row.optional_text(4).value_or(u"");
        hit.number = row.optional_text(5).value_or(u"");
        bool sound = row.sound();
        read.reset();
        if (!sound)
            return Failure{"the message store is damaged: a message row breaks the schema"};
        // The excerpt comes from the whole text, which is empty for a message without a subject.
        hit.excerpt = SearchExcerpt::of(hit.text, query);
        hits.push_back(std::move(hit));
    }
    return hits;
}

}  // namespace parlex

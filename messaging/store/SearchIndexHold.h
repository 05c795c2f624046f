#pragma once

#include <cstdint>

#include "platform/Expected.h"

namespace parlex::platform {
class SqliteDatabase;
}

namespace parlex {

// Within one transaction that adds many messages (an import), holds the
// search index's triggers off the messages added from here on, and
// indexes them all in one statement at the end. The index writes out the
// words of every statement apart: a row at a time costs several times
// what the same rows cost together. A transaction rolled back takes the
// hold back with everything else.
class SearchIndexHold {
public:
    // Starts holding inside the caller's transaction.
    static platform::Expected<SearchIndexHold> begin(platform::SqliteDatabase& db);
    // Indexes the messages added since begin and lets the triggers go on.
    platform::Expected<void> finish();

private:
    SearchIndexHold(platform::SqliteDatabase* db, std::int64_t first) : m_db(db), m_first(first) {}

    platform::SqliteDatabase* m_db;  // null for a store without the index
    std::int64_t m_first;  // the first message row held
};

}  // namespace parlex

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DeviceDatabase.h"
#include "platform/Sqlite.h"

namespace parlex::testing {

// The search index as it is, and as built afresh from the messages: the
// same rows with the same texts, and an index that agrees with its rows.
inline void expect_index_in_step(platform::SqliteDatabase& db) {
    auto rows = [&](const char* sql) {
        std::vector<std::pair<std::int64_t, std::u16string>> out;
        platform::SqliteStatement query(db, sql);
        while (query.step() == platform::SqliteStatement::Step::Row)
            out.emplace_back(query.int64(0), query.text(1));
        return out;
    };
    EXPECT_EQ(rows("SELECT rowid, text FROM message_search ORDER BY rowid"),
              rows("SELECT id, search_text(subject) FROM messages WHERE subject IS NOT NULL ORDER BY id"));
    EXPECT_TRUE(db.exec("INSERT INTO message_search (message_search) VALUES ('integrity-check')"))
        << db.last_error();
}

// Takes the store back to before the search index (and what came after
// it): the next open upgrades it as it upgrades a store of then, leaving
// its messages to be indexed.
inline void make_older_than_search_index(platform::SqliteDatabase& db) {
    const auto& schema = platform::DeviceDatabase::schema_steps();
    auto search_step = std::find_if(schema.begin(), schema.end(), [](auto& step) {
        return std::string_view(step.description) == "search index of message texts";
    });
    ASSERT_NE(search_step, schema.end());
    ASSERT_TRUE(db.exec("DROP TABLE message_search; DROP TABLE message_search_build;"
                        " DROP TRIGGER message_search_added; DROP TRIGGER message_search_removed;"
                        " DROP TRIGGER message_search_changed;"
                        " DROP TABLE mms_records; DROP TABLE mms_addresses; DROP TABLE message_parts;"));
    std::string older = "PRAGMA user_version=" + std::to_string(search_step - schema.begin());
    ASSERT_TRUE(db.exec(older.c_str()));
}

}  // namespace parlex::testing

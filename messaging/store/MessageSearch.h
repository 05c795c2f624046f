#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "messaging/store/EntryId.h"
#include "messaging/store/FolderKind.h"
#include "messaging/store/SearchExcerpt.h"
#include "platform/Expected.h"

namespace parlex::platform {
class SqliteDatabase;
}

namespace parlex {

// One message a search found, with what a result row shows of it.
struct SearchHit {
    EntryId id;
    FolderKind folder = FolderKind::Inbox;
    std::uint32_t flags = 0;
    std::uint64_t modified_utc = 0;  // file time, UTC
    std::u16string number;           // the other side: the sender, or the first recipient
    std::u16string text;             // the whole text
    SearchExcerpt excerpt;           // the line around the first match
};

// The search of the message texts through the full-text index that the
// store's triggers keep in step with every write (device.db's
// message_search). A store made before the index existed has its older
// messages indexed once, in batches, by build_index.
class MessageSearch {
public:
    explicit MessageSearch(platform::SqliteDatabase& db);

    // Told how many of the older messages are indexed so far, of how many;
    // answering false stops the building, which goes on from there the
    // next time.
    using Progress = std::function<bool(std::size_t done, std::size_t total)>;

    // How many older messages wait to be indexed; 0 once the index is whole.
    std::size_t unindexed();
    // Indexes the older messages, a batch per transaction, so that other
    // writers go on meanwhile.
    platform::Expected<void> build_index(const Progress& progress = {});

    // One step of that building, for a program that must stay responsive
    // meanwhile: the next batch in one transaction.
    struct Batch {
        std::size_t rows = 0;   // older messages indexed by this batch
        bool whole = false;     // the index is whole now: nothing is left to do
        bool finished = false;  // this very batch made it whole
    };
    platform::Expected<Batch> index_batch();

    struct Options {
        // Only the messages whose other side's number this accepts (one chat).
        std::function<bool(const std::u16string& number)> in_chat;
        std::size_t limit = 50;
    };
    // The messages whose text holds every word typed (each as the start of
    // a word, whatever the case and marks), newest first.
    platform::Expected<std::vector<SearchHit>> find(std::u16string_view typed, const Options& options);

private:
    platform::SqliteDatabase& m_db;
};

}  // namespace parlex

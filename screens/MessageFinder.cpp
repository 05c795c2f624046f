/*
 * Turns full-text hits from the store into what the screens show: rows with a chat title and local
 * day for the search screen, and positions in one chat's message vector for a conversation. Both
 * go through find, which holds the database lock for the whole search and first builds the index
 * when unindexed messages remain.
 */
#include "screens/MessageFinder.h"

#include <unordered_map>

#include "messaging/model/Chat.h"
#include "messaging/model/ChatModel.h"
#include "messaging/store/SearchQuery.h"
#include "platform/DatabaseLock.h"
#include "runtime/DateTime.h"
#include "runtime/Log.h"
#include "screens/ChatItem.h"

namespace parlex {

std::u16string MessageFinder::key_of(std::u16string_view number) {
    std::u16string key = chat_key(number);
    // An empty chat_key result falls back to the number unchanged.
    return key.empty() ? std::u16string(number) : key;
}

std::vector<SearchHit> MessageFinder::find(std::u16string_view typed, const MessageSearch::Options& options) {
    // Nothing typed finds nothing, and asks nothing of the store: an empty
    // search screen must not index an older store at once.
    if (SearchQuery(typed).empty())
        return {};
    platform::DatabaseLock lock(m_model.database());
    MessageSearch search(m_model.database().sqlite());
    // A store made before the index has its older messages indexed once;
    // until then they would not be found.
    if (search.unindexed() > 0)
        if (auto built = search.build_index(); !built)
            log_stream() << "search: " << built.error() << "\n";
    auto hits = search.find(typed, options);
    if (!hits) {
        log_stream() << "search: " << hits.error() << "\n";
        return {};
    }
    return std::move(*hits);
}

std::vector<SearchRow> MessageFinder::rows(std::u16string_view typed, std::size_t limit) {
    MessageSearch::Options options;
    options.limit = limit;
    std::vector<SearchRow> rows;
    for (SearchHit& hit : find(typed, options)) {
        SearchRow row;
        // Title and day are computed before number is moved out of the hit.
        row.title = title_for(hit.number);
        row.day = day_of(hit.modified_utc);
        row.id = std::move(hit.id);
        row.number = std::move(hit.number);
        row.excerpt = std::move(hit.excerpt);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<int> MessageFinder::positions_in(const Chat& chat, std::u16string_view typed) {
    if (chat.messages.empty())
        return {};
    MessageSearch::Options options;
    // The limit is the chat's message count, so no match the chat could hold is cut off.
    options.limit = chat.messages.size();
    const std::u16string key = chat.key;
    options.in_chat = [&key](const std::u16string& number) { return key_of(number) == key; };
    std::vector<SearchHit> hits = find(typed, options);
    std::vector<int> positions;
    if (hits.empty())
        return positions;
    // A map from message id to index keeps the matching linear instead of scanning the vector for
    // each hit.
    std::unordered_map<EntryId, int, EntryIdHash> position_of;
    position_of.reserve(chat.messages.size());
    for (std::size_t i = 0; i < chat.messages.size(); ++i)
        position_of.emplace(chat.messages[i].id, static_cast<int>(i));
    // Hits keep the store's order; an id not in the vector is skipped, so the result may be
    // shorter than the hits.
    for (const SearchHit& hit : hits)
        if (auto found = position_of.find(hit.id); found != position_of.end())
            positions.push_back(found->second);
    return positions;
}

std::u16string MessageFinder::title_for(std::u16string_view number) const {
    std::u16string key = key_of(number);
    if (std::optional<int> position = m_model.find_chat(key))
        return ChatItem::title_text(m_model.chat(*position));
    for (const PhoneEntry& entry : m_model.number_list())
        if (entry.key == key && !entry.name.empty())
            return entry.name;
    return std::u16string(number);
}

std::u16string MessageFinder::day_of(std::uint64_t modified_utc) {
    DateTime local;
    // The hour offset times ticks per hour is subtracted in unsigned arithmetic, which wraps so
    // that a negative product adds: an offset of -3 gives the UTC time plus three hours.
    local.from_file_time(modified_utc - static_cast<std::uint64_t>(static_cast<std::int64_t>(time_zone_offset()) *
                                                                   static_cast<std::int64_t>(DateTime::ticks_per_hour)));
    return ChatItem::day_text(local);
}

}  // namespace parlex

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messaging/store/MessageSearch.h"

namespace parlex {

class ChatModel;
struct Chat;

// One message a search found, as a row of the search screen shows it.
struct SearchRow {
    EntryId id;
    std::u16string number;   // the other side of the message
    std::u16string title;    // its chat's title, as the chat list shows it
    std::u16string day;      // the day it was sent or received: 05.03
    SearchExcerpt excerpt;   // the line around the first match, matches marked
};

// What the screens ask of the search of message texts: the newest
// messages that hold every typed word, of every chat or of one, from the
// store's full-text index. The index of a store older than it is built on
// the first search.
class MessageFinder {
public:
    // The search screen shows a screenful or a few of the newest.
    static constexpr std::size_t screen_limit = 50;

    explicit MessageFinder(ChatModel& model) : m_model(model) {}

    // The newest matches of every chat, as rows; none when nothing is typed
    // or the store cannot be searched (logged).
    std::vector<SearchRow> rows(std::u16string_view typed, std::size_t limit = screen_limit);
    // Every match in the chat, newest first, as positions in its message
    // vector; the matches the chat does not hold (yet) are left out.
    std::vector<int> positions_in(const Chat& chat, std::u16string_view typed);

    // A chat's title for the other side's number: the chat's as the chat
    // list shows it, else the name of the number list's entry, else the
    // number.
    std::u16string title_for(std::u16string_view number) const;
    // The key of the chat a number's messages are filed in: its last
    // digits, or the sender's name itself when it has no digit.
    static std::u16string key_of(std::u16string_view number);
    // The local day of a UTC file time, as the chat list shows days.
    static std::u16string day_of(std::uint64_t modified_utc);

private:
    std::vector<SearchHit> find(std::u16string_view typed, const MessageSearch::Options& options);

    ChatModel& m_model;
};

}  // namespace parlex

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "messaging/model/RecordList.h"

namespace parlex {

// One conversation: every message exchanged with one other party.
struct Chat {
    RecordList messages;              // oldest first (append order)
    std::u16string name;              // the store's name for the other side, or the matched contact's
    std::u16string number;            // the other side's address as the store gives it
    std::u16string label;             // "mobile", "business", "home" or empty
    std::u16string key;               // the chat key: the chat's identity
    std::int32_t contact = -1;        // matched contact's object identifier, -1 for none
    std::int32_t unread = 0;          // unread received messages
    std::u16string draft_text;        // text being composed for this chat; not saved

    // Where the last cache save found every record block of this chat, as
    // one run of bytes in one buffer: while the records keep that
    // revision, the next save writes the run again without looking at
    // each record. The records' identifiers keep the buffer alive.
    struct CacheRun {
        std::uint64_t revision = 0;  // no list has revision 0
        const std::uint8_t* buffer = nullptr;
        const std::uint8_t* from = nullptr;
        std::size_t size = 0;
    };
    CacheRun cache_run;

    // The chat's key from its number and name: the chat key of the number,
    // else the number, else the name.
    void set_key_from_number_and_name();
};

// Chat key of a number: its last seven decimal digits, in order.
std::u16string chat_key(std::u16string_view number);
// The longest run of the text that looks like a phone number (reports name the recipient this way).
std::u16string extract_number(std::u16string_view text);

}  // namespace parlex

#pragma once

#include <string>

#include "messaging/model/Chat.h"

namespace parlex {

// What the chat list shows for one chat, one text per widget of its item.
// The main screen fills its items from it and the device tool prints it,
// so both always agree.
struct ChatListTexts {
    std::u16string title;   // "title": the contact name, or the number when there is none
    std::u16string type;    // "type": the first character of the label; empty (hidden) without a label
    std::u16string body;    // "body": the text of the last message
    std::u16string day;     // "day": day and month of the last message, "05.03"
    std::u16string unread;  // "unread": "(12)"; empty (hidden) when every message is read
};

// The name a chat goes by on screen: its contact name, else its number.
std::u16string chat_title(const Chat& chat);

// The item texts of a chat. Body and day come from the last message, which
// the caller has read from the store (an unread record gives empty texts).
ChatListTexts chat_list_texts(const Chat& chat);

}  // namespace parlex

/*
 * Turns a chat into the texts of its chat-list item: title, label initial, last message text and
 * day, and unread count.
 */
#include "messaging/model/ChatListTexts.h"

#include "messaging/model/ChatModel.h"

namespace parlex {

std::u16string chat_title(const Chat& chat) { return chat.name.empty() ? chat.number : chat.name; }

ChatListTexts chat_list_texts(const Chat& chat) {
    ChatListTexts texts;
    texts.title = chat_title(chat);
    if (!chat.label.empty())
        texts.type = chat.label.substr(0, 1);
    const SmsRecord& last = ChatModel::newest_record(chat);
    // Body and day are filled only when the newest record has been read from the store.
    if (last.is_read()) {
        texts.body = last.text();
        texts.day = last.content().time.day_month_text();
    }
    if (chat.unread > 0) {
        std::string count = std::to_string(chat.unread);
        texts.unread = u"(" + std::u16string(count.begin(), count.end()) + u")";
    }
    return texts;
}

}  // namespace parlex

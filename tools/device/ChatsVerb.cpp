/*
 * The chats verb: it runs the program's chat model on the device store, in the order the program's
 * start uses. After matching, it makes sure the newest message of each chat has been read, and
 * stops with the device's read failure if there was one. Only then does it save the cache and
 * print each chat's list-item texts, either as escaped tab-separated lines or as one JSON array.
 */
#include <cstdio>

#include "messaging/model/ChatListTexts.h"
#include "messaging/model/ChatModel.h"
#include "platform/Unicode.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/VerbOptions.h"

namespace parlex::device_tool {

namespace {

int run_chats(const std::vector<std::string>& args) {
    // Only the --json flag is accepted; any positional word is refused below.
    auto options = VerbOptions::parse(args, {}, {"--json"});
    // When parsing succeeded but words are left over, the message is "unexpected words"; otherwise
    // it is the parser's own error.
    if (!options || !options->positional().empty())
        return fail("chats: " + (options ? "unexpected words" : options.error()) +
                    " (see parlex-device chats --help)");
    auto device = open_device();
    if (!device)
        return 1;
    // As the program starts: the model loads the cache, then the chats and
    // contacts, matches them and saves the cache.
    ChatModel model(device->database());
    model.load_chats(nullptr);
    model.match_chats();
    // The newest message of each chat is read before anything is shown or
    // saved: a store that failed a read would show and keep a wrong list.
    for (int i = 0; i < model.chat_count(); ++i) {
        Chat& chat = model.chat(i);
        if (!chat.messages.empty())
            ensure_read(model.session(), chat.messages.back());
    }
    // Checked after all the reads and before save_cache, so a failed read leaves the saved cache
    // as it was.
    if (auto failure = read_failure(*device))
        return fail("chats: " + *failure);
    model.save_cache();
    bool json = options->has("--json");
    if (json)
        std::printf("[");
    for (int i = 0; i < model.chat_count(); ++i) {
        const Chat& chat = model.chat(i);
        // Exactly what the chat list item shows.
        ChatListTexts item = chat_list_texts(chat);
        if (json) {
            // Each object after the first is preceded by a comma, and each starts on its own line;
            // unread and messages are numbers, the rest JSON strings.
            std::printf("%s\n  {\"title\": %s, \"name\": %s, \"number\": %s, \"key\": %s, \"label\": %s, "
                        "\"type\": %s, \"unread\": %d, \"day\": %s, \"last\": %s, \"messages\": %zu}",
                        i ? "," : "", json_string(item.title).c_str(), json_string(chat.name).c_str(),
                        json_string(chat.number).c_str(), json_string(chat.key).c_str(),
                        json_string(chat.label).c_str(), json_string(item.type).c_str(), chat.unread,
                        json_string(item.day).c_str(), json_string(item.body).c_str(), chat.messages.size());
        } else {
            // The text form prints the item's unread text, which may be empty, while JSON gives
            // chat.unread as a number.
            std::printf("%s\t%s\t%s\t%s\t%s\n", escaped(item.title).c_str(), escaped(item.type).c_str(),
                        escaped(item.unread).c_str(), escaped(item.day).c_str(), escaped(item.body).c_str());
        }
    }
    if (json)
        std::printf("%s]\n", model.chat_count() ? "\n" : "");
    return 0;
}

Verb chats_verb({"chats", "show the chat list as the program builds it",
                 "usage: parlex-device chats [--json]\n"
                 "Runs the program's chat model on the device (cache load, chat load, contact\n"
                 "matching, cache save, as the program's start does) and prints the chats, top\n"
                 "first, as the chat list shows them: title, type (the label's first letter),\n"
                 "unread count in brackets (empty when all are read), day (day.month of the last\n"
                 "message) and last message, tab-separated; tabs, line ends, backslashes and\n"
                 "other control characters show as \\t \\n \\r \\\\ and \\xNN. With --json, one\n"
                 "array of objects with the keys title, name, number, key, label, type, unread,\n"
                 "day, last and messages.\n",
                 run_chats});

}  // namespace
}  // namespace parlex::device_tool

#pragma once

#include <string>

#include "runtime/DateTime.h"
#include "skin/widgets/ListItem.h"

namespace parlex {

class ChatModel;
class Properties;
struct Chat;

// One row of the main screen's chat list, bound to the skin element
// "ChatItem": the chat's name ("title"), the first letter of its number's
// label ("type"), its last message ("body") and day ("day"), and the unread
// count ("unread", "unread_exists", "no_unread"). An "initial" child, when
// the skin has one, shows the first letter of the name. The count comes
// twice: as "(3)" for a text "unread", and as the number alone for an
// "unread_count" text (a badge).
class ChatItem final : public ListItem {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound
    // when the skin lacks the element or one of its widgets. The row shows
    // a chat of the model, which outlives it.
    ChatItem(Widget* parent, const Properties& properties, ChatModel& model);

    // Shows the chat at the item's index in the chat model.
    void update_from_model(VlistWidget& list) override;
    void show(const Chat& chat);

    // The texts an item shows, for any chat.
    static std::u16string title_text(const Chat& chat);
    static std::u16string day_text(const DateTime& time);
    static std::u16string unread_text(int unread);
    // The one-line form of a message text: line breaks become spaces.
    static std::u16string body_text(std::u16string_view text);
    static std::u16string initial_text(const Chat& chat);

private:
    ChatModel& m_model;
    Widget* m_type = nullptr;            // children, found at binding
    Widget* m_unread = nullptr;
    Widget* m_unread_exists = nullptr;
    Widget* m_no_unread = nullptr;
};

}  // namespace parlex

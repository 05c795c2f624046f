/*
 * Fills one chat-list row from a chat of the model. The static helpers turn a chat's fields into
 * the texts shown. show writes those texts into the children bound at construction and switches
 * the unread widgets and the label's "type" widget on or off. The list calls update_from_model for
 * the row's index, which is first checked against the model's chat count.
 */
#include "screens/ChatItem.h"

#include "messaging/model/ChatModel.h"
#include "runtime/TextUtils.h"
#include "skin/file/Properties.h"

namespace parlex {

namespace {

// Pads to two digits: 7 gives "07", and 12 stays "12".
std::u16string two_digits(int value) {
    std::u16string text = number_to_text(value);
    return value < 10 ? u"0" + text : text;
}

}  // namespace

ChatItem::ChatItem(Widget* parent, const Properties& properties, ChatModel& model)
    : ListItem(parent), m_model(model) {
    // Binding throws when the element or a required child is missing; "title", "body" and "day"
    // are only checked here and are later reached by id in show.
    bind_required(properties, u"ChatItem");
    find_required_child(u"title");
    find_required_child(u"body");
    find_required_child(u"day");
    m_type = &find_required_child(u"type");
    m_unread = &find_required_child(u"unread");
    m_unread_exists = &find_required_child(u"unread_exists");
    m_no_unread = &find_required_child(u"no_unread");
}

// A chat without a name falls back to its number.
std::u16string ChatItem::title_text(const Chat& chat) { return chat.name.empty() ? chat.number : chat.name; }

// Day and month as "DD.MM": day 5 of month 11 gives "05.11".
std::u16string ChatItem::day_text(const DateTime& time) {
    const CalendarTime& calendar = time.calendar();
    return two_digits(calendar.day) + u"." + two_digits(calendar.month);
}

std::u16string ChatItem::unread_text(int unread) { return u"(" + number_to_text(unread) + u")"; }

// Each carriage return, line feed and tab becomes one space, so the length is unchanged.
std::u16string ChatItem::body_text(std::u16string_view text) {
    std::u16string line(text);
    for (char16_t& unit : line)
        if (unit == u'\r' || unit == u'\n' || unit == u'\t')
            unit = u' ';
    return line;
}

std::u16string ChatItem::initial_text(const Chat& chat) {
    if (chat.name.empty())
        return u"#";
    // A name that begins with a high surrogate (D800 to DBFF) followed by another unit takes two
    // units, so the pair is upper-cased as one character rather than split.
    std::size_t length = chat.name[0] >= 0xD800 && chat.name[0] <= 0xDBFF && chat.name.size() > 1 ? 2 : 1;
    return upper_case_copy(std::u16string_view(chat.name).substr(0, length));
}

void ChatItem::update_from_model(VlistWidget&) {
    if (index() >= 0 && index() < m_model.chat_count())
        show(m_model.chat(index()));
}

void ChatItem::show(const Chat& chat) {
    const SmsRecord& last = ChatModel::newest_record(chat);
    set_text_by_id(u"title", title_text(chat));
    set_text_by_id(u"initial", initial_text(chat));
    // The first unit of the label, or empty when there is none, in which case the type widget is
    // hidden.
    set_text_by_id(u"type", chat.label.empty() ? std::u16string() : chat.label.substr(0, 1));
    m_type->set_visible(!chat.label.empty());
    set_text_by_id(u"body", body_text(last.text()));
    // A conversation just started has no message and so no day.
    set_text_by_id(u"day", chat.messages.empty() ? std::u16string() : day_text(last.content().time));
    set_text_by_id(u"unread", unread_text(chat.unread));
    set_text_by_id(u"unread_count", number_to_text(chat.unread));
    // For a count above zero both unread widgets show and no_unread hides; a count of zero does
    // the reverse.
    m_unread->set_visible(chat.unread > 0);
    m_unread_exists->set_visible(chat.unread > 0);
    m_no_unread->set_visible(chat.unread == 0);
    mark_redraw();
}

}  // namespace parlex

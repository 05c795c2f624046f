/*
 * Keeps the find bar's state: the typed words, the chat's matching messages from MessageFinder,
 * and the index of the current match among them. Every change of the current match ends in two
 * steps. Typing, the buttons, keys and moving messages all lead to show_count, which refreshes the
 * count text and the buttons' enabled state. They also lead to match_moved, which tells the
 * listener the old and new message. attach may run again on a new binding and then restores an
 * open bar with its words. Until the first attach the bar has no widgets, and close and show_count
 * check for that.
 */
#include "screens/ChatFindBar.h"

#include <algorithm>

#include "runtime/TextUtils.h"
#include "skin/file/Properties.h"
#include "skin/forms/BackKey.h"
#include "skin/text/EditWidget.h"
#include "skin/widgets/ButtonWidget.h"

namespace parlex {

ChatFindBar::ChatFindBar(FindBarListener& listener, const Properties& properties, ChatModel& model)
    : m_listener(listener), m_properties(properties), m_finder(model) {}

void ChatFindBar::attach(Widget& bar, Widget& composer, EditWidget& edit, ButtonWidget& previous,
                         ButtonWidget& next, ButtonWidget& close) {
    m_bar = &bar;
    m_composer = &composer;
    m_edit = &edit;
    m_previous = &previous;
    m_next = &next;
    m_close = &close;
    m_edit->set_listener(this);
    // The words are typed into the edit itself rather than the platform's
    // text box, which keeps Back (to delete) and Enter to itself: here Enter
    // goes to the next match and Back, once the words are gone, closes the bar.
    m_edit->set_native(false);
    for (ButtonWidget* button : {m_previous, m_next, m_close})
        button->set_button_listener(this);
    // A binding (a new language) keeps an open bar open, with its words.
    m_bar->set_visible(m_open);
    m_composer->set_visible(!m_open);
    // If setting the text reports a change, widget_event sees words equal to m_searched, so no new
    // search starts and the current match is kept.
    m_edit->set_text(m_searched);
    show_count();
}

// The same chat again keeps the bar and its matches; another chat closes the bar, which clears its
// matches.
void ChatFindBar::set_chat(Chat* chat) {
    if (chat == m_chat)
        return;
    close();
    m_chat = chat;
}

void ChatFindBar::open() {
    m_open = true;
    m_composer->set_visible(false);
    m_bar->set_visible(true);
    m_edit->set_text(u"");
    // The empty search clears any earlier matches and tells the listener that no match is current.
    search();
    m_edit->activate();
}

void ChatFindBar::close() {
    if (!m_open)
        return;
    m_open = false;
    if (m_edit)
        m_edit->deactivate();
    // The message is read before the matches are cleared, so the listener can be told which
    // message lost the current match.
    int was = current_message();
    m_matches.clear();
    m_current = -1;
    m_searched.clear();
    if (m_bar) {
        m_bar->set_visible(false);
        m_composer->set_visible(true);
    }
    if (was >= 0)
        m_listener.match_moved(was, -1);
}

void ChatFindBar::search() {
    int was = current_message();
    m_searched = m_edit->text();
    m_matches = m_chat ? m_finder.positions_in(*m_chat, m_searched) : std::vector<int>{};
    m_current = m_matches.empty() ? -1 : 0;
    show_count();
    m_listener.match_moved(was, current_message());
}

void ChatFindBar::messages_moved(int index, int shift) {
    if (!m_open)
        return;
    int kept = current_message();
    // Example with the current match on message 5: a message filed at index 3 (shift 1) makes it
    // 6, and one taken out at index 7 leaves it 5. Taking out message 5 itself gives -1.
    if (kept >= index)
        kept = shift < 0 && kept == index ? -1 : kept + shift;
    m_matches = m_chat ? m_finder.positions_in(*m_chat, m_searched) : std::vector<int>{};
    auto found = std::find(m_matches.begin(), m_matches.end(), kept);
    // The kept message stays current while it is still among the new matches; otherwise the newest
    // match becomes current, or none when nothing matches.
    m_current = found != m_matches.end() ? static_cast<int>(found - m_matches.begin()) : m_matches.empty() ? -1 : 0;
    show_count();
    m_listener.match_moved(kept, current_message());
}

int ChatFindBar::current_message() const {
    // m_current indexes m_matches and is kept below its size; -1 maps to no message.
    return m_current < 0 ? -1 : m_matches[static_cast<std::size_t>(m_current)];
}

void ChatFindBar::next() {
    // Nothing happens at the oldest match or with no match, so the keys agree with the disabled
    // button.
    if (m_current >= 0 && m_current + 1 < static_cast<int>(m_matches.size()))
        move_to(m_current + 1);
}

void ChatFindBar::previous() {
    if (m_current > 0)
        move_to(m_current - 1);
}

void ChatFindBar::move_to(int match) {
    int was = current_message();
    m_current = match;
    show_count();
    m_listener.match_moved(was, current_message());
}

void ChatFindBar::show_count() {
    if (!m_bar)
        return;
    std::u16string count;
    // With m_current 2 among 12 matches the text reads "3", the MatchOf text, then "12". With no
    // match, NoMatches shows only when the words hold something besides spaces and tabs; empty
    // words leave the count empty.
    if (m_current >= 0)
        count = number_to_text(m_current + 1) + u" " + m_properties.lookup_text(u"MatchOf") + u" " +
                number_to_text(static_cast<int>(m_matches.size()));
    else if (m_searched.find_first_not_of(u" \t") != std::u16string::npos)
        count = m_properties.lookup_text(u"NoMatches");
    m_bar->set_text_by_id(u"find_count", count);
    m_next->set_enabled(m_current >= 0 && m_current + 1 < static_cast<int>(m_matches.size()));
    m_previous->set_enabled(m_current > 0);
}

bool ChatFindBar::key_event(const KeyEvent& event) {
    if (!m_open)
        return false;
    // Before the edit: a line of words to find has no use for Enter.
    if (event.key == KeyCode::Up || event.key == KeyCode::Down || event.key == KeyCode::Enter) {
        // Both press and release are taken, so neither reaches the edit, but only the press moves.
        // Down goes to previous, a newer match; Up and Enter go to next.
        if (event.down) {
            if (event.key == KeyCode::Down)
                previous();
            else
                next();
        }
        return true;
    }
    // Keys the active edit takes stop here; the rest go to close_on_back, with close as its
    // action.
    if (m_edit->active() && m_edit->key_event(event))
        return true;
    return close_on_back(event, [this] { close(); });
}

void ChatFindBar::widget_event(Widget& widget) {
    if (&widget == m_edit && m_edit->text() != m_searched)
        search();
}

void ChatFindBar::clicked(ButtonWidget& button, Point) {
    if (&button == m_previous)
        previous();
    else if (&button == m_next)
        next();
    else if (&button == m_close)
        close();
}

}  // namespace parlex

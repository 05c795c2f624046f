#pragma once

#include <string>
#include <vector>

#include "runtime/KeyCode.h"
#include "screens/MessageFinder.h"
#include "skin/tree/WidgetListener.h"
#include "skin/widgets/ButtonListener.h"

namespace parlex {

class ButtonWidget;
class EditWidget;
class Properties;
struct Chat;

// Told which message of the chat the find bar moved to.
class FindBarListener {
public:
    virtual ~FindBarListener() = default;
    // The current match moved from one message to another (-1 for none);
    // both are the same when it stayed while messages moved around it.
    virtual void match_moved(int from, int to) = 0;
};

// "Find" of the conversation screen, a part the screen owns: a bar over the
// composer's place ("find") with the words to look for ("find_edit"), the
// place of the current match among all ("find_count": "3 of 12", or "No
// matches") and the buttons to the previous and next match
// ("btnFindPrevious", "btnFindNext") and to close it ("btnFindClose").
// Matches go newest first, as the search screen lists them; next goes to
// an older one. The ends are ends: next stops at the oldest match, as the
// buttons show by being disabled there.
class ChatFindBar final : public WidgetListener, public ButtonListener {
public:
    ChatFindBar(FindBarListener& listener, const Properties& properties, ChatModel& model);

    // The widgets the screen found at its binding; the bar starts closed.
    void attach(Widget& bar, Widget& composer, EditWidget& edit, ButtonWidget& previous, ButtonWidget& next,
                ButtonWidget& close);
    // The chat whose messages are searched; a new chat closes the bar.
    void set_chat(Chat* chat);

    // Shows the bar in the composer's place, empty, typing in it.
    void open();
    // Gives the place back to the composer.
    void close();
    bool is_open() const { return m_open; }

    // Searches the chat again for the typed words; the newest match
    // becomes the current one.
    void search();
    void next();
    void previous();
    // A message was filed into the chat at index (shift 1) or taken out of
    // it (shift -1): the matches are found again, and the current one stays
    // the same message while it is still a match.
    void messages_moved(int index, int shift);

    // Up goes to the match above (an older one), Down to the one below,
    // Enter to the next; Back closes the bar. Other keys are not taken.
    bool key_event(const KeyEvent& event);

    // The message of the current match, -1 when there is none.
    int current_message() const;
    // Which match is current (0 the newest), -1 when there is none.
    int current() const { return m_current; }
    const std::vector<int>& matches() const { return m_matches; }
    // The words the matches were found for.
    const std::u16string& searched() const { return m_searched; }
    EditWidget& edit() const { return *m_edit; }

    // WidgetListener: the words changed.
    void widget_event(Widget& widget) override;
    // ButtonListener
    void clicked(ButtonWidget& button, Point point) override;

private:
    void move_to(int match);
    void show_count();

    FindBarListener& m_listener;
    const Properties& m_properties;
    MessageFinder m_finder;
    Chat* m_chat = nullptr;
    std::vector<int> m_matches;  // messages of the chat, newest match first
    int m_current = -1;
    std::u16string m_searched;
    bool m_open = false;
    Widget* m_bar = nullptr;  // found by the screen at its binding
    Widget* m_composer = nullptr;
    EditWidget* m_edit = nullptr;
    ButtonWidget* m_previous = nullptr;
    ButtonWidget* m_next = nullptr;
    ButtonWidget* m_close = nullptr;
};

}  // namespace parlex

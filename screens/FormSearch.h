#pragma once

#include <string>
#include <vector>

#include "screens/MessageFinder.h"
#include "screens/ScreenContext.h"
#include "skin/forms/Form.h"
#include "skin/tree/WidgetListener.h"
#include "skin/widgets/ButtonListener.h"
#include "skin/widgets/ListAdapter.h"

namespace parlex {

class ButtonWidget;
class EditWidget;
class VlistWidget;

// Who opens the message a search row stands for.
class FoundMessageReceiver {
public:
    virtual ~FoundMessageReceiver() = default;
    // The conversation of the row's chat, at its message; typed is the
    // search, so that the conversation marks the same words.
    virtual void open_found(const SearchRow& row, const std::u16string& typed) = 0;
};

// The search screen: the skin element "FormSearch" with the words to look
// for ("edit", searched again at every change) over the newest messages
// that hold them all ("list", one SearchItem per message, newest first),
// "empty" telling that nothing matched, and "btnClose". A row opens its
// conversation at the message; Back comes back here.
class FormSearch final : public Form, public ListAdapter, public ButtonListener, public WidgetListener {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound when
    // the skin lacks an element or widget it uses.
    FormSearch(const ScreenContext& context, Properties& properties, FoundMessageReceiver& owner);

    void reload_skin(Properties& properties) override;
    // Up and Down move from the words into the rows and through them,
    // Enter opens the highlighted row, Back closes the screen.
    bool key_event(const KeyEvent& event) override;

    // A new search: nothing typed, no rows, typing in the edit.
    void start();
    // Searches the store again for the edit's words and shows the rows.
    void refresh_rows();

    const std::vector<SearchRow>& rows() const { return m_rows; }
    VlistWidget& list() const { return *m_list; }
    EditWidget& edit() const { return *m_edit; }
    Widget& empty_text() const { return *m_empty; }

    // ListAdapter
    void item_clicked(VlistWidget& list, int index) override;
    ListItem* make_item(VlistWidget& list, int index) override;
    // ButtonListener: "btnClose".
    void clicked(ButtonWidget& button, Point point) override;
    // WidgetListener: the words changed.
    void widget_event(Widget& widget) override;

private:
    void bind(Properties& properties);
    void close();

    Properties& m_properties;
    FoundMessageReceiver& m_owner;
    MessageFinder m_finder;
    std::vector<SearchRow> m_rows;
    std::u16string m_searched;        // the words the rows were found for
    VlistWidget* m_list = nullptr;    // children, found at binding
    EditWidget* m_edit = nullptr;
    ButtonWidget* m_close = nullptr;
    Widget* m_empty = nullptr;
};

}  // namespace parlex

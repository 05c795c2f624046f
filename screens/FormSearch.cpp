#include "screens/FormSearch.h"

#include <memory>

#include "screens/SearchItem.h"
#include "screens/SkinFailure.h"
#include "skin/file/Properties.h"
#include "skin/forms/BackKey.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
#include "skin/tree/RequiredChild.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace parlex {

FormSearch::FormSearch(const ScreenContext& context, Properties& properties, FoundMessageReceiver& owner)
    : Form(context.forms), m_properties(properties), m_owner(owner), m_finder(context.model) {
    bind(properties);
}

void FormSearch::reload_skin(Properties& properties) { bind(properties); }

void FormSearch::bind(Properties& properties) {
    m_list = nullptr;
    bind_required(properties, u"FormSearch");
    // Rows are made in the middle of a layout; a skin without their
    // element fails here, at binding, instead.
    if (!properties.find_element(u"SearchItem"))
        throw vessik::NodeNotFoundInSkin(u"SearchItem");
    m_list = &required_child<VlistWidget>(*this, u"list");
    m_list->set_adapter(this);
    m_edit = &required_child<EditWidget>(*this, u"edit");
    m_edit->set_listener(this);
    m_edit->set_native(true);
    m_close = &required_child<ButtonWidget>(*this, u"btnClose");
    m_close->set_button_listener(this);
    m_empty = &find_required_child(u"empty");
    set_text_by_id(u"title", properties.lookup_text(u"Search"));
    m_empty->set_text_by_id(m_empty->id(), properties.lookup_text(u"NoMatches"));
    refresh_rows();
}

void FormSearch::start() {
    m_edit->set_text(u"");
    refresh_rows();
    m_edit->activate();
}

void FormSearch::refresh_rows() {
    const std::u16string& typed = m_edit->text();
    m_rows = m_finder.rows(typed);
    m_searched = typed;
    m_list->reset(static_cast<int>(m_rows.size()));
    // "Nothing found" only once there is something to find.
    bool anything_typed = typed.find_first_not_of(u" \t") != std::u16string::npos;
    m_empty->set_visible(anything_typed && m_rows.empty());
}

ListItem* FormSearch::make_item(VlistWidget& list, int index) {
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return nullptr;
    std::unique_ptr<SearchItem> item;
    // Rows are made in the middle of a layout, long after the binding: a
    // skin that lacks what a row needs is reported with its file here.
    with_skin(m_properties, [&] { item = std::make_unique<SearchItem>(&list, m_properties); });
    item->set_index(index);
    item->show(m_rows[static_cast<std::size_t>(index)]);
    return item.release();
}

void FormSearch::item_clicked(VlistWidget&, int index) {
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    // Typing ends: the conversation takes the screen.
    m_edit->deactivate();
    m_owner.open_found(m_rows[static_cast<std::size_t>(index)], m_searched);
}

void FormSearch::clicked(ButtonWidget& button, Point) {
    if (&button == m_close)
        close();
}

void FormSearch::widget_event(Widget& widget) {
    if (&widget == m_edit && m_edit->text() != m_searched)
        refresh_rows();
}

void FormSearch::close() {
    m_edit->deactivate();
    forms().close_form(*this);
}

bool FormSearch::key_event(const KeyEvent& event) {
    const bool into_rows = event.key == KeyCode::Down || event.key == KeyCode::PageDown || event.key == KeyCode::Enter;
    if (event.down && m_edit->active() && into_rows) {
        // From the words down into the rows they found: typing ends, the
        // words stay, and the highlight stands on the newest row.
        m_edit->deactivate();
        if (m_list->count() > 0)
            m_list->set_highlight(0);
        return true;
    }
    if (event.down && !m_edit->active() && event.key == KeyCode::Up && m_list->highlighted() <= 0) {
        // Up from the top row goes back to typing.
        m_list->hide_highlight();
        m_edit->activate();
        return true;
    }
    return Form::key_event(event) || close_on_back(event, [this] { close(); });
}

}  // namespace parlex

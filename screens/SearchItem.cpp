/*
 * Shows one search result: the constructor binds the row to its skin element and checks its
 * widgets, and show fills the title and the day, then colours every match in the excerpt.
 */
#include "screens/SearchItem.h"

#include "screens/ColouredText.h"
#include "screens/MessageFinder.h"
#include "skin/file/Properties.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/TextWidget.h"

namespace parlex {

SearchItem::SearchItem(Widget* parent, const Properties& properties)
    : ListItem(parent), m_found(element_colour(properties, u"found_color")) {
    bind_required(properties, u"SearchItem");
    find_required_child(u"title");
    find_required_child(u"day");
    m_body = &required_child<TextWidget>(*this, u"body");
}

void SearchItem::show(const SearchRow& row) {
    set_text_by_id(u"title", row.title);
    set_text_by_id(u"day", row.day);
    std::vector<ColouredRange> found;
    for (const SearchExcerpt::Range& match : row.excerpt.matches)
        found.push_back({match.start, match.length, m_found});
    show_coloured(*m_body, row.excerpt.text, std::move(found));
    mark_redraw();
}

}  // namespace parlex

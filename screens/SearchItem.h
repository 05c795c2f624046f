#pragma once

#include "graphics/DrawText.h"
#include "skin/widgets/ListItem.h"

namespace parlex {

class Properties;
class TextWidget;
struct SearchRow;

// One row of the search screen, bound to the skin element "SearchItem": the
// chat's title ("title"), the day of the message ("day") and a line of its
// text around the first match ("body"), every matched word in the colour of
// the skin element "found_color".
class SearchItem final : public ListItem {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound
    // when the skin lacks the element or one of its widgets.
    SearchItem(Widget* parent, const Properties& properties);

    void show(const SearchRow& row);

    TextWidget& body() const { return *m_body; }
    Colour found_colour() const { return m_found; }

private:
    Colour m_found;
    TextWidget* m_body = nullptr;  // found at binding
};

}  // namespace parlex

#pragma once

#include <string_view>

#include "skin/widgets/ListItem.h"

namespace parlex {

class FormTemplates;
class Properties;

// One row of the templates screen, bound to the skin element
// "TemplateItem": the template's text in its child "text".
class TemplateItem final : public ListItem {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound
    // when the skin lacks the element or its text.
    TemplateItem(Widget* parent, const Properties& properties, const FormTemplates& screen);

    // Shows the screen's template at the item's index.
    void update_from_model(VlistWidget& list) override;
    void show(std::u16string_view text);

private:
    const FormTemplates& m_screen;
};

}  // namespace parlex

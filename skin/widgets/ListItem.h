#pragma once

#include "skin/tree/Widget.h"

namespace parlex {

class VlistWidget;

// One row of a vlist. The list's adapter makes it for an index; the list
// tells it its index and asks it to show that index's data.
class ListItem : public Widget {
public:
    explicit ListItem(Widget* parent) : Widget(parent) {}

    // Fills the item from the screen's model for its present index.
    virtual void update_from_model(VlistWidget& /*list*/) {}

    int index() const { return m_index; }
    void set_index(int index) { m_index = index; }

private:
    int m_index = -1;  // -1 once its row is gone from the model
};

}  // namespace parlex

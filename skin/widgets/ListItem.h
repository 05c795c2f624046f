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

    // The state looks the list last set on the row, a bit for each; none
    // known for a row just made or made again.
    static constexpr unsigned unknown_states = ~0u;
    unsigned shown_states() const { return m_shown_states; }
    void set_shown_states(unsigned states) { m_shown_states = states; }

private:
    int m_index = -1;  // -1 once its row is gone from the model
    unsigned m_shown_states = unknown_states;
};

}  // namespace parlex

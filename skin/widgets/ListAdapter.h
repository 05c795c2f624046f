#pragma once

namespace parlex {

class ListItem;
class VlistWidget;

// What a screen gives a vlist so that it can make rows on demand.
class ListAdapter {
public:
    virtual ~ListAdapter() = default;
    // Unused by the list; the first slot of every adapter.
    virtual void reserved() {}
    virtual void item_clicked(VlistWidget& list, int index) = 0;
    // A new item for the index, made with the list as its parent; the list
    // owns it from then on.
    virtual ListItem* make_item(VlistWidget& list, int index) = 0;
};

}  // namespace parlex

#pragma once

#include <memory>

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
    // The item for the index, made from a row the list no longer shows (it
    // scrolled away) when the adapter can show another index in it: the
    // adapter takes `spare` and fills it as make_item would have made it.
    // Binding a row from the skin again on every step of a scroll is what
    // this saves. An adapter that cannot leaves `spare` alone.
    virtual ListItem* remake_item(VlistWidget& list, int index, std::unique_ptr<ListItem>& spare) {
        (void)spare;
        return make_item(list, index);
    }
};

}  // namespace parlex

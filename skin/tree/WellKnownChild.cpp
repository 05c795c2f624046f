/*
 * Finds an owner's well-known child anywhere below it and clears its listener.
 */
#include "skin/tree/WellKnownChild.h"

#include "skin/tree/Widget.h"

namespace parlex {

Widget* take_well_known_child(Widget& owner, std::u16string_view id) {
    Widget* found = owner.find_child(id);
    if (found)
        found->set_listener(nullptr);
    return found;
}

}  // namespace parlex

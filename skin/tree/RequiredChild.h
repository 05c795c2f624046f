#pragma once

#include <string>
#include <string_view>

#include "skin/tree/VessikExceptions.h"
#include "skin/tree/Widget.h"

namespace parlex {

// The widget of that id below `parent`, of the kind the caller needs;
// throws vessik::NodeNotFound when there is none or it is of another kind
// (a child of another kind is as good as none).
template <typename Kind>
Kind& required_child(const Widget& parent, std::u16string_view id) {
    auto* child = dynamic_cast<Kind*>(&parent.find_required_child(id));
    if (!child)
        throw vessik::NodeNotFound(parent.id(), std::u16string(id));
    return *child;
}

}  // namespace parlex

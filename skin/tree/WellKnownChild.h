#pragma once

#include <string_view>

namespace parlex {

class Widget;

// A child a widget kind looks up by a well-known id ("#normal", "#line",
// "#left", ...), or null. Its listener is cleared: its geometry is the
// owning widget's business, not the screen's.
Widget* take_well_known_child(Widget& owner, std::u16string_view id);

}  // namespace parlex

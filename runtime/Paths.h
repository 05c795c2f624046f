#pragma once

#include <string>
#include <string_view>

namespace parlex {

// The executable's full device path.
std::u16string get_app_path();
// Expands one leading path macro ("%app_path%", "%windows%", ...) and turns
// every separator of the rest into a backslash.
std::u16string expand_path(std::u16string_view text);
// The device path of a shell special folder; empty for an unknown one.
std::u16string special_folder(int folder);

}  // namespace parlex

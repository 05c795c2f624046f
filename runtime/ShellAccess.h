#pragma once

#include <string>
#include <string_view>

namespace parlex {

// Starts a device program or opens a document with parameters; true when
// it was started.
bool execute_file(std::u16string_view file, std::u16string_view parameters);
// Finds an installed program by its "InstallDir" registry value; out_path
// receives the executable's full path.
bool is_installed(std::u16string_view program_name, std::u16string_view executable_name, std::u16string& out_path);
// Dials a number; true when the call was placed.
bool make_phone_call(std::u16string_view number);

}  // namespace parlex

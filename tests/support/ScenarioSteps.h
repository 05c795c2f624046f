#pragma once

#include <string>

#include "testkit/ProgramStage.h"

namespace parlex::testing {

// Starts the program on the stage and lets the splash hand over to the chat
// list: afterwards the main screen exists and is on top.
void start_to_list(testkit::ProgramStage& stage, const std::u16string& command_line = u"");

}  // namespace parlex::testing

#pragma once

#include <string>

#include <gtest/gtest.h>

#include "app/MainController.h"
#include "screens/FormMain.h"
#include "skin/forms/FormStack.h"
#include "tests/support/ProgramStage.h"

namespace parlex::testing {

// Starts the program on the stage with the command line and lets the splash
// hand over to the chat list, which is then on top.
inline void start_to_list(ProgramStage& stage, const std::u16string& command_line = u"") {
    stage.start(command_line);
    stage.run_for(600);
    stage.settle();
    FormMain* main = stage.controller().main_form();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(stage.forms().top(), main);
}

}  // namespace parlex::testing

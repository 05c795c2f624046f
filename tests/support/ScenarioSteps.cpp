/*
 * Helpers that start the program and walk it to the chat list for scenario tests.
 */
#include "tests/support/ScenarioSteps.h"

#include <gtest/gtest.h>

#include "app/MainController.h"
#include "screens/FormMain.h"
#include "skin/forms/FormStack.h"

namespace parlex::testing {

void start_to_list(testkit::ProgramStage& stage, const std::u16string& command_line) {
    stage.start(command_line);
    // The 600 ms of run time lets the splash hand over before settle drains the rest.
    stage.run_for(600);
    stage.settle();
    FormMain* main = stage.controller().main_form();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(stage.forms().top(), main);
}

}  // namespace parlex::testing

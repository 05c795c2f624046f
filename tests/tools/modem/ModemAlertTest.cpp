// A message that reaches the modem while the program runs: the bridge
// stores it, and the program shows its alert as for any incoming message.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "app/MainController.h"
#include "platform/DeviceTransport.h"
#include "runtime/Application.h"
#include "screens/FormAlert.h"
#include "skin/forms/FormStack.h"
#include "testkit/ChildProgram.h"
#include "testkit/HostFiles.h"
#include "testkit/ModemStandIn.h"
#include "testkit/ProgramStage.h"
#include "tests/support/ScenarioSteps.h"

namespace parlex::testing {
namespace {

TEST(ModemAlertTest, AMessageThatReachesTheModemRaisesTheAlert) {
    auto root = testkit::make_temp_dir("parlex-modem-alert");
    testkit::ModemStandIn standin(root);
    ASSERT_TRUE(standin.ready()) << standin.error();
    testkit::ProgramStage stage;
    ASSERT_TRUE(platform::set_transport_kind(stage.platform().registry(), platform::TransportKind::Modem));
    start_to_list(stage);
    stage.application().minimise();
    stage.frame();

    pid_t bridge = testkit::spawn_program(
        {PARLEX_DEVICE_TOOL, "modem", "--bus", standin.address()},
        {"PARLEX_DEVICE=" + stage.platform().device().root().string(), "PARLEX_PROGRAM=/bin/true"},
        root / "bridge.log");
    ASSERT_GT(bridge, 0);
    standin.receive("+14155550132", "Lunch moved to 13:00, ok?", 3, "2026-12-17T12:30:00+01:00");
    // Stored, then deleted from the modem: a safety net of half a minute, never a measure.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!standin.messages().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(standin.messages().empty()) << testkit::read_file(root / "bridge.log");

    // The program's next look at the store finds it.
    stage.run_for(1100);
    stage.settle();
    FormAlert* alert = stage.controller().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(stage.forms().top(), alert);
    EXPECT_EQ(alert->message(), u"Lunch moved to 13:00, ok?");
    EXPECT_EQ(alert->title(), u"+14155550132");
    EXPECT_TRUE(stage.application().is_active()) << "the alert brings the program to the front";
    testkit::stop_program(bridge, SIGTERM);
    stage.stop();
    std::error_code error;
    std::filesystem::remove_all(root, error);
}

}  // namespace
}  // namespace parlex::testing

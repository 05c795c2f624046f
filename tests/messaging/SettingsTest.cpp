/*
 * Tests how ChatModel, NotificationRegistry, NotificationBroker and DeviceNetwork keep the
 * device's registry settings and notification registrations in step. The fixture reads registry
 * values and writes a shell script that appends its arguments to a marker file. It also registers
 * command lines on the unread-count value, so starts by the broker can be observed. The tests
 * cover the values a model writes when built, how long the app's own registration lasts, the
 * unread total, which registered command lines may start, and sending with delivery reports.
 */
#include "tests/messaging/MessagingFixture.h"

#include <fstream>

#include "messaging/model/ChatModel.h"
#include "messaging/settings/DeviceNetwork.h"
#include "messaging/settings/MessagingSettings.h"
#include "messaging/settings/NotificationBroker.h"
#include "messaging/settings/NotificationRegistry.h"
#include "runtime/RegistryAccess.h"
#include "tests/support/StartedProgramsWatch.h"
#include "tests/support/TestDevice.h"

namespace parlex::testing {
namespace {

class SettingsTest : public MessagingFixture {
protected:
    // Gives a value no test expects when the registry value is absent, so a missing value fails
    // instead of passing as 0 or 1.
    std::uint32_t dword(std::u16string_view key, std::u16string_view name) {
        auto value = m_device->registry().query(key, name);
        return value ? value->dword : 0xDEADBEEF;
    }
    // A program that records its arguments in the marker file, one line a start.
    std::filesystem::path recorder() {
        auto script = m_root / "notified.sh";
        {
            // The inner scope closes the stream, so the script is written in full before its
            // permissions change and before anything runs it.
            std::ofstream out(script);
            out << "#!/bin/sh\necho \"$@\" >> '" << marker().string() << "'\n";
        }
        // Without owner execute permission the broker could not start the script.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }
    void register_on_unread_count(std::u16string name, std::u16string command_line) {
        NotificationRegistration registration;
        registration.name = std::move(name);
        registration.command_line = std::move(command_line);
        // Registers on the key and value that publish_unread_count changes, so publishing a new
        // count is what starts the command line.
        registration.key_path = unread_count_key;
        registration.value_name = unread_count_value;
        NotificationRegistry(&m_device->database()).add(registration);
    }
    std::filesystem::path marker() const { return m_root / "started.txt"; }
};

TEST_F(SettingsTest, ModelConstructionWritesTheSystemSettings) {
    struct Case {
        std::optional<std::uint32_t> options;
        std::uint32_t expected;
    };
    // Options absent gives 0, 0x0F is reduced to 0x07, and 0x07 stays. Every construction also
    // sets SMSNoSentMsg and SMSDeliveryNotify to 1.
    for (auto c : {Case{std::nullopt, 0}, Case{0x0F, 0x07}, Case{0x07, 0x07}}) {
        if (c.options)
            reg_write_dword(sms_notification_class_key, u"Options", *c.options);
        else
            reg_delete_value(sms_notification_class_key, u"Options");
        ChatModel model(m_device->database());
        EXPECT_EQ(dword(sms_notification_class_key, u"Options"), c.expected);
        EXPECT_EQ(dword(inbox_settings_key, u"SMSNoSentMsg"), 1u);
        EXPECT_EQ(dword(inbox_settings_key, u"SMSDeliveryNotify"), 1u);
    }
}

TEST_F(SettingsTest, RegistrationOutlivesTheModelOnlyWithAlertsOn) {
    NotificationRegistry registry(&m_device->database());
    {
        // A model built with alerts on registers the app's message command line. Adding the same
        // registration again returns notification_already_registered instead of adding a second
        // entry.
        ChatModel model(m_device->database());
        EXPECT_TRUE(model.alerts());
        ASSERT_EQ(registry.list().size(), 1u);
        EXPECT_EQ(registry.list()[0].command_line, u"\"\\Program Files\\Parlex\\Parlex.exe\" message");
        EXPECT_TRUE(set_app_notification(message_notification_name, message_command_line()));
        EXPECT_EQ(registry.add(registry.list()[0]), notification_already_registered);
    }
    // With Alerts on, the registration outlives the model. With Alerts set to 0, the next model
    // removes it.
    EXPECT_EQ(registry.list().size(), 1u);
    reg_write_dword(program_key, u"Alerts", 0);
    {
        ChatModel model(m_device->database());
        EXPECT_FALSE(model.alerts());
    }
    EXPECT_TRUE(registry.list().empty());
}

TEST_F(SettingsTest, UnreadTotal) {
    // Each chat with a nonzero count gets that many unread messages. A zero entry still gets one
    // read message so the chat exists. Loading the chats writes the total, 2 + 1 + 4 = 7, to
    // Unread.
    const int unread[] = {0, 2, 0, 1, 4};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < std::max(unread[i], 1); ++j)
            receive(u"+7000000" + std::u16string(1, u'0' + i), u"m", at(1, i * 5 + j), u"", unread[i] ? 0 : 1);
    ChatModel model(m_device->database());
    model.load_chats(nullptr);
    EXPECT_EQ(dword(program_key, u"Unread"), 7u);
}

TEST_F(SettingsTest, DeliverStartsTheRegisteredCommandLineOnce) {
    auto script = recorder();
    register_on_unread_count(u"test.message", u"\"\\Program Files\\Parlex\\Parlex.exe\" message");

    DeviceNetwork network(*m_device);
    // The device's Parlex stands for the host program, here a recorder.
    NotificationBroker broker(*m_device, script.string());
    StartedProgramsWatch started;
    // The delivery raises the unread count, so the first publish starts the recorder once. A
    // second publish with the same count starts nothing. A delivery without a sender returns an
    // empty result.
    ASSERT_FALSE(network.deliver({u"", u"+15550001"}, u"hi", at(1)).empty());
    EXPECT_EQ(broker.publish_unread_count(), 1);
    EXPECT_EQ(broker.publish_unread_count(), 0);  // unchanged: nothing starts
    EXPECT_TRUE(network.deliver({}, u"no sender", at(1)).empty());

    // Waits for every started program to end, so the marker file holds all it wrote.
    ASSERT_TRUE(started.wait_until_all_ended());
    EXPECT_EQ(read_file(marker()), "message\n") << "started once";
}

TEST_F(SettingsTest, ARegistrationStartsNothingButThisDevicesParlex) {
    auto script = recorder();
    // A program of the device itself, even one beside Parlex.exe, may be anything.
    std::filesystem::copy_file(script, m_root / "Program Files" / "Parlex" / "other.exe");
    const std::u16string script_path = platform::widen_utf8(script.string());
    // Each line names another program, reaches Parlex.exe through a parent folder, is unquoted or
    // is empty. Every one of them must be refused.
    const std::u16string refused[] = {
        u"\"" + script_path + u"\" message",
        u"/bin/sh -c \"" + script_path + u"\"",
        u"\"\\Program Files\\Parlex\\other.exe\" message",
        u"\"\\Program Files\\Parlex\\..\\Parlex\\Parlex.exe\" message",
        u"\\Program Files\\Parlex\\Parlex.exe",  // unquoted: the program is "\Program"
        u"",
    };
    int serial = 0;
    for (const auto& line : refused)
        register_on_unread_count(u"refused." + platform::widen_utf8(std::to_string(serial++)), line);
    // Log set to 1 makes the broker write refusals to the log file read below.
    m_device->registry().set(u"HKEY_CURRENT_USER\\Software\\Korva", u"Log", platform::RegistryValue::of_dword(1));
    NotificationBroker broker(*m_device, script.string());
    // The result is the number of programs started, or an error. Zero here means every
    // registration was refused.
    auto started = broker.set_value(unread_count_key, unread_count_value, 1);
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(*started, 0) << "nothing started";
    std::string log = testing::read_log(m_root / "Temp" / "Parlex.exe.txt");
    for (int i = 0; i < serial; ++i)
        EXPECT_NE(log.find("NotificationBroker: registration refused." + std::to_string(i) + " not started"),
                  std::string::npos)
            << log;
}

TEST_F(SettingsTest, TransportSendsAndReports) {
    DeviceNetwork network(*m_device);
    SmsSession session(m_device->database());
    ASSERT_TRUE(session.create_and_submit({u"+15550001", u"+15550002"}, u"x"));
    reg_write_dword(inbox_settings_key, u"SMSDeliveryNotify", 1);
    // One message to two recipients is one transport. With SMSDeliveryNotify on, the Outbox
    // empties into Sent and two delivery reports reach the Inbox, the second naming +15550002.
    EXPECT_EQ(network.transport_once(), 1);
    EXPECT_EQ(session.get_length(FolderKind::Outbox), 0);
    EXPECT_EQ(session.get_length(FolderKind::Sent), 1);
    EXPECT_EQ(session.get_length(FolderKind::Inbox), 2);
    auto report = StoreWriter(db()).list(FolderKind::Inbox)[1];
    EXPECT_EQ(report.message.message_class, u"REPORT.IPM.SMStext.DR");
    EXPECT_NE(report.message.subject->find(u"+15550002"), std::u16string::npos);
}

}  // namespace
}  // namespace parlex::testing

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Surface.h"
#include "screens/ScreenContext.h"
#include "screens/ScreenServices.h"
#include "skin/file/Properties.h"
#include "skin/forms/FormStack.h"
#include "tests/support/TestDevice.h"

namespace parlex {
class ChatModel;
}

namespace parlex::testing {

// The services a screen's test hands it: every request kept in order, as
// a line of words ("minimise", "execute <file> <parameters>", or the link
// command itself).
class RecordingServices final : public ScreenServices {
public:
    std::u16string program_name() const override { return name; }
    bool in_front() const override { return front; }
    void minimise() override { asked.emplace_back(u"minimise"); }
    void quit() override { asked.emplace_back(u"quit"); }
    void mark_external() override { asked.emplace_back(u"mark_external"); }
    bool execute_file(std::u16string_view file, std::u16string_view parameters) override;
    bool run_link_command(std::u16string_view command) override;

    std::u16string name = u"Parlex";  // what program_name answers
    bool front = true;                // what in_front answers
    std::vector<std::u16string> asked;
};

// A screen's world without the program: a fresh headless device with the
// build's skins and languages, the main skin loaded in the language a
// start chooses, a form stack of its own on the device's screen (with no
// application window behind it, so no edit becomes active), the chat
// model on the device's store, and recording services.
class ScreenTestContext {
public:
    ScreenTestContext();
    ~ScreenTestContext();
    ScreenTestContext(const ScreenTestContext&) = delete;
    ScreenTestContext& operator=(const ScreenTestContext&) = delete;

    // An incoming unread message, as the phone network delivers it. The
    // model reads what was delivered before it was made.
    void deliver(const std::u16string& number, const std::u16string& text, std::uint64_t time_utc);
    // Loads a skin of the build in the language a start chooses.
    static void load_skin(Properties& skin, std::u16string_view path);
    // A contact with a mobile number.
    void add_contact(const std::u16string& first, const std::u16string& last, const std::u16string& mobile);
    // The model on the device's store, made and loaded on first use.
    ChatModel& model();
    // 100 ns ticks UTC of a time on 2024-05-01.
    static std::uint64_t at(int hour, int minute = 0);

    ScreenContext context() { return ScreenContext{model(), m_forms, m_services}; }
    platform::Platform& device() { return m_device.platform(); }
    Properties& skin() { return m_skin; }
    FormStack& forms() { return m_forms; }
    RecordingServices& services() { return m_services; }
    // Composes a frame of the stack: the forms are laid out, and lists
    // make the rows in view.
    void draw();

private:
    TestDevice m_device;
    Properties m_skin;
    FormStack m_forms;
    RecordingServices m_services;
    std::unique_ptr<ChatModel> m_model;
    platform::Surface m_screen;
};

}  // namespace parlex::testing

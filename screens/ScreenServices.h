#pragma once

#include <string>
#include <string_view>

namespace parlex {

// What the screens ask of the program around them, beside the chat model
// and the form stack: the window's place on the screen, and the programs,
// documents, links and numbers it hands over to. The program's controller
// hands the screens the real ones; a screen's test hands it its own.
class ScreenServices {
public:
    virtual ~ScreenServices() = default;

    // The program's name, as the About screen shows it.
    virtual std::u16string program_name() const = 0;
    // Whether the program's window is in front and active.
    virtual bool in_front() const = 0;
    // The window leaves the screen; the program goes on in the background.
    virtual void minimise() = 0;
    // Ends the message loop, and with it the program.
    virtual void quit() = 0;

    // Another program is about to take the screen: the program must not
    // take that for the user leaving it.
    virtual void mark_external() = 0;
    // Starts a device program or opens a document with parameters; true
    // when it was started.
    virtual bool execute_file(std::u16string_view file, std::u16string_view parameters) = 0;
    // Runs a "Visit " or "Call " command of a message's menu: the link
    // opens in the browser, the number is dialled. False, and nothing
    // done, for any other command.
    virtual bool run_link_command(std::u16string_view command) = 0;
};

}  // namespace parlex

/*
 * Implements the simulate verb: a loop that runs one transport pass every half second and, about
 * three seconds after each message is sent, delivers a canned answer from each recipient. Answers
 * wait in a first-in, first-out queue of due times. The unread count is published after each pass
 * that moved messages and after each answer. The verb refuses modem devices and runs until
 * interrupted.
 */
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include "messaging/settings/DeviceNetwork.h"
#include "messaging/settings/NotificationBroker.h"
#include "platform/Unicode.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"

namespace parlex::device_tool {

namespace {

// What the demo correspondent answers, in turn.
const char16_t* const answers[] = {
    u"Got it, thanks!",
    u"Sounds good. Call me at +1 415 555 0132 if anything changes.",
    u"Понял, спасибо! Скоро буду.",
    u"Ha, nice :) Details here: https://www.example.com/plan",
    u"OK",
};

// One queued answer: when it is due on the monotonic clock and which number sends it.
struct PendingAnswer {
    std::chrono::steady_clock::time_point due;
    std::u16string number;
};

int run_simulate(const std::vector<std::string>& args) {
    if (!args.empty())
        return fail("simulate: takes no arguments (see parlex-device simulate --help)");
    auto device = open_device();
    if (!device)
        return 1;
    if (auto refused = refuse_on_modem_device(*device, "simulate"))
        return fail(*refused);
    DeviceNetwork network(*device);
    NotificationBroker broker(*device);
    stop_on_interrupt();
    // Every entry is due three seconds after it was queued, and steady_clock never goes back. Due
    // times therefore only grow along the queue, so checking its front is enough.
    std::deque<PendingAnswer> pending;
    std::size_t next_answer = 0;
    std::printf("simulating the phone network; interrupt to stop\n");
    std::fflush(stdout);
    while (!stop_requested()) {
        std::vector<Party> recipients;
        // transport_once fills recipients with the recipients of the messages it sent; a negative
        // count means the store could not be changed.
        int moved = network.transport_once(&recipients);
        if (moved < 0)
            return fail("simulate: the store could not be changed: " + device->database().sqlite().last_error());
        if (moved > 0) {
            broker.publish_unread_count();
            std::printf("%d sent\n", moved);
        }
        for (auto& recipient : recipients)
            pending.push_back({std::chrono::steady_clock::now() + std::chrono::seconds(3), recipient.address});
        while (!pending.empty() && pending.front().due <= std::chrono::steady_clock::now()) {
            // The answers are used in turn and wrap around, so the sixth answer repeats the first.
            std::u16string text = answers[next_answer++ % std::size(answers)];
            // The answer arrives with an empty name and the recipient's number; an empty result
            // from deliver means the store refused it.
            if (network.deliver({u"", pending.front().number}, text, DeviceNetwork::now_file_time()).empty())
                return fail("simulate: the store refused an answer: " + device->database().sqlite().last_error());
            broker.publish_unread_count();
            std::printf("answer from %s\n", platform::utf16_to_utf8(pending.front().number).c_str());
            pending.pop_front();
        }
        std::fflush(stdout);
        // With the 500 ms sleep, an answer arrives between three and about three and a half
        // seconds after its message was sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return 0;
}

Verb simulate_verb({"simulate", "run the transport and a demo correspondent",
                    "usage: parlex-device simulate\n"
                    "Runs the transport (as transport --watch) and answers every sent message\n"
                    "from its recipient's number a few seconds later, for the demo. Runs until\n"
                    "interrupted.\n",
                    run_simulate});

}  // namespace
}  // namespace parlex::device_tool

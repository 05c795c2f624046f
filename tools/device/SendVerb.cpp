/*
 * Implements the send verb: it splits --to at commas into recipient numbers and uses SmsSession to
 * create the message in drafts and submit it to the outbox, as the composer does. It then prints
 * how many SMS parts and which encoding the text needs. The message only waits in the outbox; the
 * closing hint, chosen from the transport settings in the registry, names what will send it.
 */
#include <cstdio>

#include "messaging/store/SmsParts.h"
#include "messaging/store/SmsSession.h"
#include "platform/DeviceTransport.h"
#include "platform/Unicode.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/VerbOptions.h"

namespace parlex::device_tool {

namespace {

int run_send(const std::vector<std::string>& args) {
    auto options = VerbOptions::parse(args, {"--to", "--text"}, {});
    if (!options || !options->positional().empty())
        return fail("send: " + (options ? "unexpected words" : options.error()) +
                    " (see parlex-device send --help)");
    auto to = options->value("--to");
    auto text = options->value("--text");
    if (!to || !text)
        return fail("send: say --to NUMBER[,NUMBER...] and --text TEXT");
    std::vector<std::u16string> numbers;
    std::size_t start = 0;
    // Splits at each comma: "+1,+2" gives two numbers. The loop runs while start is at most the
    // size, so a trailing comma leaves an empty last piece; "+1,", ",+1" and "+1,,+2" all fail.
    while (start <= to->size()) {
        std::size_t comma = to->find(',', start);
        std::string number = to->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (number.empty())
            return fail("send: an empty number in \"" + *to + "\"");
        numbers.push_back(platform::widen_utf8(number));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    auto device = open_device();
    if (!device)
        return 1;
    std::u16string body = platform::widen_utf8(*text);
    // Parts and encoding are counted from the body only for the report printed after submission.
    SmsParts parts = count_sms_parts(body);
    SmsSession session(device->database());
    if (!session.create_and_submit(numbers, body))
        return fail("send: the message could not be created and submitted: " + device->database().sqlite().last_error());
    std::printf("%d %s, %s\n", parts.parts, parts.parts == 1 ? "part" : "parts",
                std::string(encoding_name(parts.encoding)).c_str());
    // A modem transport points the user at the modem bridge; any other kind points at a one-shot
    // transport run.
    bool modem = platform::read_transport_settings(device->registry()).kind == platform::TransportKind::Modem;
    std::printf("submitted to the outbox; %s sends it\n",
                modem ? "the modem bridge (parlex-device modem)" : "'parlex-device transport --once'");
    return 0;
}

Verb send_verb({"send", "submit a message as the program's composer does",
                "usage: parlex-device send --to NUMBER[,NUMBER...] --text TEXT\n"
                "Creates the message in drafts for the recipients and submits it to the outbox,\n"
                "exactly as the program's composer does, and prints the parts and the encoding it\n"
                "goes as (\"2 parts, 7-bit\", \"1 part, UCS-2\"). The transport sends it.\n",
                run_send});

}  // namespace
}  // namespace parlex::device_tool

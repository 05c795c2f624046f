/*
 * Implements list and delete. list reads the chosen folders, or all of them, under the database
 * lock and checks that no read failed. It then prints one tab-separated line per message:
 * identifier, folder, time, read state, other party and text, with the last two escaped. delete
 * turns the hex identifier back into an id and removes that one message.
 */
#include <array>
#include <cstdio>

#include "messaging/model/Chat.h"
#include "messaging/settings/DeviceNetwork.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "platform/Unicode.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"

namespace parlex::device_tool {

namespace {

// A name's position is taken as its FolderKind value when parsing and found through folder_index
// when printing, so this order must agree with both.
const char* const folder_names[] = {"inbox", "sent", "drafts", "outbox"};

bool is_report(const NewMessage& m) {
    return m.message_class == delivery_report_class || m.message_class == non_delivery_report_class;
}

int run_list(const std::vector<std::string>& args) {
    if (args.size() > 1)
        return fail("list: say at most one folder (see parlex-device list --help)");
    // With no argument every folder is listed, in all_folders order.
    std::vector<FolderKind> folders(all_folders.begin(), all_folders.end());
    if (args.size() == 1) {
        folders.clear();
        // A known name selects exactly one folder; an unknown one leaves the list empty, which is
        // the test below.
        for (int k = 0; k < folder_count; ++k)
            if (args[0] == folder_names[k])
                folders.push_back(static_cast<FolderKind>(k));
        if (folders.empty())
            return fail("list: unknown folder \"" + args[0] + "\"; say inbox, sent, drafts or outbox");
    }
    auto device = open_device();
    if (!device)
        return 1;
    platform::DatabaseLock lock(device->database());
    StoreWriter store(device->database().sqlite());
    // Everything is read before anything is printed: a store that fails a
    // read shows nothing rather than a part passed off as the whole.
    std::array<std::vector<StoredRow>, folder_count> rows;
    for (FolderKind kind : folders)
        rows[folder_index(kind)] = store.list(kind);
    if (auto failure = read_failure(*device))
        return fail("list: " + *failure);
    for (FolderKind kind : folders) {
        for (auto& row : rows[folder_index(kind)]) {
            const NewMessage& m = row.message;
            std::u16string party;
            // A sent message shows "to " and its recipients' addresses joined by commas with no
            // space, such as "to +14155550132,+14155550177".
            if (m.flags & message_flag::from_me) {
                for (auto& r : m.recipients)
                    party += (party.empty() ? u"to " : u",") + r.address;
            } else {
                std::u16string address = m.sender_address.value_or(u"");
                // A report comes from the network, not from a number: it
                // names the number it reports on in its text, as its chat
                // takes it.
                if (address.empty() && is_report(m))
                    address = extract_number(m.subject.value_or(u""));
                party = u"from " + address;
                // The name is added only when present and not empty, giving "from ADDRESS (NAME)".
                if (m.sender_name && !m.sender_name->empty())
                    party += u" (" + *m.sender_name + u")";
            }
            // The read column gains ",report" for delivery and non-delivery reports, as in
            // "unread,report". Party and text go through escaped, so a tab inside them cannot
            // shift the columns.
            std::printf("%s\t%s\t%s\t%s%s\t%s\t%s\n", StoreWriter::to_hex(row.id).c_str(),
                        folder_names[folder_index(kind)], DeviceNetwork::format_iso8601(m.modified_utc).c_str(),
                        (m.flags & message_flag::read) ? "read" : "unread",
                        is_report(m) ? ",report" : "", escaped(party).c_str(),
                        escaped(m.subject.value_or(u"")).c_str());
        }
    }
    return 0;
}

int run_delete(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return fail("delete: say the message's identifier (see parlex-device delete --help)");
    auto id = StoreWriter::from_hex(args[0]);
    if (!id)
        return fail("delete: \"" + args[0] + "\" is not an identifier (hexadecimal digits, as list prints them)");
    auto device = open_device();
    if (!device)
        return 1;
    {
        platform::DatabaseLock lock(device->database());
        // remove returning false is reported as no such message. The lock is released at the
        // closing brace before 0 is returned.
        if (!StoreWriter(device->database().sqlite()).remove(*id))
            return fail("delete: no message " + args[0]);
    }
    return 0;
}

Verb list_verb({"list", "list the stored messages",
                "usage: parlex-device list [inbox|sent|drafts|outbox]\n"
                "Prints one message a line, in table order: identifier, folder, time (UTC),\n"
                "read state, the other side and the text, tab-separated; tabs, line ends,\n"
                "backslashes and other control characters show as \\t \\n \\r \\\\ and \\xNN.\n",
                run_list});
Verb delete_verb({"delete", "delete a stored message",
                  "usage: parlex-device delete ID\n"
                  "Deletes the message with the identifier that list prints.\n",
                  run_delete});

}  // namespace
}  // namespace parlex::device_tool

/*
 * The contacts verb, with the actions list, add, edit, remove and import. The action, its options
 * and its word count are checked first. Import also reads and parses the vCard file before the
 * device is opened, so a bad command or a defective file fails without touching the store. The
 * verb then opens a ContactStore on the device database and runs the one action. add and edit
 * share apply, which sets names and fields from the options.
 */
#include <cstdio>

#include "messaging/contacts/ContactStore.h"
#include "messaging/contacts/VCardReader.h"
#include "platform/HostFile.h"
#include "platform/Unicode.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/VerbOptions.h"

namespace parlex::device_tool {

namespace {

const char* const usage =
    "usage: parlex-device contacts list\n"
    "       parlex-device contacts add [--first F] [--last L] [--company C] [FIELDS...]\n"
    "       parlex-device contacts edit ID [--first F] [--last L] [--company C] [FIELDS...]\n"
    "       parlex-device contacts remove ID\n"
    "       parlex-device contacts import FILE.vcf\n"
    "FIELDS are --mobile, --business, --home, --email and --web with a value, or\n"
    "--field KIND=VALUE for any field kind (Mobile, BusinessTel, Business2Tel, HomeTel,\n"
    "Home2Tel, CarTel, RadioTel, CompanyMainTel, AssistantTel, Email1, Email2, Email3,\n"
    "WebPage, MiddleName, Suffix, NickName, Department, JobTitle, AssistantName).\n"
    "An empty value removes the field when editing. import reads vCard 2.1, 3.0 and\n"
    "4.0; a file with a defect imports nothing. Every change reaches a running\n"
    "program within a second.\n";

// Options that take a value; only add and edit accept them, and every other action gets an empty
// set.
const std::set<std::string> valued = {"--first", "--last", "--company", "--mobile", "--business",
                                      "--home",  "--email", "--web",    "--field"};

// An empty value removes every field of that kind; any other value is widened from UTF-8 and set.
void set_or_clear(ContactRecord& contact, std::int32_t kind, const std::string& value) {
    if (value.empty())
        std::erase_if(contact.fields, [&](auto& f) { return f.kind == kind; });
    else
        contact.set_field(kind, platform::widen_utf8(value));
}

// Applies the options to the contact; fails for a bad --field.
platform::Expected<void> apply(const VerbOptions& options, ContactRecord& contact) {
    if (auto v = options.value("--first"))
        contact.first_name = platform::widen_utf8(*v);
    if (auto v = options.value("--last"))
        contact.last_name = platform::widen_utf8(*v);
    if (auto v = options.value("--company"))
        contact.company = platform::widen_utf8(*v);
    // Each shortcut option stands for one fixed field kind, going through the same set-or-clear as
    // --field.
    const std::pair<const char*, std::int32_t> shortcuts[] = {{"--mobile", contact_kind::mobile},
                                                              {"--business", contact_kind::business_tel},
                                                              {"--home", contact_kind::home_tel},
                                                              {"--email", contact_kind::email1},
                                                              {"--web", contact_kind::web_page}};
    for (auto& [option, kind] : shortcuts)
        if (auto v = options.value(option))
            set_or_clear(contact, kind, *v);
    if (auto v = options.value("--field")) {
        std::size_t equals = v->find('=');
        // A --field without '=' gets kind -1; "Mobile=123" looks up Mobile and sets "123", and
        // "Mobile=" clears it.
        std::int32_t kind = equals == std::string::npos ? -1 : contact_kind_from_name(v->substr(0, equals));
        // A kind that is not known, or that lies outside 0..read_count-1, is refused with the
        // whole KIND=VALUE text.
        if (kind < 0 || kind >= contact_kind::read_count)
            return platform::Failure{"\"" + *v + "\" is not KIND=VALUE with a known field kind"};
        set_or_clear(contact, kind, v->substr(equals + 1));
    }
    return {};
}

void print(const ContactRecord& c) {
    // The contact's number and display name, then one KIND=VALUE column per field, separated by
    // tabs.
    std::printf("%d\t%s", c.contact, platform::utf16_to_utf8(c.display_name()).c_str());
    for (auto& f : c.fields)
        std::printf("\t%s=%s", contact_kind_name(f.kind), platform::utf16_to_utf8(f.value).c_str());
    std::printf("\n");
}

int run_contacts(const std::vector<std::string>& args) {
    if (args.empty())
        return fail("contacts: say list, add, edit, remove or import (see parlex-device contacts --help)");
    const std::string action = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    auto options = VerbOptions::parse(rest, action == "add" || action == "edit" ? valued : std::set<std::string>{}, {});
    if (!options)
        return fail("contacts " + action + ": " + options.error());
    const auto& words = options->positional();
    // list and add take no word; edit and remove take an ID, and import a file.
    std::size_t wanted = action == "list" || action == "add" ? 0 : 1;
    // The action is checked after parsing, so a bad option is reported before an unknown action.
    if (action != "list" && action != "add" && action != "edit" && action != "remove" && action != "import")
        return fail("contacts: unknown action \"" + action + "\"");
    if (words.size() != wanted)
        return fail("contacts " + action + ": wrong number of arguments (see parlex-device contacts --help)");
    std::int32_t id = 0;
    if (action == "edit" || action == "remove") {
        // Identifiers run from 1 to the largest int32_t, so the cast below keeps the value.
        auto number = parse_number(words[0], 1, 0x7FFFFFFF);
        if (!number)
            return fail("contacts " + action + ": \"" + words[0] + "\" is not a contact identifier");
        id = static_cast<std::int32_t>(*number);
    }

    // Declared here so the parsed contacts are still held when the import is written at the end.
    VCardReader reader;
    if (action == "import") {
        auto bytes = platform::HostFile::read_all(words[0]);
        if (!bytes)
            return fail("contacts import: " + bytes.error() + "; nothing imported");
        if (!reader.read(*bytes))
            return fail("contacts import: " + words[0] + ": " + reader.error() + "; nothing imported");
    }
    // The device is opened only once the arguments, and for import the file, have passed their
    // checks.
    auto device = open_device();
    if (!device)
        return 1;
    ContactStore store(nullptr, &device->database(), nullptr);
    if (action == "list") {
        for (auto& c : store.read_all())
            print(c);
        return 0;
    }
    if (action == "add") {
        ContactRecord contact;
        if (auto applied = apply(*options, contact); !applied)
            return fail("contacts add: " + applied.error());
        // A result of 0 means the contact was not written, and the database's last error is
        // reported.
        std::int32_t added = store.add(contact);
        if (added == 0)
            return fail("contacts add: cannot write the contact: " + device->database().sqlite().last_error());
        std::printf("%d\n", added);
        return 0;
    }
    if (action == "edit") {
        ContactRecord contact;
        if (!store.read(id, contact))
            return fail("contacts edit: no contact " + words[0]);
        if (auto applied = apply(*options, contact); !applied)
            return fail("contacts edit: " + applied.error());
        if (!store.update(contact))
            return fail("contacts edit: cannot write the contact: " + device->database().sqlite().last_error());
        return 0;
    }
    if (action == "remove") {
        if (!store.remove(id))
            return fail("contacts remove: no contact " + words[0]);
        return 0;
    }
    // Only import reaches this point; fewer identifiers than parsed contacts counts as a failed
    // write.
    auto ids = store.add_all(reader.contacts());
    if (ids.size() != reader.contacts().size())
        return fail("contacts import: cannot write the contacts: " + device->database().sqlite().last_error());
    std::printf("%zu contacts imported\n", ids.size());
    return 0;
}

Verb contacts_verb({"contacts", "list, add, edit, remove and import contacts", usage, run_contacts});

}  // namespace
}  // namespace parlex::device_tool

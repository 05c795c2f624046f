/*
 * Tests how contacts name things in the messaging model. A contact's display name comes from its
 * first, last and company fields, and the chat model adds number entries for each contact. The
 * tests also check how the contact store keeps fields and finds contacts by phone, and how chats
 * take names from contacts and follow later edits. A second database connection with its own
 * ContactStore acts as another process, and its changes reach a subscribed window only after poll
 * runs and the queued messages are dispatched.
 */
#include "tests/messaging/MessagingFixture.h"

#include <functional>

#include "messaging/model/ChatModel.h"
#include "messaging/model/ContactNames.h"

namespace parlex::testing {
namespace {

// Records each refresh event as a (kind, index) pair, so a test can check exactly which refreshes
// a model sent.
struct Recorder : ChatListener {
    std::vector<std::pair<int, int>> events;
    void on_document_refresh(const ChatEvent* event) override { events.emplace_back(event->kind, event->index); }
};

// Each (kind, value) pair goes through set_field in list order; an empty list gives a contact with
// no fields.
ContactRecord person(std::u16string first, std::u16string last, std::u16string company,
                     std::vector<std::pair<std::int32_t, std::u16string>> fields) {
    ContactRecord c;
    c.first_name = std::move(first);
    c.last_name = std::move(last);
    c.company = std::move(company);
    for (auto& [kind, value] : fields)
        c.set_field(kind, value);
    return c;
}

class ContactsTest : public MessagingFixture {};

TEST_F(ContactsTest, DisplayNamesAndNumberEntries) {
    struct Case {
        ContactRecord contact;
        std::u16string name;
        std::size_t entries;
    };
    // A contact with no name adds no entries, and add_contact_numbers returns false for it. Acme's
    // kinds 1 and 3 give two entries. Bob's two numbers are the same number in international and
    // national form, so they give one entry.
    const Case cases[] = {
        {person(u"Ann", u"", u"", {{0, u"+1 555 0001"}}), u"Ann", 1},
        {person(u"Ann", u"Lee", u"Acme", {{0, u"5550002"}}), u"Ann Lee", 1},
        {person(u"", u"", u"Acme", {{1, u"5550003"}, {3, u"5550004"}}), u"Acme", 2},
        {person(u"", u"", u"", {{0, u"5550005"}}), u"", 0},
        {person(u"Bob", u"", u"", {{0, u"+7 916 555 00 06"}, {3, u"8 916 555-00-06"}}), u"Bob", 1},
    };
    ChatModel model(m_device->database());
    for (auto& c : cases) {
        EXPECT_EQ(c.contact.display_name(), c.name);
        // The model keeps entries from earlier cases, so each case counts only the growth of the
        // list.
        std::size_t before = model.number_list().size();
        EXPECT_EQ(model.add_contact_numbers(c.contact), !c.name.empty());
        EXPECT_EQ(model.number_list().size() - before, c.entries) << platform::utf16_to_utf8(c.name);
    }
    // Bob's entry is expected last, with the label home.
    EXPECT_EQ(model.number_list().back().label, u"home");
}

TEST_F(ContactsTest, StoreKeepsFieldsAndOrder) {
    ContactStore store(nullptr, &m_device->database());
    // The fields go in as kinds 12, 0 and 9. They are expected back with the kind-0 number first,
    // then categories 1 and 2, both from read_all and from read.
    auto ann = person(u"Ann", u"Lee", u"", {{12, u"http://x"}, {0, u"+1"}, {9, u"a@b"}});
    std::int32_t id = store.add(ann);
    ASSERT_GT(id, 0);
    store.add(person(u"Bob", u"", u"", {}));
    auto all = store.read_all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first_name, u"Ann");
    ASSERT_EQ(all[0].fields.size(), 3u);
    EXPECT_EQ(all[0].fields[0].kind, 0);
    EXPECT_EQ(all[0].fields[1].category, 1);
    EXPECT_EQ(all[0].fields[2].category, 2);
    ContactRecord one;
    ASSERT_TRUE(store.read(id, one));
    EXPECT_EQ(one.fields, all[0].fields);
    // 999 was never issued by add, so read reports failure.
    EXPECT_FALSE(store.read(999, one));

    ContactRecord found;
    store.add(person(u"Cat", u"", u"", {{3, u"8 (916) 123-45-67"}}));
    // The stored national form "8 (916) 123-45-67" matches the international +79161234567. A
    // number differing only in the last digit matches nothing.
    EXPECT_TRUE(store.find_contact_by_phone(u"+79161234567", found));
    EXPECT_EQ(found.first_name, u"Cat");
    EXPECT_FALSE(store.find_contact_by_phone(u"+79161234568", found));
}

TEST_F(ContactsTest, MatchingNamesChatsAndFollowsChanges) {
    receive(u"+7 495 765-43-21", u"hi", at(1), u"+74957654321");
    ChatModel model(m_device->database());
    ContactStore& store = model.contact_store();
    // Dan's national business number and Eve's seven-digit mobile number both match the chat's
    // +74957654321.
    std::int32_t first = store.add(person(u"Dan", u"", u"", {{1, u"84957654321"}}));
    store.add(person(u"Eve", u"", u"", {{0, u"7654321"}}));
    model.load_chats(nullptr);
    Recorder recorder;
    model.add_listener(&recorder);
    // Two contacts with the same number: the later one names the chat.
    EXPECT_EQ(model.chat(0).name, u"Eve");
    EXPECT_EQ(model.chat(0).label, u"mobile");
    // Nothing changed since load_chats, so matching again sends no refresh.
    model.match_chats();
    EXPECT_TRUE(recorder.events.empty());

    // Removing Eve, the contact that named the chat, leaves the chat's name as it was.
    model.contact_removed(store, model.chat(0).contact);
    EXPECT_EQ(model.chat(0).name, u"Eve");  // the chat keeps its name
    auto dan = person(u"Daniel", u"", u"", {{1, u"84957654321"}});
    dan.contact = first;
    ASSERT_TRUE(store.update(dan));
    // After the update, Dan is expected to name the chat as Daniel with his business label, with
    // exactly one refresh of kind 2 for chat 0.
    model.contact_changed(store, first);
    EXPECT_EQ(model.chat(0).name, u"Daniel");
    EXPECT_EQ(model.chat(0).label, u"business");
    EXPECT_EQ(recorder.events, (std::vector<std::pair<int, int>>{{2, 0}}));
}

TEST_F(ContactsTest, NamesForNumbersMatchAsChatsDo) {
    // Each number gets the name the chat model would give its chat.
    const std::vector<ContactRecord> contacts = {
        person(u"Dan", u"", u"", {{1, u"84957654321"}}),
        person(u"Eve", u"", u"", {{0, u"7654321"}, {3, u"+1 (650) 555-0110"}}),
        person(u"", u"", u"", {{0, u"+1 555 0100"}}),
        person(u"Zoe", u"", u"", {{2, u"+1 555 0199"}}),
    };
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"+7 495 765-43-21", u"Eve"},  // shared by Dan and Eve: the later one
        {u"6505550110", u"Eve"},        // a home number, written another way
        {u"+15550100", u""},            // the contact without a name adds nothing
        {u"+15550199", u""},            // a second business number is not in the list
        {u"MyBank", u""},
    };
    // Names come from ContactNames and from the model's number list for the same contacts, and
    // each case expects both to agree.
    ContactNames names(contacts);
    ChatModel model(m_device->database());
    for (auto& contact : contacts)
        model.add_contact_numbers(contact);
    for (auto& [number, name] : cases) {
        EXPECT_EQ(names.name_of(number), name) << platform::utf16_to_utf8(number);
        std::u16string key = chat_key(number);
        auto entry = std::find_if(model.number_list().begin(), model.number_list().end(),
                                  [&](auto& e) { return !key.empty() && e.key == key; });
        // A number with no entry counts as having the empty name.
        EXPECT_EQ(entry == model.number_list().end() ? u"" : entry->name, name);
    }
}

TEST_F(ContactsTest, MarkedKeyAndEntryOrder) {
    ChatModel model(m_device->database());
    model.add_contact_numbers(person(u"bob", u"", u"", {{0, u"5550001"}}));
    model.add_contact_numbers(person(u"Ann", u"", u"", {{0, u"5550002"}, {3, u"5550003"}}));
    model.add_contact_numbers(person(u"Zed", u"", u"", {{0, u"5550004"}}));
    // The marked number's entry moves to the front. The rest sort by name without case, and
    // entries with the same name sort by label.
    model.set_marked_key(u"5550004");
    ASSERT_EQ(model.marked_numbers(), (std::vector<std::u16string>{u"5550004"}));
    EXPECT_EQ(model.number_list().front().name, u"Zed");
    EXPECT_EQ(model.number_list()[1].name, u"Ann");
    EXPECT_EQ(model.number_list()[1].label, u"home");  // same name: by label
    EXPECT_EQ(model.number_list()[3].name, u"bob");     // names compare without case
    // With the mark cleared, Zed returns to its name order at the end.
    model.set_marked_key(u"");
    EXPECT_TRUE(model.marked_entries().empty());
    EXPECT_EQ(model.number_list().back().name, u"Zed");
    // Entries match by key, so the new display form still finds bob's entry at index 2 (Ann, Ann,
    // bob, Zed). An unknown key is added and returns 4, after the four existing entries.
    EXPECT_EQ(model.find_or_add_entry(PhoneEntry{u"X", u"+1 5550001", u"", u"5550001", -1, false}), 2);
    EXPECT_EQ(model.find_or_add_entry(PhoneEntry{u"X", u"999", u"", u"999", -1, false}), 4);
}

// A window of its own for the change messages, handled by the given procedure.
platform::WindowHandle change_window(platform::WindowSystem& windows, const char16_t* class_name,
                                     std::function<void(std::uint32_t, std::uintptr_t)> handle) {
    // Only messages from 0x8100 to 0x8107 reach the handler, with their first parameter; every
    // message returns 0.
    EXPECT_TRUE(windows.register_class({class_name, 0,
                                        [handle](platform::WindowHandle, std::uint32_t m, std::uintptr_t w, std::intptr_t) {
                                            if (m >= 0x8100 && m <= 0x8107)
                                                handle(m, w);
                                            return std::intptr_t{0};
                                        }}));
    return windows.create_window(class_name, u"", 0, {}, platform::no_window);
}

// Drains the queue so posted messages are handled before the next assertion.
void dispatch_queued(platform::WindowSystem& windows) {
    platform::Message message;
    while (windows.peek_message(message))
        windows.dispatch_message(message);
}

TEST_F(ContactsTest, ChangesByAnotherProcessReachTheSubscribedWindowAtThePoll) {
    auto& windows = m_device->windows();
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> seen;
    auto window = change_window(windows, u"ContactsTestWindow",
                                [&](std::uint32_t m, std::uintptr_t w) { seen.emplace_back(m, w); });
    ContactStore store(nullptr, &m_device->database(), &windows);
    // Before subscribe, poll reports no changes.
    EXPECT_EQ(store.poll(), 0);  // nothing before the subscription
    // Another connection stands for the device tool.
    platform::DeviceDatabase other;
    ASSERT_TRUE(other.open(m_device->device().database_path().string()));
    ContactStore writer(nullptr, &other, nullptr);
    // Changes made before the subscription are never reported.
    writer.add(person(u"Old", u"", u"", {{0, u"2"}}));  // before the subscription: never reported
    ASSERT_TRUE(store.subscribe(window));

    std::int32_t id = writer.add(person(u"Ann", u"", u"", {{0, u"1"}}));
    auto changed = person(u"Anna", u"", u"", {});
    changed.contact = id;
    ASSERT_TRUE(writer.update(changed));
    ASSERT_TRUE(writer.remove(id));
    // The writer's changes post nothing by themselves, so dispatching now delivers nothing.
    dispatch_queued(windows);
    EXPECT_TRUE(seen.empty());  // nothing moves between polls

    // One poll reports all three changes to the same id. They arrive as messages in the order add,
    // update, remove, each with the id as parameter.
    EXPECT_EQ(store.poll(), 3);
    dispatch_queued(windows);
    auto oid = static_cast<std::uintptr_t>(id);
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uintptr_t>>{
                        {0x8100, oid}, {0x8102, oid}, {0x8101, oid}}));
    // A second poll finds nothing, so each change is reported once.
    EXPECT_EQ(store.poll(), 0);  // each change once
}

// The chat model's once-a-second update carries the contact poll: a contact
// another process adds names its chat once the posted message is handled.
TEST_F(ContactsTest, UpdatePollNamesAChatAfterAContactIsAddedElsewhere) {
    receive(u"+7 495 765-43-21", u"hi", at(1), u"+74957654321");
    auto& windows = m_device->windows();
    ChatModel model(m_device->database());
    auto window = change_window(windows, u"ContactsModelWindow", [&](std::uint32_t m, std::uintptr_t w) {
        model.contact_store().handle_window_message(m, w);
    });
    // Passing the window lets the model's contact store subscribe, and its messages go back to
    // handle_window_message.
    model.load_chats(nullptr, window);
    ASSERT_EQ(model.chat_count(), 1);
    EXPECT_EQ(model.chat(0).name, u"+74957654321");

    platform::DeviceDatabase other;
    ASSERT_TRUE(other.open(m_device->device().database_path().string()));
    // The temporary store on the other connection adds Dan with a national form of the chat's
    // number.
    ContactStore(nullptr, &other, nullptr).add(person(u"Dan", u"", u"", {{1, u"84957654321"}}));
    dispatch_queued(windows);
    // No poll has run yet, so the chat still shows its number.
    EXPECT_EQ(model.chat(0).name, u"+74957654321");

    // update_chats returns false because no message arrived, but its contact poll posts the
    // change. Dispatching that change renames the chat.
    EXPECT_FALSE(model.update_chats(true, nullptr));  // no new message, but the contact poll ran
    dispatch_queued(windows);
    EXPECT_EQ(model.chat(0).name, u"Dan");
    EXPECT_EQ(model.chat(0).label, u"business");
}

}  // namespace
}  // namespace parlex::testing

// The chat model's number list: one entry per phone number of a contact and
// per chat whose number belongs to no contact, and the contact change
// handling that keeps it and the chat names current.

#include <algorithm>
#include <unordered_map>

#include "messaging/model/ChatModel.h"
#include "messaging/model/ContactNames.h"
#include "platform/Unicode.h"
#include "runtime/Log.h"

namespace parlex {

// All stored contacts go in before a single match_chats pass, so chats are matched once rather
// than once per contact.
void ChatModel::load_contacts() {
    for (auto& contact : m_contact_store->read_all())
        add_contact_numbers(contact);
    match_chats();
}

// An entry whose key is already listed is overwritten in place, so a number shared with an earlier
// contact keeps its position but takes this contact's name, label and id. False means nothing was
// added, and callers then skip rematching.
bool ChatModel::add_contact_numbers(const ContactRecord& contact) {
    if (contact.display_name().empty())
        return false;
    for (auto& entry : ContactNames::entries_of(contact)) {
        auto it = std::find_if(m_numbers.begin(), m_numbers.end(), [&](auto& e) { return e.key == entry.key; });
        if (it != m_numbers.end())
            *it = std::move(entry);
        else
            m_numbers.push_back(std::move(entry));
    }
    return true;
}

// The chat's own non-empty name wins, then the first named list entry with the key; otherwise the
// number comes back as given, also when it has no key.
std::u16string ChatModel::shown_name(std::u16string_view number) const {
    std::u16string key = chat_key(number);
    if (key.empty())
        return std::u16string(number);
    if (std::optional<int> position = find_chat(key); position && !chat(*position).name.empty())
        return chat(*position).name;
    auto entry = std::find_if(m_numbers.begin(), m_numbers.end(),
                              [&](const PhoneEntry& e) { return e.key == key && !e.name.empty(); });
    return entry != m_numbers.end() ? entry->name : std::u16string(number);
}

void ChatModel::match_chats() {
    // The first entry of each key, as a walk from the front finds it: a
    // start matches a thousand chats against a thousand entries.
    std::unordered_map<std::u16string, std::size_t> first_of_key;
    first_of_key.reserve(m_numbers.size() + m_chats.size());
    for (std::size_t n = 0; n < m_numbers.size(); ++n)
        first_of_key.emplace(m_numbers[n].key, n);
    for (std::size_t i = 0; i < m_chats.size(); ++i) {
        Chat& chat = *m_chats[i];
        auto found = first_of_key.find(chat.key);
        if (found == first_of_key.end()) {
            // Its index is recorded, so a later chat with the same key matches this entry rather
            // than adding another.
            first_of_key.emplace(chat.key, m_numbers.size());
            m_numbers.push_back(PhoneEntry{chat.name, chat.number, {}, chat.key, chat.contact, false});
            continue;
        }
        auto it = m_numbers.begin() + static_cast<std::ptrdiff_t>(found->second);
        // The contact id is copied even when name and label already agree, and that alone sends no
        // event.
        chat.contact = it->contact;
        if (chat.name == it->name && chat.label == it->label)
            continue;
        chat.name = it->name;
        chat.label = it->label;
        notify(chat_event::renamed, static_cast<std::int32_t>(i), &chat);
    }
}

void ChatModel::remove_contact_numbers(std::int32_t contact) {
    // Walking backward keeps erasures from shifting entries still to be visited. Entries that
    // match_chats made for a chat carry that chat's contact id, so they go as well.
    for (auto i = static_cast<std::ptrdiff_t>(m_numbers.size()) - 1; i >= 0; --i)
        if (m_numbers[static_cast<std::size_t>(i)].contact == contact)
            m_numbers.erase(m_numbers.begin() + i);
}

// Ordering for stable_sort: marked entries first, then name, label and number. "Ann" and "ann" tie
// on name and fall through to label.
bool ChatModel::entry_before(const PhoneEntry& a, const PhoneEntry& b) {
    if (a.marked != b.marked)
        return a.marked;
    // Names compare without regard to letter case, through the locale's
    // lower-case mapping.
    std::u16string name_a = platform::to_lower(a.name);
    std::u16string name_b = platform::to_lower(b.name);
    if (name_a != name_b)
        return name_a < name_b;
    // Entries equal on all three keys keep their order, because the sort is stable.
    if (a.label == b.label)
        return a.number < b.number;
    return a.label < b.label;
}

void ChatModel::sort_marked_first() { std::stable_sort(m_numbers.begin(), m_numbers.end(), entry_before); }

// An empty key unmarks every entry; the resort then brings marked entries to the front.
void ChatModel::set_marked_key(std::u16string key) {
    m_marked_key = std::move(key);
    for (auto& entry : m_numbers)
        entry.marked = !m_marked_key.empty() && entry.key == m_marked_key;
    sort_marked_first();
}

std::vector<PhoneEntry> ChatModel::marked_entries() const {
    std::vector<PhoneEntry> marked;
    for (auto& entry : m_numbers)
        if (entry.marked)
            marked.push_back(entry);
    return marked;
}

std::vector<std::u16string> ChatModel::marked_numbers() const {
    std::vector<std::u16string> numbers;
    for (auto& entry : m_numbers)
        if (entry.marked)
            numbers.push_back(entry.number);
    return numbers;
}

int ChatModel::find_or_add_entry(const PhoneEntry& entry) {
    // Only the first entry with the key counts. A new entry is appended at the end, unsorted, and
    // keeps its own marked flag.
    auto it = std::find_if(m_numbers.begin(), m_numbers.end(), [&](auto& e) { return e.key == entry.key; });
    if (it != m_numbers.end())
        return static_cast<int>(it - m_numbers.begin());
    m_numbers.push_back(entry);
    return static_cast<int>(m_numbers.size()) - 1;
}

// Out-of-range positions are ignored, and nothing is resorted here.
void ChatModel::set_entry_marked(int position, bool marked) {
    if (position >= 0 && position < static_cast<int>(m_numbers.size()))
        m_numbers[static_cast<std::size_t>(position)].marked = marked;
}

void ChatModel::contact_added(ContactStore& store, const ContactRecord& contact) {
    // Events from any store other than the one this model reads are ignored.
    if (&store != m_contact_store.get())
        return;
    log_stream() << "on_contact_added for id:" << contact.contact << "\n";
    if (add_contact_numbers(contact))
        match_chats();
}

void ChatModel::progress(ContactStore&, int, int) {}

void ChatModel::contact_changed(ContactStore& store, std::int32_t contact) {
    if (&store != m_contact_store.get())
        return;
    // Removing first means numbers the contact no longer has leave the list before its current
    // ones are added back.
    remove_contact_numbers(contact);
    ContactRecord record;
    store.read(contact, record);
    log_stream() << "on_contact_changed for id:" << contact << "\n";
    if (add_contact_numbers(record))
        match_chats();
}

void ChatModel::contact_removed(ContactStore& store, std::int32_t contact) {
    if (&store != m_contact_store.get())
        return;
    log_stream() << "on_contact_removed for id:" << contact << "\n";
    // Chats whose entries just went are not dropped: match_chats re-adds each one as its own entry
    // under the name it still carries.
    remove_contact_numbers(contact);
    match_chats();
}

}  // namespace parlex

/*
 * Maps the numbered contact field kinds to their names, property identifiers and categories, and
 * gives a contact record its display name and its kind-ordered field lookup and update. Kind
 * numbers index the table of names and properties directly.
 */
#include "messaging/contacts/ContactRecord.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace parlex {

namespace {
struct KindInfo {
    const char* name;
    std::uint32_t property;
};
// The position of each entry is its kind number, so entry 0 is kind 0 (mobile) and entry 12 is
// kind 12 (web page). Kinds 19 to 21 carry a property of 0.
constexpr std::array<KindInfo, 22> kinds = {{
    {"Mobile", 0x0096001F},       {"BusinessTel", 0x0097001F},  {"Business2Tel", 0x0098001F},
    {"HomeTel", 0x0099001F},      {"Home2Tel", 0x009A001F},     {"CarTel", 0x009E001F},
    {"RadioTel", 0x009F001F},     {"CompanyMainTel", 0x00A0001F}, {"AssistantTel", 0x00A1001F},
    {"Email1", 0x0090001F},       {"Email2", 0x0091001F},       {"Email3", 0x0092001F},
    {"WebPage", 0x00A7001F},      {"MiddleName", 0x0083001F},   {"Suffix", 0x0085001F},
    {"NickName", 0x0086001F},     {"Department", 0x008B001F},   {"JobTitle", 0x008C001F},
    {"AssistantName", 0x008E001F}, {"BusinessFax", 0},          {"HomeFax", 0},
    {"PagerNumber", 0},
}};
}  // namespace

// An out-of-range kind, such as none (22) or -1, gives 0, as kinds 19 to 21 do.
std::uint32_t contact_property(std::int32_t kind) {
    return kind >= 0 && kind < static_cast<std::int32_t>(kinds.size()) ? kinds[static_cast<std::size_t>(kind)].property
                                                                         : 0;
}

// Any kind outside 0 to 21, such as none (22), gives "None".
const char* contact_kind_name(std::int32_t kind) {
    return kind >= 0 && kind < static_cast<std::int32_t>(kinds.size()) ? kinds[static_cast<std::size_t>(kind)].name
                                                                         : "None";
}

// A linear search of the table. For example "mobile" or "MOBILE" gives 0, and an unknown name
// gives -1.
std::int32_t contact_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        std::string_view known = kinds[i].name;
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                // OR-ing each byte with 0x20 lowers ASCII capitals, so letters match regardless of
                // case.
                return (a | 0x20) == (b | 0x20);
            }))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Kinds 0 to 8 give 0, 9 to 11 give 1 and 12 gives 2. Everything else, including negative kinds
// and none, gives 4. For example email2 (10) gives 1 and middle_name (13) gives 4.
std::int32_t ContactField::category_of(std::int32_t kind) {
    if (kind >= 0 && kind <= 8)
        return 0;
    if (kind >= 9 && kind <= 11)
        return 1;
    if (kind == 12)
        return 2;
    return 4;
}

// With first "Ann" and no last name the result is "Ann", with no space added. The company is used
// only when both names are empty.
std::u16string ContactRecord::display_name() const {
    std::u16string name = first_name;
    if (!first_name.empty() && !last_name.empty())
        name += u' ';
    name += last_name;
    return name.empty() ? company : name;
}

// A linear search that returns the first field of that kind.
const ContactField* ContactRecord::field(std::int32_t kind) const {
    for (auto& f : fields)
        if (f.kind == kind)
            return &f;
    return nullptr;
}

void ContactRecord::set_field(std::int32_t kind, std::u16string value) {
    // Finds the first field whose kind is at least the new one, which keeps the fields in kind
    // order. For example, with kinds {0, 9}, setting kind 3 inserts it between them, while setting
    // kind 9 replaces that field's value.
    auto it = std::find_if(fields.begin(), fields.end(), [&](auto& f) { return f.kind >= kind; });
    if (it != fields.end() && it->kind == kind)
        it->value = std::move(value);
    else
        fields.insert(it, ContactField::of(kind, std::move(value)));
}

}  // namespace parlex

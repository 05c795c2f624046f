#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parlex {

// Field kinds of a contact, numbered as the contacts store numbers them.
namespace contact_kind {
inline constexpr std::int32_t mobile = 0;
inline constexpr std::int32_t business_tel = 1;
inline constexpr std::int32_t business2_tel = 2;
inline constexpr std::int32_t home_tel = 3;
inline constexpr std::int32_t home2_tel = 4;
inline constexpr std::int32_t car_tel = 5;
inline constexpr std::int32_t radio_tel = 6;
inline constexpr std::int32_t company_main_tel = 7;
inline constexpr std::int32_t assistant_tel = 8;
inline constexpr std::int32_t email1 = 9;
inline constexpr std::int32_t email2 = 10;
inline constexpr std::int32_t email3 = 11;
inline constexpr std::int32_t web_page = 12;
inline constexpr std::int32_t middle_name = 13;
inline constexpr std::int32_t suffix = 14;
inline constexpr std::int32_t nick_name = 15;
inline constexpr std::int32_t department = 16;
inline constexpr std::int32_t job_title = 17;
inline constexpr std::int32_t assistant_name = 18;
inline constexpr std::int32_t none = 22;
// Kinds that are read from the store (19 to 21 are numbered but never filled).
inline constexpr std::int32_t read_count = 19;
}  // namespace contact_kind

// The property identifiers of the contact fields, by kind.
std::uint32_t contact_property(std::int32_t kind);
// The field kind names ("Mobile", "BusinessTel", ...) used by the device tool.
const char* contact_kind_name(std::int32_t kind);
std::int32_t contact_kind_from_name(std::string_view name);

// One extra field of a contact.
struct ContactField {
    std::int32_t category = 4;  // 0 phone, 1 e-mail, 2 web page, 4 other
    std::int32_t kind = contact_kind::none;
    std::u16string value;

    static std::int32_t category_of(std::int32_t kind);
    static ContactField of(std::int32_t kind, std::u16string value) { return {category_of(kind), kind, std::move(value)}; }
    bool operator==(const ContactField&) const = default;
};

struct ContactRecord {
    std::int32_t contact = 0;  // object identifier in the contacts store; 0 for none
    std::u16string first_name;
    std::u16string last_name;
    std::u16string company;
    std::vector<ContactField> fields;  // in kind order

    // First and last name joined by a space, else the company.
    std::u16string display_name() const;
    // The field of a kind, or null.
    const ContactField* field(std::int32_t kind) const;
    void set_field(std::int32_t kind, std::u16string value);
    bool operator==(const ContactRecord&) const = default;
};

}  // namespace parlex

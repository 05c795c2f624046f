#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "messaging/contacts/ContactRecord.h"

namespace parlex {

// Reads vCard 2.1, 3.0 and 4.0 files into contact records: line folding,
// the quoted-printable encoding and character sets of 2.1, the backslash
// escapes of 3.0 and 4.0. A file with any defect is refused as a whole,
// with the line and the reason.
class VCardReader {
public:
    bool read(std::string_view bytes);
    const std::vector<ContactRecord>& contacts() const { return m_contacts; }
    // "line N: reason" after a failed read.
    const std::string& error() const { return m_error; }

private:
    bool fail(int line, const std::string& reason);

    std::vector<ContactRecord> m_contacts;
    std::string m_error;
};

}  // namespace parlex

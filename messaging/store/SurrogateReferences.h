#pragma once

#include <string>
#include <string_view>

namespace parlex {

// The phone's backup writes a character outside the basic plane as two
// numeric references, one per UTF-16 surrogate ("&#55357;&#56832;"), which
// XML does not allow. This joins each such pair into the UTF-8 of the
// character it stands for, as the bytes stream past on their way to the
// XML reader. A lone surrogate reference is left as it is, for the reader
// to refuse.
class SurrogateReferences {
public:
    // Appends the bytes of the piece to out with every pair joined. A
    // reference cut off at the end of a piece is held for the next; the
    // last piece lets go of everything.
    void pass(std::string_view piece, bool last, std::string& out);

private:
    std::string m_held;
    std::string m_joined;
};

}  // namespace parlex

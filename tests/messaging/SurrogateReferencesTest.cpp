#include <gtest/gtest.h>

#include "messaging/store/SurrogateReferences.h"

namespace parlex::testing {
namespace {

// Every case is passed whole and cut in two at every offset, since the
// reader's pieces end wherever the file's reads end.
TEST(SurrogateReferencesTest, JoinsPairsWhereverThePiecesEnd) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a&#55357;&#56832;b", "a\xF0\x9F\x98\x80" "b"},
        {"&#xD83D;&#xDE00;", "\xF0\x9F\x98\x80"},
        {"&#xD83D;&#xde00;&amp;", "\xF0\x9F\x98\x80&amp;"},
        // A lone half, or halves in the wrong order, stay for the reader to refuse.
        {"&#55357;x", "&#55357;x"},
        {"&#56832;&#55357;", "&#56832;&#55357;"},
        {"&#55357;&#65;", "&#55357;&#65;"},
        // Other references and text pass unchanged.
        {"&#10;&#x30;&lt;&&#;&#x;", "&#10;&#x30;&lt;&&#;&#x;"},
        {"&#0000000000055357;&#56832;", "&#0000000000055357;&#56832;"},
    };
    for (auto& c : cases) {
        for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
            SurrogateReferences references;
            std::string out;
            references.pass(std::string_view(c.in).substr(0, cut), false, out);
            references.pass(std::string_view(c.in).substr(cut), true, out);
            EXPECT_EQ(out, c.out) << c.in << " cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace parlex::testing

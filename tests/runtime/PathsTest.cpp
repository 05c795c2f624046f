/*
 * Checks expand_path on a TestDevice. A macro is expanded only at the very start of the text and
 * only in its exact lower-case spelling, and every forward slash becomes a backslash whether or
 * not a macro was expanded.
 */
#include <gtest/gtest.h>

#include "runtime/Paths.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

TEST(PathsTest, ExpandsOneLeadingMacroAndNormalisesTheRest) {
    testing::TestDevice device;
    struct Case {
        std::u16string_view text;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"%app_path%/skins/bin/default.skin", u"\\Program Files\\Parlex\\skins\\bin\\default.skin"},
        {u"%app_name%.txt", u"Parlex.exe.txt"},
        {u"%app_full_name%", u"\\Program Files\\Parlex\\Parlex.exe"},
        {u"%windows%/tmail.exe", u"\\Windows\\tmail.exe"},
        {u"%my_documents%/a", u"\\My Documents\\a"},
        {u"%program_files%", u"\\Program Files"},
        {u"/Temp/x/y.txt", u"\\Temp\\x\\y.txt"},
        {u"dir/%app_path%", u"dir\\%app_path%"},  // a macro later in the text is plain text
        {u"%APP_PATH%/x", u"%APP_PATH%\\x"},       // macros are case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand_path(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
    // get_app_path gives the full executable path, the same value %app_full_name% expands to
    // above.
    EXPECT_EQ(get_app_path(), u"\\Program Files\\Parlex\\Parlex.exe");
}

}  // namespace
}  // namespace parlex

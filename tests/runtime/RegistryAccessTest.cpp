/*
 * Checks the registry helpers on a fresh test device in each test. Values written with the
 * reg_write functions read back unchanged. A read fails and leaves the caller's variable as it was
 * when the value is missing or holds the other type. Key paths are refused unless they start with
 * a root the helpers accept. Each test builds its own testing::TestDevice, so no value written in
 * one test is seen by another.
 */
#include <gtest/gtest.h>

#include "runtime/RegistryAccess.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

// The key under the current-user root that the first test writes into and the third test deletes
// from.
constexpr std::u16string_view key = u"HKEY_CURRENT_USER\\Software\\Korva\\Parlex";

TEST(RegistryAccessTest, ValuesRoundTripAndReadsKeepDefaultsOnMismatch) {
    testing::TestDevice device;
    ASSERT_TRUE(reg_write_dword(key, u"Unread", 7));
    ASSERT_TRUE(reg_write_string(key, u"Language", u"Русский"));
    ASSERT_TRUE(reg_write_string(key, u"Empty", u""));

    std::uint32_t number = 99;
    EXPECT_TRUE(reg_read_dword(key, u"Unread", number));
    EXPECT_EQ(number, 7u);
    std::u16string text = u"default";
    EXPECT_TRUE(reg_read_string(key, u"Language", text));
    EXPECT_EQ(text, u"Русский");
    // An empty string is a value of its own: the read succeeds and replaces the "Русский" left in
    // text by the previous read.
    EXPECT_TRUE(reg_read_string(key, u"Empty", text));
    EXPECT_EQ(text, u"");

    number = 42;
    EXPECT_FALSE(reg_read_dword(key, u"Language", number)) << "a string is not a DWORD";
    EXPECT_EQ(number, 42u);
    text = u"kept";
    EXPECT_FALSE(reg_read_string(key, u"Unread", text));
    EXPECT_EQ(text, u"kept");
    EXPECT_FALSE(reg_read_dword(key, u"Missing", number));
    EXPECT_EQ(number, 42u);

    // reg_read_bool accepts the DWORD 7 written under "Unread" and reports it as true.
    bool flag = false;
    EXPECT_TRUE(reg_read_bool(key, u"Unread", flag));
    EXPECT_TRUE(flag);
}

TEST(RegistryAccessTest, ReadingUnderAMissingKeyCreatesIt) {
    testing::TestDevice device;
    const std::u16string missing = u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Glimro";
    EXPECT_FALSE(device.platform().registry().key_exists(missing));
    std::u16string dir;
    // The read fails because the value is absent, yet the key exists afterwards, so the read
    // created it as a side effect.
    EXPECT_FALSE(reg_read_string(missing, u"InstallDir", dir));
    EXPECT_TRUE(device.platform().registry().key_exists(missing));
}

TEST(RegistryAccessTest, DeletingAndUnknownRoots) {
    testing::TestDevice device;
    // Deleting under a key that does not exist counts as success, but a second delete of a value
    // under an existing key fails.
    EXPECT_TRUE(reg_delete_value(u"HKEY_CURRENT_USER\\Nowhere", u"Value")) << "nothing to delete";
    ASSERT_TRUE(reg_write_dword(key, u"Alerts", 1));
    EXPECT_TRUE(reg_delete_value(key, u"Alerts"));
    EXPECT_FALSE(reg_delete_value(key, u"Alerts")) << "the key exists, the value does not";

    std::uint32_t number = 5;
    // A path under HKEY_CURRENT_CONFIG and a path with no root at all are both refused, and the
    // failed read leaves number at 5.
    EXPECT_FALSE(reg_write_dword(u"HKEY_CURRENT_CONFIG\\X", u"V", 1));
    EXPECT_FALSE(reg_read_dword(u"HKEY_CURRENT_CONFIG\\X", u"V", number));
    EXPECT_FALSE(reg_write_dword(u"Software\\Korva", u"V", 1));
    EXPECT_EQ(number, 5u);
}

TEST(RegistryAccessTest, KeyAndValueNamesIgnoreAsciiCase) {
    testing::TestDevice device;
    ASSERT_TRUE(reg_write_dword(u"HKEY_CURRENT_USER\\Software\\Korva", u"Log", 1));
    std::uint32_t value = 0;
    EXPECT_TRUE(reg_read_dword(u"HKEY_CURRENT_USER\\SOFTWARE\\korva", u"log", value));
    EXPECT_EQ(value, 1u);
}

}  // namespace
}  // namespace parlex

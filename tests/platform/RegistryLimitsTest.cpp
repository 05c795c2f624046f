/*
 * Checks the registry's limits on key paths and how deep keys are stored, on a test device's
 * registry. key_path_problem, set, create_key and key_exists must agree on which paths are
 * accepted. Summing the stored path lengths in SQLite shows that a deep key's ancestors are not
 * stored again as full paths, yet each ancestor still exists.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/DeviceDatabase.h"
#include "platform/Registry.h"
#include "tests/support/TestDevice.h"

namespace parlex::platform {
namespace {

// "HKEY_CURRENT_USER" followed by `depth` key names of `length` characters.
std::u16string deep_key(std::size_t depth, std::size_t length) {
    // For example, deep_key(2, 3) gives HKEY_CURRENT_USER\aaa\bbb. The letters cycle every 26
    // levels.
    std::u16string key = u"HKEY_CURRENT_USER";
    for (std::size_t i = 0; i < depth; ++i)
        key += u"\\" + std::u16string(length, static_cast<char16_t>(u'a' + i % 26));
    return key;
}

TEST(RegistryLimitsTest, KeyNamesAndDepthsUpToTheLimitsOnly) {
    testing::TestDevice device;
    Registry& registry = device.platform().registry();
    struct Case {
        std::u16string key;
        bool accepted;
        std::string reason;
    };
    // Each limit is tried at its value and one past it. A rejection names the value that was
    // exceeded.
    const Case cases[] = {
        {deep_key(1, Registry::max_key_name_length), true, ""},
        {deep_key(1, Registry::max_key_name_length + 1), false, "256 characters"},
        {deep_key(Registry::max_key_depth, 1), true, ""},
        {deep_key(Registry::max_key_depth + 1, 1), false, "513 levels"},
        {u"HKEY_NOWHERE\\Software", false, "does not start with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.size());
        EXPECT_EQ(Registry::key_path_problem(c.key).empty(), c.accepted);
        EXPECT_EQ(registry.set(c.key, u"Value", RegistryValue::of_dword(1)).ok(), c.accepted);
        auto created = registry.create_key(c.key);
        EXPECT_EQ(created.ok(), c.accepted);
        // A rejected path leaves no key behind.
        EXPECT_EQ(registry.key_exists(c.key), c.accepted);
        if (!c.accepted) {
            EXPECT_NE(created.error().find(c.reason), std::string::npos) << created.error();
        }
    }
}

TEST(RegistryLimitsTest, ADeepKeyIsStoredOnceAndItsAncestorsExistThroughIt) {
    testing::TestDevice device;
    Registry& registry = device.platform().registry();
    std::u16string key = deep_key(Registry::max_key_depth, 8);
    auto set = registry.set(key, u"Value", RegistryValue::of_string(u"deep"));
    ASSERT_TRUE(set) << set.error();

    SqliteStatement stored(device.platform().database().sqlite(),
                           "SELECT sum(length(path)) FROM registry_keys WHERE path LIKE 'HKEY_CURRENT_USER\\%'");
    ASSERT_EQ(stored.step(), SqliteStatement::Step::Row);
    // With 512 levels of 8 characters the key is 17 + 512 × 9 = 4625 characters. Storing each
    // ancestor as a full path would sum to far more than 9250.
    EXPECT_LE(stored.int64(0), static_cast<std::int64_t>(2 * key.size()))
        << "the keys above it are not stored again, each as a full path";

    // Every ancestor exists, matched without regard to ASCII case; a
    // sibling, a cut inside a key name and a longer name do not.
    std::u16string ancestor = key.substr(0, key.find(u'\\', 200));
    for (char16_t& c : ancestor)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    EXPECT_TRUE(registry.key_exists(ancestor));
    EXPECT_TRUE(registry.key_exists(u"HKEY_CURRENT_USER"));
    EXPECT_FALSE(registry.key_exists(deep_key(3, 8) + u"x"));
    EXPECT_FALSE(registry.key_exists(deep_key(3, 7)));
    EXPECT_FALSE(registry.key_exists(u"HKEY_CURRENT_USER\\zzz"));
    // The key at the second level lists its one child.
    EXPECT_EQ(registry.list(deep_key(2, 8)).size(), 1u);
}

}  // namespace
}  // namespace parlex::platform

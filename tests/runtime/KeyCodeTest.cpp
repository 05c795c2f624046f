/*
 * Checks the key-code mapping both ways: a table of virtual-key numbers against the program's
 * codes, where 0 marks a key without a code, then a round trip from every code through its name
 * and back, and exact-match lookups by name.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/KeyCode.h"

namespace parlex {
namespace {

TEST(KeyCodeTest, VirtualKeysMapToTheProgramsKeys) {
    struct Case {
        std::uint32_t virtual_key;
        std::int32_t code;
    };
    // Several virtual keys may share one code; the first two entries both expect 11. The lower
    // block lists keys that must fall back to 0.
    const Case cases[] = {
        {8, 11},  {27, 11}, {9, 18},   {13, 9},   {16, 1},   {17, 2},   {18, 3},   {32, 10},  {33, 17},
        {34, 16}, {35, 15}, {36, 14},  {37, 4},   {38, 6},   {39, 5},   {40, 7},   {45, 13},  {46, 12},
        {48, 46}, {57, 55}, {65, 20},  {90, 45},  {93, 19},  {112, 61}, {113, 62}, {114, 58}, {115, 59},
        {117, 63}, {118, 64}, {119, 56}, {120, 57},
        // Keys the program has no code for.
        {0, 0},   {47, 0},  {64, 0},   {91, 0},   {97, 0},   {116, 0},  {121, 0},  {255, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<std::int32_t>(key_code_for_virtual_key(c.virtual_key)), c.code)
            << "virtual key " << c.virtual_key;
}

TEST(KeyCodeTest, EveryKeyIsFoundByItsExactName) {
    // Walks every code from 0 up to key_code_count. A code added without a name, or given a name
    // another code already has, fails this round trip.
    for (std::int32_t code = 0; code < key_code_count; ++code) {
        auto key = static_cast<KeyCode>(code);
        EXPECT_EQ(key_code_by_name(key_name(key)), key) << code;
    }
    struct Case {
        const char* name;
        KeyCode key;
    };
    // Lookup is exact. A lower-case spelling or a trailing space yields None rather than a near
    // match.
    const Case cases[] = {
        {"Esc", KeyCode::Esc},       {"A", KeyCode::A},        {"0", KeyCode::Digit0},
        {"#", KeyCode::Hash},        {"SOFT_RIGHT", KeyCode::SoftRight}, {"VOLUME_DOWN", KeyCode::VolumeDown},
        {"soft_right", KeyCode::None}, {"a", KeyCode::None},   {"Enter ", KeyCode::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_code_by_name(c.name), c.key) << c.name;
    // A negative code and 65 are both named None.
    EXPECT_EQ(key_name(static_cast<KeyCode>(65)), "None");
    EXPECT_EQ(key_name(static_cast<KeyCode>(-1)), "None");
}

}  // namespace
}  // namespace parlex

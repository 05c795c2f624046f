#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace parlex::testkit {

// A skin file writer made for the tests from the file format's tables
// alone: it shares no code and no constants with the reader or the
// compiler, so a skin it writes that loads proves the reader reads exactly
// the documented layout.

struct TestPicture {
    std::array<std::uint16_t, 8> coordinates{};  // x0, y0, x1, y1, x2, y2, x3, y3
    std::uint8_t index = 0;
    std::uint8_t flag = 0;
};

struct TestColour {
    std::uint8_t red = 0, green = 0, blue = 0;
};

// One element with its properties (any order: the writer sorts them) and
// children.
struct TestElement {
    std::u16string name;  // used for top-level elements only
    std::vector<std::pair<std::u16string, std::int32_t>> integers;
    std::vector<std::pair<std::u16string, std::int32_t>> fonts;
    std::vector<std::pair<std::u16string, std::pair<std::int16_t, std::int16_t>>> points;
    std::vector<std::pair<std::u16string, std::uint16_t>> strings;
    std::vector<std::pair<std::u16string, TestPicture>> pictures;
    std::vector<std::pair<std::u16string, TestColour>> colours;
    std::vector<TestElement> children;
};

struct TestSkin {
    std::vector<std::u16string> pictures;
    std::vector<std::u16string> fonts;
    std::vector<std::u16string> strings;
    // Inserted into the name tree in this order (an unbalanced tree).
    std::vector<TestElement> elements;
};

// Where the writer put things, for tests that damage a file on purpose.
struct TestSkinLayout {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> tree_entries;  // per top-level element, in TestSkin order
    std::uint32_t string_table = 0;
};

TestSkinLayout write_test_skin(const TestSkin& skin);

// Little-endian patching of a written file.
void patch32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
void patch16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value);

}  // namespace parlex::testkit

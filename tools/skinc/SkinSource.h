#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/Expected.h"

namespace parlex::skinc {

using platform::Expected;

// A place in a source file, both counted from 1; the column counts bytes.
struct SourcePosition {
    int line = 0;
    int column = 0;
};

// What went wrong and where; printed as "FILE:LINE:COLUMN: message".
struct SourceError {
    std::string file;
    SourcePosition where;
    std::string message;

    std::string text() const;
};

template <typename T>
using SourceResult = Expected<T, SourceError>;

struct FontValue {
    std::u16string description;  // the font description exactly as the skin file keeps it
    bool operator==(const FontValue&) const = default;
};

struct PointValue {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const PointValue&) const = default;
};

struct PictureValue {
    std::u16string picture;                  // a declared picture's name
    std::array<std::uint16_t, 8> guides{};   // x0, y0, x1, y1, x2, y2, x3, y3
    std::uint8_t flag = 0;
    SourcePosition where;                    // of the picture's name, for errors about the art
    bool operator==(const PictureValue& other) const {
        return picture == other.picture && guides == other.guides && flag == other.flag;
    }
};

struct ColourValue {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const ColourValue&) const = default;
};

// The alternatives are in the order of the sections of an element record,
// so a value's index is its section.
using PropertyValue = std::variant<std::int32_t, FontValue, PointValue, std::u16string, PictureValue, ColourValue>;

struct SourceProperty {
    std::u16string name;
    SourcePosition where;  // of the name
    PropertyValue value;
};

struct SourceElement {
    std::u16string name;  // top-level elements only; children are found through their parent
    SourcePosition where;
    std::vector<SourceProperty> properties;  // in source order; the writer sorts them
    std::vector<SourceElement> children;
};

// A bitmap of the skin: its name in the skin file (the bitmap is
// "<name>.bmp" beside it) and the art it is made from, if the source names
// one; without art the bitmap is expected to be there already.
struct PictureDeclaration {
    std::u16string name;
    std::string art;  // path as written, relative to the source's folder
    SourcePosition where;
};

struct SkinSource {
    std::string file;  // the path the source was read from, for messages
    std::vector<PictureDeclaration> pictures;  // in declaration order: the picture group's order
    std::vector<SourceElement> elements;       // top-level elements in source order
};

}  // namespace parlex::skinc

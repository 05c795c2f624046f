#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parlex {

// What a media part's content type makes it, for the icon its chip shows.
enum class PartKind { Image, Audio, Video, ContactCard, Other };

// One media part of a multimedia message as the conversation shows it:
// what it is, what it is called and how large it is. Its bytes stay in the
// store until somebody opens it.
struct MessagePart {
    std::int64_t id = 0;          // row of the part in the store
    std::u16string content_type;  // "image/jpeg"; never empty
    std::u16string name;          // the name the message gave it; data, never a file name
    std::int64_t size = 0;        // bytes

    PartKind kind() const;
};

PartKind part_kind(std::u16string_view content_type);

}  // namespace parlex

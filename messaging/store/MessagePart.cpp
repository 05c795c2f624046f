/*
 * Maps a part's content type to the kind its chip shows, comparing only the media type before any
 * parameters, without regard to case.
 */
#include "messaging/store/MessagePart.h"

#include "platform/Unicode.h"

namespace parlex {

PartKind MessagePart::kind() const { return part_kind(content_type); }

PartKind part_kind(std::u16string_view content_type) {
    // "Image/PNG; name=x" becomes "image/png"; a type without ';' is kept whole, since find then
    // gives npos.
    std::u16string type = platform::to_lower(content_type.substr(0, content_type.find(u';')));
    auto starts = [&](std::u16string_view prefix) { return type.starts_with(prefix); };
    if (starts(u"image/"))
        return PartKind::Image;
    if (starts(u"audio/"))
        return PartKind::Audio;
    if (starts(u"video/"))
        return PartKind::Video;
    if (type == u"text/x-vcard" || type == u"text/vcard" || type == u"text/directory")
        return PartKind::ContactCard;
    return PartKind::Other;
}

}  // namespace parlex

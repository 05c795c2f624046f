/*
 * Checks the three helpers that turn a received message part into a file on disk. safe_part_name
 * builds a UTF-8 file name from the sender's UTF-16 name and the part's content type.
 * numbered_part_name adds a counter to a name. part_kind sorts a part by its content type. Each
 * test feeds fixed inputs and compares the exact result.
 */
#include <gtest/gtest.h>

#include "messaging/store/MessagePart.h"
#include "messaging/store/SafePartName.h"
#include "platform/Unicode.h"

namespace parlex {
namespace {

// A part's name comes from whoever sent the message: it never chooses
// the folder, a device, a hidden file or a program to run.
TEST(SafePartNameTest, HostileNamesBecomePlainNamesInTheFolder) {
    // Each case pairs a sender's name and content type with the exact name expected. In the
    // results only the last path component is kept, and control, bidirectional and reserved
    // characters are dropped. Device names such as CON or nul.txt get a leading underscore, and
    // the extension comes from the content type when the name's own disagrees. With octet-stream
    // there is no extension, so photo.jpg.exe keeps photo_jpg.
    struct Case {
        std::u16string name;
        std::u16string_view content_type;
        std::string safe;
    };
    // An empty or all-dot name becomes attachment, with parameters after the semicolon ignored. A
    // 300-letter stem is cut to 64, and the character after 63 letters does not appear.
    const Case cases[] = {
        {u"photo.jpg", u"image/jpeg", "photo.jpg"},
        {u"../../evil/photo.jpg", u"image/jpeg", "photo.jpg"},
        {u"..\\..\\Windows\\win.ini", u"application/octet-stream", "win"},
        {u"/etc/passwd", u"text/plain", "passwd.txt"},
        {u"..", u"image/png", "attachment.png"},
        {u".bashrc", u"application/octet-stream", "attachment"},
        {u"...hidden.png", u"image/png", "hidden.png"},
        {u"CON", u"application/octet-stream", "_CON"},
        {u"nul.txt", u"text/plain", "_nul.txt"},
        {u"Com1.JPG", u"image/jpeg", "_Com1.jpg"},
        {u"photo.jpg.exe", u"application/octet-stream", "photo_jpg"},
        {u"launch.desktop", u"image/jpeg", "launch.jpg"},
        {u"  -rf .png", u"image/png", "rf.png"},
        {u"a\u0001b\nc\u007F.jpg", u"image/jpeg", "abc.jpg"},
        {u"gpj\u202Eexe.png", u"image/png", "gpjexe.png"},
        {u"a:b*c?<d>|\"e.png", u"image/png", "abcde.png"},
        {u"", u"image/jpeg; name=x", "attachment.jpg"},
        {u"", u"application/x-unknown", "attachment"},
        {u"\u0444\u043E\u0442\u043E.JPG", u"image/jpeg", "\u0444\u043E\u0442\u043E.jpg"},
        {std::u16string(300, u'a') + u".mp4", u"video/mp4", std::string(64, 'a') + ".mp4"},
        {std::u16string(63, u'a') + u"\U0001F600.gif", u"image/gif", std::string(63, 'a') + ".gif"},
    };
    for (const Case& c : cases) {
        // Prints the input as UTF-8 so a failing case can be told from the others.
        SCOPED_TRACE(platform::utf16_to_utf8(c.name));
        EXPECT_EQ(safe_part_name(c.name, c.content_type), c.safe);
    }
}

TEST(SafePartNameTest, ANumberGoesBeforeTheExtension) {
    // The number in parentheses goes before the extension, or at the end of a name without one.
    EXPECT_EQ(numbered_part_name("photo.jpg", 2), "photo (2).jpg");
    EXPECT_EQ(numbered_part_name("attachment", 3), "attachment (3)");
}

TEST(SafePartNameTest, TheContentTypeGivesTheKindOfAPart) {
    // Matching ignores letter case (Audio/AMR) and parameters after a semicolon. A type with no
    // known prefix gives Other.
    EXPECT_EQ(part_kind(u"image/jpeg"), PartKind::Image);
    EXPECT_EQ(part_kind(u"Audio/AMR"), PartKind::Audio);
    EXPECT_EQ(part_kind(u"video/3gpp"), PartKind::Video);
    EXPECT_EQ(part_kind(u"text/x-vCard; charset=utf-8"), PartKind::ContactCard);
    EXPECT_EQ(part_kind(u"application/pdf"), PartKind::Other);
}

}  // namespace
}  // namespace parlex

/*
 * Tests VCardReader, which reads a whole vCard file given as a string and collects its contacts.
 * On failure it gives an error that starts with a line number and keeps no contacts. The cases
 * cover versions 2.1, 3.0 and 4.0, the defects it refuses, and how much memory a file made mostly
 * of blank lines costs.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "messaging/contacts/VCardReader.h"

namespace parlex {
namespace {

using namespace std::literals;

// getrusage gives the process's peak resident size, in kibibytes on Linux. A peak can only grow,
// so a difference taken around a call bounds how far that call pushed memory above the earlier
// peak.
long peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(VCardReaderTest, ReadsTheThreeVersions) {
    // The 2.1 card uses CRLF, a quoted-printable name continued by a soft line break, and a
    // WINDOWS-1251 company. The 3.0 card uses LF, folds a telephone number onto a line that starts
    // with a space, and escapes a comma. The 4.0 card has a group prefix and a tel: URI value.
    const std::string file =
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=98=D0=B2=D0=B0=D0=BD=D0=BE=D0=B2;=D0=98=D0=B2=D0=B0=\r\n"
        "=D0=BD\r\n"
        "TEL;CELL:+7 916 000-11-22\r\n"
        "TEL;HOME;VOICE:8 495 000 11 22\r\n"
        "ORG;CHARSET=WINDOWS-1251;ENCODING=QUOTED-PRINTABLE:=CE=CE=CE\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\n"
        "VERSION:3.0\n"
        "N:Smith;John;;;\n"
        "ORG:Acme\\, Inc.;Sales\n"
        "TEL;TYPE=WORK,VOICE:+1 555\n"
        " 0100\n"
        "TEL;TYPE=FAX:+1 555 0101\n"
        "EMAIL;TYPE=INTERNET:john@example.com\n"
        "NOTE:line one\\nline two\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"
        "VERSION:4.0\n"
        "FN:Zoë Ng\n"
        "item1.TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+44-20-7946-0958\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\n"
        "END:VCARD\n";
    VCardReader reader;
    ASSERT_TRUE(reader.read(file)) << reader.error();
    auto& cards = reader.contacts();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].display_name(), u"Иван Иванов");
    EXPECT_EQ(cards[0].field(contact_kind::mobile)->value, u"+7 916 000-11-22");
    EXPECT_EQ(cards[0].field(contact_kind::home_tel)->value, u"8 495 000 11 22");
    EXPECT_EQ(cards[0].company, u"ООО");
    EXPECT_EQ(cards[1].company, u"Acme, Inc.");
    EXPECT_EQ(cards[1].field(contact_kind::department)->value, u"Sales");
    // Unfolding drops the line break together with the one leading space, which is why the two
    // halves join as 5550100.
    EXPECT_EQ(cards[1].field(contact_kind::business_tel)->value, u"+1 5550100");
    EXPECT_EQ(cards[1].field(contact_kind::email1)->value, u"john@example.com");
    EXPECT_EQ(cards[1].fields.size(), 3u);  // the fax has no place
    // With no N property, the formatted name is split into a first and a last name.
    EXPECT_EQ(cards[2].first_name, u"Zoë");
    EXPECT_EQ(cards[2].last_name, u"Ng");
    // The tel: scheme of the URI value is removed, and the item1 group prefix does not stop the
    // number from being read as a mobile.
    EXPECT_EQ(cards[2].field(contact_kind::mobile)->value, u"+44-20-7946-0958");
}

TEST(VCardReaderTest, RefusesDefectsWithTheLine) {
    struct Case {
        std::string file;
        std::string error;
    };
    // Line numbers count from one and include blank lines, as the last case's empty second line
    // shows. A NUL is refused whether it comes from quoted-printable or stands in the raw text.
    const Case cases[] = {
        {"BEGIN:VCARD\nVERSION:3.0\nN:A;B\nbroken\nEND:VCARD\n", "line 4: no colon"},
        {"N:A;B\n", "line 1: \"N\" outside a vCard"},
        {"BEGIN:VCARD\nN:A\n", "line 1: the vCard that begins here has no END:VCARD"},
        {"BEGIN:VCARD\nN:\xC3\x28\nEND:VCARD\n", "line 2: text that is not valid UTF-8"},
        {"BEGIN:VCARD\nN;ENCODING=QUOTED-PRINTABLE:=ZZ\nEND:VCARD\n", "line 2: a broken quoted-printable"},
        {"BEGIN:VCARD\nVERSION:5.0\nEND:VCARD\n", "line 2: vCard version"},
        {"BEGIN:VCARD\nBEGIN:VCARD\n", "line 2: BEGIN:VCARD inside"},
        // A NUL would end the name where it stands.
        {"BEGIN:VCARD\nN;ENCODING=QUOTED-PRINTABLE:Ab=00cd;Z\nEND:VCARD\n", "line 2: a NUL character in the value of \"N\""},
        {std::string("BEGIN:VCARD\n\nTEL;CELL:+1 555\0 0100\nEND:VCARD\n"sv),
         "line 3: a NUL character in the value of \"TEL\""},
    };
    for (auto& c : cases) {
        VCardReader reader;
        EXPECT_FALSE(reader.read(c.file)) << c.file;
        // rfind(error, 0) only matches at position 0, so this is a prefix check and the error may
        // carry more text after it.
        EXPECT_EQ(reader.error().rfind(c.error, 0), 0u) << reader.error();
        EXPECT_TRUE(reader.contacts().empty());
    }
}

TEST(VCardReaderTest, ManyBlankLinesCostNoMemoryOfTheirOwn) {
    // 16 MB of line breaks around a card folded over blank-looking lines:
    // the reader's peak must stay near the size of the file it is given,
    // not grow by an object per line.
    std::string file(8 << 20, '\n');
    // The folds use a space after FN and a tab before the number, and each fold character goes
    // with the break. So Ann and Lee join as AnnLee, and +1 and 555 0100 as +1555 0100.
    file += "BEGIN:VCARD\r\nFN:Ann\r\n Lee\r\nTEL;CELL:+1\r\n\t555 0100\r\nEND:VCARD\r\n";
    file.append(8 << 20, '\n');
    long before = peak_resident_kib();
    VCardReader reader;
    ASSERT_TRUE(reader.read(file)) << reader.error();
    long grown_kib = peak_resident_kib() - before;
    ASSERT_EQ(reader.contacts().size(), 1u);
    EXPECT_EQ(reader.contacts()[0].display_name(), u"AnnLee");
    EXPECT_EQ(reader.contacts()[0].field(contact_kind::mobile)->value, u"+1555 0100");
    // The bound is the file's own size in KiB, about 16 MiB for the two runs of 8 MiB of line
    // breaks.
    EXPECT_LT(grown_kib, static_cast<long>(file.size() / 1024)) << "the reader grew by " << grown_kib << " KiB";
}

}  // namespace
}  // namespace parlex

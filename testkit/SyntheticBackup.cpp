/*
 * Writes a synthetic phone backup as XML. backup_row derives every field of a record from its
 * index alone, and write_backup streams one sms or mms element per index inside an smses root. All
 * MMS records share one media payload, built once per file. The same arguments always give the
 * same bytes, which is why an existing file is simply reused.
 */
#include "testkit/SyntheticBackup.h"

#include <fstream>

namespace parlex::testkit {

namespace {

// Only '&' becomes an entity and every other character passes through unchanged; this suffices for
// the bodies backup_row builds, whose only markup character is the ampersand of " & more".
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

// Media bytes that do not compress (a photo's), in base64 as the file holds them.
std::string media_base64(std::size_t bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Base64 length without padding: for 10 bytes, (10 + 2) / 3 * 4 = 16 characters.
    text.reserve((bytes + 2) / 3 * 4);
    // A fixed seed and a linear congruential step make the payload identical on every run, while
    // bits 16 to 21 of each state pick one of the 64 digits.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < (bytes + 2) / 3 * 4; ++i) {
        state = state * 1103515245u + 12345u;
        text.push_back(digits[(state >> 16) & 63]);
    }
    return text;
}

void write_sms(std::ofstream& out, const BackupRow& r) {
    out << "  <sms protocol=\"0\" address=\"" << r.address << "\" date=\"" << r.date_ms << "\" type=\""
        << (r.received ? 1 : 2) << "\" subject=\"null\" body=\"" << escaped(r.body)
        << "\" toa=\"null\" sc_toa=\"null\" service_center=\"null\" read=\"1\" status=\"-1\" locked=\"0\""
           " date_sent=\"0\" readable_date=\"Sep 13, 2020 12:26:40 PM\" contact_name=\"(Unknown)\" />\n";
}

void write_mms(std::ofstream& out, const BackupRow& r, int i, const std::string& media) {
    out << "  <mms date=\"" << r.date_ms << "\" msg_box=\"" << (r.received ? 1 : 2) << "\" read=\"1\" address=\""
        << r.address << "\" m_type=\"" << (r.received ? 132 : 128)
        << "\" ct_t=\"application/vnd.wap.multipart.related\" sub=\"null\" text_only=\"0\" date_sent=\"0\""
           " locked=\"0\" seen=\"1\" readable_date=\"Sep 13, 2020 12:26:40 PM\" contact_name=\"(Unknown)\">\n"
           "    <parts>\n"
           "      <part seq=\"0\" ct=\"text/plain\" name=\"null\" chset=\"106\" cd=\"null\" fn=\"null\""
           " cid=\"&lt;text_0&gt;\" cl=\"text_0.txt\" ctt_s=\"null\" ctt_t=\"null\" text=\""
        << escaped(r.body) << "\" />\n"
        << "      <part seq=\"1\" ct=\"image/jpeg\" name=\"photo" << i
        << ".jpg\" chset=\"null\" cd=\"null\" fn=\"null\" cid=\"&lt;photo&gt;\" cl=\"photo" << i
        << ".jpg\" ctt_s=\"null\" ctt_t=\"null\" text=\"null\" data=\"" << media << "\" />\n"
        << "    </parts>\n    <addrs>\n"
        << "      <addr address=\"" << r.address << "\" type=\"" << (r.received ? 137 : 151)
        << "\" charset=\"106\" />\n"
        << "      <addr address=\"insert-address-token\" type=\"" << (r.received ? 151 : 137)
        << "\" charset=\"106\" />\n"
        << "    </addrs>\n  </mms>\n";
}

}  // namespace

BackupRow backup_row(int i) {
    BackupRow r;
    // Direction flips per block of backup_chats indices: 0–999 are received, 1000–1999 are sent,
    // 2000 is received again.
    r.received = (i / backup_chats) % 2 == 0;
    // The chat is i modulo backup_chats, so i = 1234 gives "+15551000234".
    r.address = "+1555" + std::to_string(1000000 + i % backup_chats);
    // Records are a minute apart: i = 2 lies 120000 ms after the base.
    r.date_ms = 1600000000000LL + static_cast<std::int64_t>(i) * 60000;
    r.body = "Message " + std::to_string(i) + " in conversation " + std::to_string(i % backup_chats) + " & more";
    return r;
}

void write_backup(const std::filesystem::path& path, int messages, int mms, std::size_t media_bytes) {
    // An existing file is left untouched, even if it was written with other counts.
    if (std::filesystem::exists(path))
        return;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"" << messages << "\">\n";
    const std::string media = mms > 0 ? media_base64(media_bytes) : std::string();
    // For 10 messages and 3 MMS, every is 3, so i = 2, 5 and 8 become MMS; when mms exceeds
    // messages, every is 0 and only SMS are written.
    const int every = mms > 0 ? messages / mms : 0;
    for (int i = 0; i < messages; ++i) {
        if (every > 0 && i % every == every - 1)
            write_mms(out, backup_row(i), i, media);
        else
            write_sms(out, backup_row(i));
    }
    out << "</smses>\n";
}

}  // namespace parlex::testkit

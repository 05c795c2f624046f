/*
 * Checks base64::Encoder against known encodings when its input arrives in two pieces split at
 * every point. It also checks base64::decode on those encodings and on line breaks, missing
 * padding and malformed text.
 */
#include <gtest/gtest.h>

#include "messaging/store/Base64.h"

namespace parlex::testing {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64Test, DecodesWhatTheEncoderWritesInAnyPieces) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\0", 3), "//4A"},
    };
    for (auto& [plain, coded] : cases) {
        auto bytes = bytes_of(plain);
        // Includes an empty first piece and an empty second piece.
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            std::string out;
            base64::Encoder encoder;
            encoder.add(std::span(bytes).first(cut), out);
            encoder.add(std::span(bytes).subspan(cut), out);
            encoder.finish(out);
            EXPECT_EQ(out, coded) << plain << " cut at " << cut;
        }
        EXPECT_EQ(base64::decode(coded), bytes) << coded;
    }
    EXPECT_EQ(base64::decode("Zm9v\r\nYmFy"), bytes_of("foobar"));
    EXPECT_EQ(base64::decode("Zg"), bytes_of("f"));
    // A lone character, a stray symbol, data after padding, padding first and excess padding must
    // all fail.
    for (const char* bad : {"Z", "Zm9v!", "Zg=a", "=Zg=", "Zg==="})
        EXPECT_FALSE(base64::decode(bad)) << bad;
}

}  // namespace
}  // namespace parlex::testing

/*
 * Holds the verb table and the helpers the verbs share: error reporting, counts, escaping of text
 * for line and JSON output, help detection, number parsing and a stop flag set by signals. Each
 * static Verb appends its VerbInfo to the table that verbs() returns.
 */
#include "tools/device/DeviceTool.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/Unicode.h"

namespace parlex::device_tool {

namespace {
// A function-local static is built on its first use, so a Verb constructed during any file's
// static initialisation finds the table ready.
std::vector<VerbInfo>& table() {
    static std::vector<VerbInfo> verbs;
    return verbs;
}

// Only the signal handler writes this and only stop_requested reads it; sig_atomic_t makes each
// access a single one.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }
}  // namespace

Verb::Verb(VerbInfo info) { table().push_back(std::move(info)); }

const std::vector<VerbInfo>& verbs() { return table(); }

int fail(const std::string& message) {
    std::fprintf(stderr, "parlex-device: %s\n", message.c_str());
    return 1;
}

// Zero takes the plural form: counted(0, "message", "messages") gives "0 messages".
std::string counted(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string escaped(const std::u16string& text, Backslash backslash) {
    std::string line;
    std::u16string plain;  // the run of characters written as they are
    auto flush = [&] {
        line += platform::utf16_to_utf8(plain);
        plain.clear();
    };
    for (char16_t c : text) {
        // Tab, line end and carriage return take a two-character form, and so does a backslash,
        // but only under Escape. Under Keep a backslash stays in the plain run.
        const char* named = c == u'\t' ? "\\t" : c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : nullptr;
        if (c == u'\\' && backslash == Backslash::Escape)
            named = "\\\\";
        // C0 and C1 control characters and DEL; a terminal may act on any of them.
        bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (!named && !control) {
            plain.push_back(c);
            continue;
        }
        flush();
        if (named) {
            line += named;
        } else {
            // Two digits suffice because every control reaching this point is at most 0x9F: U+001B
            // gives \x1b and U+0085 gives \x85.
            const char* digits = "0123456789abcdef";
            line += "\\x";
            line += digits[(c >> 4) & 0xF];
            line += digits[c & 0xF];
        }
    }
    flush();
    return line;
}

std::string json_string(const std::u16string& text) {
    std::string in = platform::utf16_to_utf8(text);
    std::string out = "\"";
    for (std::size_t i = 0; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        unsigned control = c < 0x20 || c == 0x7F ? c : 0;
        if (c == 0xC2 && i + 1 < in.size() && static_cast<unsigned char>(in[i + 1]) <= 0x9F)
            control = static_cast<unsigned char>(in[++i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (control || c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", control);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

bool wants_help(const std::vector<std::string>& args) {
    for (auto& arg : args) {
        if (is_help_word(arg))
            return true;
        // Any word after an option may be its value: "--text --help" is no
        // call for help.
        if (arg.compare(0, 2, "--") == 0)
            return false;
    }
    return false;
}

bool is_help_word(const std::string& word) { return word == "--help" || word == "-h"; }

std::optional<long> parse_number(const std::string& text, long low, long high) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must spell the number. An empty text, "12x" or a value outside low..high
    // gives nothing.
    if (text.empty() || *end != '\0' || value < low || value > high)
        return std::nullopt;
    return value;
}

void stop_on_interrupt() {
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
}

bool stop_requested() { return g_stop != 0; }

}  // namespace parlex::device_tool

/*
 * Parses a backup in pieces with expat and hands each element under the root to a
 * BackupReader::Handler. Separately, it counts records by scanning raw bytes for their tags. Parse
 * ties one expat parser to one handler. run reads a piece from BackupSource, passes it through
 * m_references and feeds the result to expat, whose callbacks track depth and forward starts and
 * ends. A handler refusal is kept in m_refusal and the parser is stopped, so the failure built
 * afterwards reports that refusal ahead of expat's own error.
 */
#include "messaging/store/BackupReader.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include <expat.h>

#include "messaging/store/BackupSource.h"
#include "messaging/store/SurrogateReferences.h"

namespace parlex {

using platform::Expected;
using platform::Failure;

namespace {

constexpr std::size_t piece_size = 1 << 16;

// How often the record count asks whether to go on, in pieces read.
constexpr int ask_every_pieces = 64;

// The code point of a numeric character reference at the start of text.
std::optional<std::uint32_t> reference_value(std::string_view text) {
    // The shortest reference, "&#0;", has four characters. Example: "&#xD800;" parses as hex to
    // 0xD800. Digits not followed by ';' give none.
    if (text.size() < 4 || text[0] != '&' || text[1] != '#')
        return std::nullopt;
    bool hex = text[2] == 'x' || text[2] == 'X';
    std::size_t first = hex ? 3 : 2;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data() + first, text.data() + text.size(), value, hex ? 16 : 10);
    if (error != std::errc() || end == text.data() + text.size() || *end != ';')
        return std::nullopt;
    return value;
}

// Reads the file through expat, the record handler and the surrogate pairs.
class Parse {
public:
    // m_path is held by reference, so the caller's string must outlive the Parse.
    Parse(const std::string& path, BackupReader::Handler& handler)
        : m_path(path), m_handler(handler), m_parser(XML_ParserCreate("UTF-8")) {
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &Parse::started, &Parse::ended);
    }
    ~Parse() { XML_ParserFree(m_parser); }
    Parse(const Parse&) = delete;
    Parse& operator=(const Parse&) = delete;

    Expected<void> run() {
        auto source = BackupSource::open(m_path);
        if (!source)
            return Failure{source.error()};
        std::vector<char> piece(piece_size);
        std::string joined;
        for (;;) {
            auto got = source->read(piece.data(), piece.size());
            if (!got)
                return Failure{got.error()};
            // A zero-byte read marks the end. It is still passed to expat as the final call, so
            // expat can report an unfinished document.
            bool last = *got == 0;
            joined.clear();
            m_references.pass(std::string_view(piece.data(), *got), last, joined);
            if (XML_Parse(m_parser, joined.data(), static_cast<int>(joined.size()), last) != XML_STATUS_OK)
                return failure();
            if (last)
                return {};
        }
    }

private:
    static void started(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<Parse*>(self)->start(name, attributes);
    }
    static void ended(void* self, const XML_Char* name) { static_cast<Parse*>(self)->end(name); }

    void start(std::string_view name, const XML_Char** attributes) {
        // Depth 0 is the root, which must be "smses" and is not passed on. Example: the root
        // raises m_depth from 0 to 1. An "sms" inside it raises m_depth to 2, and the handler sees
        // depth 1. end lowers m_depth from 2 back to 1 and passes the same depth 1.
        if (m_depth++ == 0) {
            if (name != "smses")
                stop(Failure{"no \"smses\" element"});
            return;
        }
        if (auto handled = m_handler.element_started(name, BackupAttributes(attributes), m_depth - 1); !handled)
            stop(Failure{handled.error()});
    }

    void end(std::string_view name) {
        if (--m_depth == 0)
            return;
        if (auto handled = m_handler.element_ended(name, m_depth); !handled)
            stop(Failure{handled.error()});
    }

    void stop(Failure reason) {
        // The refusal is stored before stopping. The stopped parse makes XML_Parse fail, and run
        // then takes failure(), which returns this refusal first.
        m_refusal = Failure{at_line(reason.reason)};
        XML_StopParser(m_parser, XML_FALSE);
    }

    std::string at_line(const std::string& reason) const {
        return m_path + ":" + std::to_string(XML_GetCurrentLineNumber(m_parser)) + ": " + reason;
    }

    // The reader's refusal in the words of the defect where one is known:
    // a NUL, which XML does not allow and which would end a text where it
    // stands, and bytes or references that are not text.
    Failure failure() const {
        if (m_refusal)
            return *m_refusal;
        XML_Error code = XML_GetErrorCode(m_parser);
        int offset = 0, size = 0;
        const char* context = XML_GetInputContext(m_parser, &offset, &size);
        std::string_view here = context && offset < size ? std::string_view(context + offset, size - offset) : "";
        auto reference = code == XML_ERROR_BAD_CHAR_REF ? reference_value(here) : std::nullopt;
        // A NUL byte, or a reference to code point 0, is reported as a NUL. A byte with its high
        // bit set, or a reference from D800 to DFFF, is reported as text that is not UTF-8.
        bool nul = (code == XML_ERROR_INVALID_TOKEN && !here.empty() && here[0] == '\0') || reference == 0u;
        if (nul)
            return Failure{at_line("a NUL character, which XML does not allow in text")};
        bool not_text = (code == XML_ERROR_INVALID_TOKEN && !here.empty() && (here[0] & 0x80) != 0) ||
                        (reference && *reference >= 0xD800 && *reference <= 0xDFFF);
        if (not_text)
            return Failure{at_line("text that is not valid UTF-8")};
        return Failure{at_line(XML_ErrorString(code))};
    }

    const std::string& m_path;
    BackupReader::Handler& m_handler;
    XML_Parser m_parser;
    SurrogateReferences m_references;
    int m_depth = 0;
    std::optional<Failure> m_refusal;
};

// Whether the byte ends a tag name: the tag "<sms" but not "<smses".
bool ends_name(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>'; }

}  // namespace

const char* BackupAttributes::find(std::string_view name) const {
    // Linear scan of expat's null-terminated pair array. The first attribute with the name wins.
    for (const char** pair = m_pairs; *pair; pair += 2) {
        if (name == pair[0])
            return pair[1];
    }
    return nullptr;
}

int BackupAttributes::unknown(std::initializer_list<std::string_view> known) const {
    int count = 0;
    for (const char** pair = m_pairs; *pair; pair += 2) {
        bool listed = false;
        for (auto name : known)
            listed = listed || name == pair[0];
        count += listed ? 0 : 1;
    }
    return count;
}

Expected<void> BackupReader::read(const std::string& path, Handler& handler) {
    Parse parse(path, handler);
    return parse.run();
}

Expected<std::size_t> BackupReader::count_records(const std::string& path, const std::function<bool()>& keep_going) {
    auto source = BackupSource::open(path);
    if (!source)
        return Failure{source.error()};
    // The tail of the last piece goes before the next, so that a tag cut
    // in two is still seen once.
    constexpr std::size_t tail = 4;
    std::vector<char> buffer(tail + piece_size);
    std::size_t kept = 0;
    std::size_t records = 0;
    for (int pieces = 0;; ++pieces) {
        // When a callback is given, it is asked at pieces 0, 64, 128 and so on.
        if (pieces % ask_every_pieces == 0 && keep_going && !keep_going())
            return Failure{path + ": interrupted"};
        auto got = source->read(buffer.data() + kept, piece_size);
        if (!got)
            return Failure{got.error()};
        std::size_t size = kept + *got;
        const char* text = buffer.data();
        // Only a tag that is whole (its name and the byte after it) counts here.
        std::size_t whole = *got == 0 ? size : (size > tail ? size - tail : 0);
        for (const char* at = static_cast<const char*>(std::memchr(text, '<', whole)); at;
             at = static_cast<const char*>(std::memchr(at + 1, '<', whole - (at + 1 - text)))) {
            std::size_t left = size - static_cast<std::size_t>(at - text);
            // The byte after "sms" or "mms" must end the name, so "<smses" is not counted as a
            // record.
            if (left >= 5 && (std::memcmp(at + 1, "sms", 3) == 0 || std::memcmp(at + 1, "mms", 3) == 0) &&
                ends_name(at[4]))
                ++records;
        }
        if (*got == 0)
            return records;
        kept = size - whole;
        std::memmove(buffer.data(), buffer.data() + whole, kept);
    }
}

}  // namespace parlex

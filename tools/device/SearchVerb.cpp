/*
 * Implements the search verb: it joins the typed words into one query, builds the message search
 * index on first use, and prints the newest matching messages as tab-separated lines or as a JSON
 * list. run_search reads contact names first. Then, under the database lock, it builds the index
 * if needed and runs MessageSearch::find with the limit and an optional chat filter. Printing
 * happens after the lock is released.
 */
#include <cstdio>

#include "messaging/contacts/ContactStore.h"
#include "messaging/model/Chat.h"
#include "messaging/model/ContactNames.h"
#include "messaging/settings/DeviceNetwork.h"
#include "messaging/store/MessageSearch.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "platform/Unicode.h"
#include "tools/device/DeviceTool.h"
#include "tools/device/OpenDevice.h"
#include "tools/device/ProgressLine.h"
#include "tools/device/VerbOptions.h"

namespace parlex::device_tool {

namespace {

// Number of hits printed when --limit is not given.
constexpr long default_limit = 50;

// The messages of a store made before the search index existed are
// indexed once, on the first search.
bool index_is_built(platform::Platform& device) {
    MessageSearch search(device.database().sqlite());
    if (search.unindexed() == 0)
        return true;
    ProgressLine progress("indexing", "messages");
    auto built = search.build_index([&](std::size_t done, std::size_t total) {
        progress.show(done, total);
        return !stop_requested();
    });
    progress.clear();
    if (!built)
        fail("search: " + built.error());
    return built.ok();
}

// The excerpt with each matched word between "[" and "]".
std::u16string marked(const SearchExcerpt& excerpt) {
    // Copies the text between matches and wraps each match in brackets; matches must be in
    // ascending, non-overlapping order within the text. Example: "hello world" with a match at 6
    // of length 5 gives "hello [world]".
    std::u16string text;
    std::size_t at = 0;
    for (auto& match : excerpt.matches) {
        text.append(excerpt.text, at, match.start - at);
        text += u"[" + excerpt.text.substr(match.start, match.length) + u"]";
        at = match.start + match.length;
    }
    text.append(excerpt.text, at);
    return text;
}

void print_json(const std::vector<SearchHit>& hits, ContactNames& names) {
    // Writes "[]" when there are no hits; otherwise each object goes on its own line, with a comma
    // before all but the first, and the closing "]" goes on a line of its own.
    std::printf("[");
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const SearchHit& hit = hits[i];
        std::string matches;
        // matches becomes pairs such as "[0,4],[10,3]", each a start and length in the excerpt,
        // placed inside the outer brackets.
        for (auto& match : hit.excerpt.matches)
            matches += (matches.empty() ? "[" : ",[") + std::to_string(match.start) + "," +
                       std::to_string(match.length) + "]";
        std::printf("%s\n {\"id\": \"%s\", \"time\": \"%s\", \"number\": %s, \"name\": %s, \"from_me\": %s,"
                    " \"text\": %s, \"excerpt\": %s, \"matches\": [%s]}",
                    i ? "," : "", StoreWriter::to_hex(hit.id).c_str(),
                    DeviceNetwork::format_iso8601(hit.modified_utc).c_str(), json_string(hit.number).c_str(),
                    json_string(names.name_of(hit.number)).c_str(),
                    (hit.flags & message_flag::from_me) ? "true" : "false", json_string(hit.text).c_str(),
                    json_string(hit.excerpt.text).c_str(), matches.c_str());
    }
    std::printf("%s]\n", hits.empty() ? "" : "\n");
}

int run_search(const std::vector<std::string>& args) {
    auto options = VerbOptions::parse(args, {"--chat", "--limit"}, {"--json"});
    if (!options || options->positional().empty())
        return fail("search: " + (options ? "say what to search for" : options.error()) +
                    " (see parlex-device search --help)");
    // Words are joined with single spaces: "search cafe au lait" looks for "cafe au lait".
    std::string typed;
    for (auto& word : options->positional())
        typed += (typed.empty() ? "" : " ") + word;
    long limit = default_limit;
    if (auto text = options->value("--limit")) {
        auto number = parse_number(*text, 1, 1000000);
        if (!number)
            return fail("search: --limit takes a number from 1 to 1000000");
        limit = *number;
    }
    auto device = open_device();
    if (!device)
        return 1;
    // Interrupts are caught before indexing, so the index build's callback can stop on one.
    stop_on_interrupt();
    // Contact names are read before the lock and are used only for printing.
    ContactNames names(ContactStore(nullptr, &device->database(), nullptr).read_all());
    // Starts as an empty list so that hits outlives the locked block below.
    platform::Expected<std::vector<SearchHit>> hits = std::vector<SearchHit>{};
    {
        // The lock covers the index build and the query, and it is released before printing.
        platform::DatabaseLock lock(device->database());
        if (!index_is_built(*device))
            return 1;
        MessageSearch::Options find;
        find.limit = static_cast<std::size_t>(limit);
        if (auto number = options->value("--chat")) {
            // The filter compares chat keys, so the given number matches every message whose
            // number chat_key maps to the same key.
            std::u16string key = chat_key(platform::widen_utf8(*number));
            find.in_chat = [key](const std::u16string& other) { return chat_key(other) == key; };
        }
        hits = MessageSearch(device->database().sqlite()).find(platform::widen_utf8(typed), find);
    }
    if (!hits)
        return fail("search: " + hits.error());
    // A failure recorded on the device during the read fails the search even after find succeeded.
    if (auto failure = read_failure(*device))
        return fail("search: " + *failure);
    if (options->has("--json")) {
        print_json(*hits, names);
        return 0;
    }
    for (auto& hit : *hits) {
        std::u16string name = names.name_of(hit.number);
        // The other side reads "to NUMBER" for a sent message and "from NUMBER" for a received
        // one, with " (NAME)" added when the contact has a name.
        std::u16string party = ((hit.flags & message_flag::from_me) ? u"to " : u"from ") + hit.number;
        if (!name.empty())
            party += u" (" + name + u")";
        std::printf("%s\t%s\t%s\t%s\n", StoreWriter::to_hex(hit.id).c_str(),
                    DeviceNetwork::format_iso8601(hit.modified_utc).c_str(), escaped(party).c_str(),
                    escaped(marked(hit.excerpt)).c_str());
    }
    return 0;
}

Verb search_verb({"search", "find messages by the words of their text",
                  "usage: parlex-device search WORDS... [--chat NUMBER] [--limit N] [--json]\n"
                  "Prints the messages whose text holds every word given, each as the start of a\n"
                  "word, whatever its case and accents (\"cafe\" finds \"Café\", \"еще\" finds\n"
                  "\"ещё\"), newest first: identifier, time (UTC), the other side and a line of\n"
                  "the text around the first match, matched words in [brackets], tab-separated.\n"
                  "Quotes and stars are searched for as text. --chat keeps the messages of one\n"
                  "number's chat; --limit says how many to print (50 unless said); --json prints\n"
                  "a JSON list with the whole text and the matched words' places in the excerpt.\n"
                  "A store made before the search index is indexed once first, with progress.\n",
                  run_search});

}  // namespace
}  // namespace parlex::device_tool

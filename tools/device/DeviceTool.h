#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace parlex::device_tool {

// One verb of parlex-device ("init", "reg", "deliver", ...). Each verb
// lives in a file of its own and registers itself with a static Verb.
struct VerbInfo {
    const char* name;
    const char* summary;  // one line for the verb list
    const char* usage;    // the full --help text
    // Runs with the words after the verb; returns the exit status.
    std::function<int(const std::vector<std::string>& args)> run;
};

class Verb {
public:
    explicit Verb(VerbInfo info);
};

const std::vector<VerbInfo>& verbs();

// Reports an error on standard error as "parlex-device: <message>" and
// returns the failure status for the verb to return.
int fail(const std::string& message);
inline constexpr int exit_usage = 2;

// A count with its noun, singular for one: "1 message", "16 messages".
std::string counted(long long count, const char* one, const char* many);

// The text as UTF-8 on one line that reads back unambiguously: a tab, a line
// end, a carriage return and a backslash become \t, \n, \r and \\, other
// control characters \xNN. Backslash::Keep leaves backslashes as they are,
// for key paths, whose separators they are.
enum class Backslash { Escape, Keep };
std::string escaped(const std::u16string& text, Backslash backslash = Backslash::Escape);

// A JSON string of the text. Every control character is escaped, DEL and
// the C1 controls (two bytes in UTF-8) too: a terminal may act on any.
std::string json_string(const std::u16string& text);

// True when args asks for help: --help or -h before any option, since a
// word after an option may be that option's value.
bool wants_help(const std::vector<std::string>& args);
// True for --help and -h.
bool is_help_word(const std::string& word);

// The decimal number the whole text spells, when it lies from low to high.
std::optional<long> parse_number(const std::string& text, long low, long high);

// Makes SIGINT and SIGTERM ask a verb that runs until interrupted to stop;
// stop_requested tells whether one has arrived since.
void stop_on_interrupt();
bool stop_requested();

}  // namespace parlex::device_tool

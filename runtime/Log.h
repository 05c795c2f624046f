#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parlex {

// A byte sink for UTF-16 text: the diagnostic log. A log statement is
// log_stream() followed by chained insertions, usually ending in "\n";
// each insertion is one write, nothing is added between them.
class LogStream {
public:
    virtual ~LogStream() = default;
    virtual void write(const char16_t* first, const char16_t* last) = 0;
    virtual void flush() = 0;
    // A sink that throws everything away: insertions skip formatting.
    bool discards() const { return m_discards; }

protected:
    explicit LogStream(bool discards = false) : m_discards(discards) {}

private:
    bool m_discards;
};

// The current log: a file sink when the registry value "Log" under
// "HKEY_CURRENT_USER\Software\Korva" is not 0, a null sink otherwise. The
// value is read on every call, so switching takes effect at the next
// statement, and switching on starts a fresh file.
LogStream& log_stream();
// Whether the current log was built for an enabled value.
bool log_enabled();

// The device path of the log file: "/Temp/" followed by the executable's
// file name and ".txt".
std::u16string default_log_path();
// Where a new log file goes. Resolving it may itself log or end the process
// through fatal_error: the log never holds its lock while it resolves the
// path, so such a statement goes to the previous sink (or nowhere) instead
// of waiting for itself. Tests replace the resolver to check exactly that;
// null restores the default. Returns the previous resolver.
using LogPathResolver = std::u16string (*)();
LogPathResolver set_log_path_resolver(LogPathResolver resolver);

LogStream& operator<<(LogStream& log, std::u16string_view text);
LogStream& operator<<(LogStream& log, const char16_t* text);
LogStream& operator<<(LogStream& log, const std::u16string& text);
LogStream& operator<<(LogStream& log, const char* narrow);  // each byte widened
LogStream& operator<<(LogStream& log, const std::string& narrow);
LogStream& operator<<(LogStream& log, char16_t character);
LogStream& operator<<(LogStream& log, int value);
LogStream& operator<<(LogStream& log, unsigned value);
LogStream& operator<<(LogStream& log, long value);
LogStream& operator<<(LogStream& log, unsigned long value);
LogStream& operator<<(LogStream& log, long long value);
LogStream& operator<<(LogStream& log, unsigned long long value);
LogStream& operator<<(LogStream& log, double value);
LogStream& operator<<(LogStream& log, bool value);

// Logs "Gluck: " + message + " @ " + place, flushes the log and ends the
// process at once with a failure status; no destructors run.
[[noreturn]] void fatal_error(std::string_view place, std::string_view message);
[[noreturn]] void fatal_error(std::u16string_view place, std::u16string_view message);

// The exit status of a process ended by fatal_error.
inline constexpr int fatal_exit_status = 3;

}  // namespace parlex

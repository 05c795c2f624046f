#include "runtime/Log.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "platform/Platform.h"
#include "runtime/File.h"
#include "runtime/Paths.h"
#include "runtime/RegistryAccess.h"
#include "runtime/TextUtils.h"

namespace parlex {

namespace {

class NullLogStream final : public LogStream {
public:
    NullLogStream() : LogStream(true) {}
    void write(const char16_t*, const char16_t*) override {}
    void flush() override {}
};

class FileLogStream final : public LogStream {
public:
    explicit FileLogStream(std::u16string_view path) {
        m_file.open(path, FileMode::Write);
        if (m_file.is_open() && m_file.size() == 0) {
            const std::uint8_t bom[2] = {0xFF, 0xFE};
            m_file.write(bom, 2);
        }
    }
    void write(const char16_t* first, const char16_t* last) override {
        std::lock_guard lock(m_mutex);
        m_bytes.clear();
        for (const char16_t* c = first; c != last; ++c) {
            m_bytes.push_back(static_cast<std::uint8_t>(*c & 0xFF));
            m_bytes.push_back(static_cast<std::uint8_t>(*c >> 8));
        }
        m_file.write(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()));
    }
    void flush() override {
        std::lock_guard lock(m_mutex);
        m_file.flush();
    }
    void close() {
        std::lock_guard lock(m_mutex);
        m_file.close();
    }

private:
    std::mutex m_mutex;
    File m_file;
    std::vector<std::uint8_t> m_bytes;
};

struct Logger {
    // Guards the members below; never held while a sink is being built.
    std::mutex mutex;
    LogStream* current = nullptr;
    bool enabled = false;
    // The device the sink was built for; another device gets a sink of its own.
    std::string device;
    // When the switch was last read, and the registry changes counted then.
    // Another program (the device tool) may turn the log on or off, so the
    // switch is read again after a while; a change made in this process
    // makes it read again at once.
    std::chrono::steady_clock::time_point switch_read;
    std::uint64_t switch_changes = 0;
    // Replaced sinks stay allocated (closed) so that a statement another
    // thread is in the middle of never writes into freed memory.
    std::vector<std::unique_ptr<LogStream>> sinks;
    // Serialises building sinks between threads, so that two of them never
    // truncate the same file one after the other.
    std::mutex building;
    LogPathResolver resolver = default_log_path;
};

Logger& logger() {
    static Logger* instance = new Logger();  // lives until the process ends
    return *instance;
}

// Set while this thread builds a sink: resolving the log's path and opening
// its file may log (or end the process through fatal_error), and those
// statements must not wait for the sink they are part of building.
thread_local bool t_building_sink = false;

// How long the log switch read from the registry is trusted.
constexpr std::chrono::milliseconds switch_lifetime{1000};

class BuildingSink {
public:
    BuildingSink() { t_building_sink = true; }
    ~BuildingSink() { t_building_sink = false; }
    BuildingSink(const BuildingSink&) = delete;
    BuildingSink& operator=(const BuildingSink&) = delete;
};

// What a statement made while its own thread builds a sink writes to: the
// sink being replaced while it is still there, else nothing.
LogStream& sink_while_building(Logger& state) {
    static NullLogStream nothing;
    std::lock_guard lock(state.mutex);
    return state.current ? *state.current : nothing;
}

LogStream& write_text(LogStream& log, std::u16string_view text) {
    log.write(text.data(), text.data() + text.size());
    return log;
}

LogStream& write_narrow(LogStream& log, std::string_view narrow) {
    return log.discards() ? log : write_text(log, narrow_to_wide(narrow));
}

template <typename T>
LogStream& write_number(LogStream& log, T value) {
    return log.discards() ? log : write_text(log, number_to_text(value));
}

}  // namespace

std::u16string default_log_path() { return u"/Temp/" + expand_path(u"%app_name%.txt"); }

LogPathResolver set_log_path_resolver(LogPathResolver resolver) {
    Logger& state = logger();
    std::lock_guard lock(state.building);
    LogPathResolver previous = state.resolver;
    state.resolver = resolver ? resolver : default_log_path;
    return previous;
}

LogStream& log_stream() {
    Logger& state = logger();
    auto now = std::chrono::steady_clock::now();
    std::uint64_t changes = platform::Registry::changes();
    {
        std::lock_guard lock(state.mutex);
        if (state.current && state.switch_changes == changes && now - state.switch_read < switch_lifetime)
            return *state.current;
    }
    std::uint32_t value = 0;
    reg_read_dword(vendor_key, u"Log", value);
    bool enabled = value != 0;
    std::string device = platform::Platform::exists() ? platform::Platform::instance().device().root().string() : "";
    auto current_fits = [&] { return state.current && state.enabled == enabled && state.device == device; };
    {
        std::lock_guard lock(state.mutex);
        if (current_fits()) {
            state.switch_read = now;
            state.switch_changes = changes;
            return *state.current;
        }
    }
    if (t_building_sink)
        return sink_while_building(state);

    // The new sink is made outside the state's lock: its path and its file
    // may log on their way.
    std::lock_guard building(state.building);
    {
        std::lock_guard lock(state.mutex);
        if (current_fits())
            return *state.current;  // another thread built it meanwhile
    }
    std::unique_ptr<LogStream> sink;
    {
        BuildingSink guard;
        if (enabled)
            sink = std::make_unique<FileLogStream>(state.resolver());
        else
            sink = std::make_unique<NullLogStream>();
    }
    std::lock_guard lock(state.mutex);
    if (auto* file = dynamic_cast<FileLogStream*>(state.current))
        file->close();
    state.current = sink.get();
    state.enabled = enabled;
    state.device = device;
    state.switch_read = now;
    state.switch_changes = changes;
    state.sinks.push_back(std::move(sink));
    return *state.current;
}

bool log_enabled() {
    Logger& state = logger();
    std::lock_guard lock(state.mutex);
    return state.current && state.enabled;
}

LogStream& operator<<(LogStream& log, std::u16string_view text) { return write_text(log, text); }
LogStream& operator<<(LogStream& log, const char16_t* text) {
    return write_text(log, text ? std::u16string_view(text) : std::u16string_view());
}
LogStream& operator<<(LogStream& log, const std::u16string& text) { return write_text(log, text); }
LogStream& operator<<(LogStream& log, const char* narrow) {
    return write_narrow(log, narrow ? std::string_view(narrow) : std::string_view());
}
LogStream& operator<<(LogStream& log, const std::string& narrow) { return write_narrow(log, narrow); }
LogStream& operator<<(LogStream& log, char16_t character) { return write_text(log, std::u16string_view(&character, 1)); }
LogStream& operator<<(LogStream& log, int value) { return write_number(log, value); }
LogStream& operator<<(LogStream& log, unsigned value) { return write_number(log, value); }
LogStream& operator<<(LogStream& log, long value) { return write_number(log, value); }
LogStream& operator<<(LogStream& log, unsigned long value) { return write_number(log, value); }
LogStream& operator<<(LogStream& log, long long value) { return write_number(log, value); }
LogStream& operator<<(LogStream& log, unsigned long long value) { return write_number(log, value); }
LogStream& operator<<(LogStream& log, double value) { return write_number(log, value); }
LogStream& operator<<(LogStream& log, bool value) { return write_narrow(log, value ? "true" : "false"); }

void fatal_error(std::string_view place, std::string_view message) {
    LogStream& log = log_stream();
    log << "Gluck: " << std::string(message) << " @ " << std::string(place) << "\n";
    log.flush();
    std::fprintf(stderr, "parlex: fatal: %.*s @ %.*s\n", static_cast<int>(message.size()), message.data(),
                 static_cast<int>(place.size()), place.data());
    _exit(fatal_exit_status);
}

void fatal_error(std::u16string_view place, std::u16string_view message) {
    LogStream& log = log_stream();
    log << "Gluck: " << message << " @ " << place << "\n";
    log.flush();
    _exit(fatal_exit_status);
}

}  // namespace parlex

/*
 * Exercises the log through a TestDevice. The log stays silent until switched on, then writes
 * UTF-16 little-endian text behind a byte-order mark to a file only its owner may read. A fatal
 * error logs one line, and the process then exits with fatal_exit_status. The path resolver can be
 * swapped, and the tests show it may itself log, or end the process, while the sink is being
 * replaced. A stopwatch test drives the device's clock to check lap and elapsed times.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "runtime/Log.h"
#include "runtime/Stopwatch.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

TEST(LogTest, OffByDefaultWritesNothing) {
    testing::TestDevice device;
    log_stream() << "nothing " << 1 << "\n";
    EXPECT_FALSE(std::filesystem::exists(device.log_path()));
    EXPECT_FALSE(log_enabled());
}

TEST(LogTest, SwitchingOnStartsAFreshUtf16FileWithByteOrderMark) {
    testing::TestDevice device;
    log_stream() << "before\n";
    device.set_log(true);
    // Each value is rendered as a stream renders it: the double fixed with six decimals, the bool
    // as a word, the u16 text unchanged. The line written before switching on is absent.
    log_stream() << "value=" << -5 << " big=" << 123456789012LL << " half=" << 0.5 << " yes=" << true << u" ж" << "\n";
    EXPECT_TRUE(log_enabled());
    std::string bytes = testing::read_file(device.log_path());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
    EXPECT_EQ(device.log_text(), "value=-5 big=123456789012 half=0.500000 yes=true ж\n");

    struct stat info {};
    ASSERT_EQ(stat(device.log_path().c_str(), &info), 0);
    // Owner read and write only, checked on the file the switch created.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the log may hold message texts";

    // Switching off and on again truncates. Both the earlier contents and the line written while
    // off are gone.
    device.set_log(false);
    log_stream() << "after off\n";
    device.set_log(true);
    log_stream() << "again\n";
    EXPECT_EQ(device.log_text(), "again\n") << "switching on again starts a new, empty file";
}

TEST(LogTest, NarrowTextIsWidenedBytewise) {
    testing::TestDevice device;
    device.set_log(true);
    log_stream() << "abc" << std::string("\xE9") << "\n";
    std::string bytes = testing::read_file(device.log_path());
    // Two bytes of mark plus five two-byte characters (a, b, c, the 0xE9 byte and the newline)
    // make 12. The fourth character sits at offset 2 + 3 * 2 = 8 as 0xE9 then 0, widened byte by
    // byte with no UTF-8 decoding.
    ASSERT_EQ(bytes.size(), 2u + 5u * 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2 + 3 * 2]), 0xE9);
    EXPECT_EQ(bytes[2 + 3 * 2 + 1], 0);
}

TEST(LogDeathTest, FatalErrorLogsOneLineAndFailsTheProcess) {
    testing::TestDevice device;
    device.set_log(true);
    EXPECT_EXIT(fatal_error("get_app_path()", "path is more then MAX_PATH long"),
                ::testing::ExitedWithCode(fatal_exit_status), "path is more then MAX_PATH long");
    // The log keeps the line that led to the exit, as Gluck: message @ context.
    EXPECT_EQ(device.log_text(), "Gluck: path is more then MAX_PATH long @ get_app_path()\n");
}

// Resolvers that do what resolving the real path may do: log on the way,
// or find the path unusable and end the process.
std::u16string logging_resolver() {
    log_stream() << "resolving the log path\n";
    return default_log_path();
}

[[noreturn]] std::u16string failing_resolver() { fatal_error("get_app_path()", "path is more then MAX_PATH long"); }

class RestoreResolver {
public:
    // Clears the resolver with nullptr on every exit from the test, an early assertion failure
    // included, so later tests do not inherit logging_resolver.
    ~RestoreResolver() { set_log_path_resolver(nullptr); }
};

TEST(LogTest, ResolvingThePathMayLogWithoutWaitingForItself) {
    testing::TestDevice device;
    RestoreResolver restore;
    set_log_path_resolver(logging_resolver);
    device.set_log(true);
    log_stream() << "first\n";
    // Only the line after the switch survives, so the resolver's own line went to the old sink,
    // and resolving did not block on the log it was resolving.
    EXPECT_EQ(device.log_text(), "first\n") << "the resolver's own line goes to the sink being replaced";
}

TEST(LogDeathTest, AFatalErrorWhileResolvingThePathEndsTheProcess) {
    testing::TestDevice device;
    device.set_log(true);
    // The death-test body runs in a child process, so the swap to failing_resolver never takes
    // hold in the parent.
    EXPECT_EXIT(
        {
            set_log_path_resolver(failing_resolver);
            log_stream() << "never written\n";
        },
        ::testing::ExitedWithCode(fatal_exit_status), "path is more then MAX_PATH long");
}

TEST(StopwatchTest, LapsMeasureFromTheLastLap) {
    testing::TestDevice device;
    Stopwatch watch;
    // A new Stopwatch laps 0 before the clock moves. Each later lap returns the milliseconds since
    // the previous lap, not since construction.
    EXPECT_EQ(watch.lap(), 0u);
    device.clock().advance(250);
    EXPECT_EQ(watch.lap(), 250u);
    device.clock().advance(40);
    EXPECT_EQ(watch.lap(), 40u);

    SecondsStopwatch seconds;
    device.clock().advance(1500);
    EXPECT_DOUBLE_EQ(seconds.elapsed(), 1.5);
    // elapsed does not move the lap point: the first lap still reports the full 1.5 s, and only
    // the next one starts from there, giving 0.5.
    EXPECT_DOUBLE_EQ(seconds.lap(), 1.5);
    device.clock().advance(500);
    EXPECT_DOUBLE_EQ(seconds.lap(), 0.5);
}

}  // namespace
}  // namespace parlex

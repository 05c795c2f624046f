/*
 * Tests the single-instance machinery: a Unix-socket server that takes hand-overs framed as a
 * four-byte little-endian byte count followed by UTF-16 text, the choice of where that socket
 * lives, a log throttle and a two-stage instance lock. Each server test passes callbacks that push
 * into mutex-guarded vectors. It drives the server from the test thread with hand_over or raw
 * writes, stops it, and then reads what was collected under the same mutex. Timing tests give the
 * server a VirtualClock through time_of, so deadlines pass only when the test advances it.
 * SocketPlaceTest points XDG_RUNTIME_DIR at a temporary folder and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>

#include "platform/Clock.h"
#include "platform/InstanceChannel.h"
#include "tests/support/TestDevice.h"

namespace parlex::platform {
namespace {

// Sends raw bytes as a misbehaving peer would.
void send_raw(const std::filesystem::path& socket_path, const std::string& bytes) {
    // The address is built directly. strncpy copies at most sizeof(sun_path) - 1 bytes, so the
    // zero left by the value-initialised struct ends the path.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Half-closing the write side gives the server end of stream after a short message, so it does
    // not wait for more bytes.
    shutdown(fd, SHUT_WR);
    char answer = 0;
    // A read of 0 (closed) or -1 both pass; only a byte arriving counts as an answer.
    EXPECT_LE(read(fd, &answer, 1), 0) << "a rejected hand-over gets no answer";
    close(fd);
}

// Encodes a count as four bytes, least significant first. For example, 70000 is 0x11170, giving
// the bytes 0x70, 0x11, 0x01, 0x00.
std::string header(std::uint32_t bytes) {
    return std::string{static_cast<char>(bytes & 0xFF), static_cast<char>((bytes >> 8) & 0xFF),
                       static_cast<char>((bytes >> 16) & 0xFF), static_cast<char>(bytes >> 24)};
}

TEST(InstanceChannelTest, DeliversAndRejectsMalformedHandOvers) {
    auto root = testing::make_temp_dir("parlex-socket");
    std::string refusal;
    auto path = instance_socket_path(root, "TavrinClass_Parlex", refusal);
    // With no server listening yet, hand_over reports NoInstance instead of failing.
    EXPECT_EQ(hand_over(path, u"open:1"), HandOverResult::NoInstance);

    std::mutex mutex;
    std::vector<std::u16string> received;
    std::vector<std::string> rejected;
    InstanceServer server;
    // The callbacks can run while the test thread is busy elsewhere, hence the mutex around both
    // vectors.
    ASSERT_TRUE(server.start(
        path,
        [&](std::u16string text) {
            std::lock_guard lock(mutex);
            received.push_back(std::move(text));
        },
        [&](const std::string& reason) {
            std::lock_guard lock(mutex);
            rejected.push_back(reason);
        }));
    // The socket file is readable and writable by its owner only.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // These are four malformed peers in order: 3 bytes is an odd byte count, 70000 is over the
    // server's limit, 10 bytes are announced but 4 sent, and a lone byte is too short to be a
    // header.
    send_raw(path, header(3) + "abc");
    send_raw(path, header(70000));
    send_raw(path, header(10) + "abcd");
    send_raw(path, "\x01");
    // Valid hand-overs after the bad ones show that the server goes on accepting. The second one
    // carries non-ASCII text.
    EXPECT_EQ(hand_over(path, u"open:+79123456789"), HandOverResult::Delivered);
    EXPECT_EQ(hand_over(path, u"Привет"), HandOverResult::Delivered);
    server.stop();
    EXPECT_FALSE(std::filesystem::exists(path));

    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 2u) << "the server kept working after the bad ones";
    EXPECT_EQ(received[0], u"open:+79123456789");
    EXPECT_EQ(received[1], u"Привет");
    // The indices follow the order of the send_raw calls above.
    ASSERT_EQ(rejected.size(), 4u);
    EXPECT_NE(rejected[0].find("odd"), std::string::npos);
    EXPECT_NE(rejected[1].find("over the limit"), std::string::npos);
    EXPECT_NE(rejected[2].find("incomplete"), std::string::npos);
    EXPECT_NE(rejected[3].find("incomplete"), std::string::npos);
    std::filesystem::remove_all(root);
}

// Collects what a server hands on, for checks from the test thread.
struct Collected {
    std::mutex mutex;
    std::vector<std::u16string> received;
    std::vector<std::string> rejected;

    // Holds the same collecting callbacks as the first test, for fixture tests. Hold mutex when
    // reading the vectors.
    bool start(InstanceServer& server, const std::filesystem::path& path) {
        return server.start(
            path,
            [this](std::u16string text) {
                std::lock_guard lock(mutex);
                received.push_back(std::move(text));
            },
            [this](const std::string& reason) {
                std::lock_guard lock(mutex);
                rejected.push_back(reason);
            });
    }
};

// Uses socket_address from the code under test, so the peer reaches the address the server bound.
// EXPECT is used because ASSERT cannot appear in a function that returns a value. The caller
// closes the descriptor.
int connect_to(const std::filesystem::path& socket_path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    EXPECT_TRUE(socket_address(socket_path, address));
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    return fd;
}

// True when the server closed the connection; the limit is only a safety
// net for a server that never does.
bool closed_by_server(int fd, std::chrono::milliseconds limit = std::chrono::minutes(1)) {
    pollfd wait{fd, POLLIN, 0};
    char byte = 0;
    // A readable event whose read yields 0 or an error means the server closed. A poll timeout
    // returns 0, which gives false.
    return poll(&wait, 1, static_cast<int>(limit.count())) == 1 && read(fd, &byte, 1) <= 0;
}

// True when the connection is open and has nothing to read at this moment.
bool open_and_quiet(int fd) {
    pollfd wait{fd, POLLIN, 0};
    // A zero timeout makes poll return at once; 0 means no data and no hang-up pending.
    return poll(&wait, 1, 0) == 0;
}

// The server's time in these tests: a virtual clock that moves only when
// the test moves it, so that no deadline passes by chance on a busy machine.
InstanceServer::Now time_of(const VirtualClock& clock) {
    // Captures the clock by reference, so the VirtualClock must outlive any server using it.
    // tick_count is taken as milliseconds.
    return [&clock] { return InstanceServer::Clock::time_point(std::chrono::milliseconds(clock.tick_count())); };
}

class InstanceServerTest : public ::testing::Test {
protected:
    std::filesystem::path root = testing::make_temp_dir("parlex-server");
    // Members are initialised in declaration order, so path can build on root.
    std::filesystem::path path = root / "TavrinClass_Parlex.socket";
    VirtualClock clock;
    ~InstanceServerTest() override { std::filesystem::remove_all(root); }
};

TEST_F(InstanceServerTest, ASlowPeerNeitherHoldsOthersNorOutlivesItsDeadline) {
    // The first setting is the per-message deadline, 400 ms here, read only through the virtual
    // clock.
    InstanceServer server({std::chrono::milliseconds(400)}, time_of(clock));
    Collected collected;
    ASSERT_TRUE(collected.start(server, path));
    // Announces 1000 bytes and then sends one now and then: each read is
    // quick, the whole message never comes.
    int slow = connect_to(path);
    // Only the header goes out, announcing 1000 bytes. One byte follows, so the message stays
    // incomplete.
    ASSERT_EQ(write(slow, header(1000).data(), 4), 4);
    // MSG_NOSIGNAL keeps a write to a closed connection from raising SIGPIPE and ending the test
    // process.
    ASSERT_EQ(send(slow, "a", 1, MSG_NOSIGNAL), 1);
    // No time passes, so the slow peer is surely still connected meanwhile.
    EXPECT_EQ(hand_over(path, u"open:1"), HandOverResult::Delivered) << "served beside the slow peer";
    EXPECT_TRUE(open_and_quiet(slow));
    // The deadline passes while the peer is still sending: its next byte
    // (which also wakes the server, should it not have looked yet) finds
    // the connection cut.
    clock.advance(400);
    // The result is ignored because the server may already have closed the connection.
    send(slow, "a", 1, MSG_NOSIGNAL);
    EXPECT_TRUE(closed_by_server(slow)) << "the deadline covers the whole message";
    close(slow);
    server.stop();
    std::lock_guard lock(collected.mutex);
    EXPECT_EQ(collected.received, std::vector<std::u16string>{u"open:1"});
    ASSERT_EQ(collected.rejected.size(), 1u);
    EXPECT_EQ(collected.rejected[0], "incomplete hand-over after 400 ms");
}

TEST_F(InstanceServerTest, StopDropsEveryPeerAtOnceWhenAllPlacesAreTaken) {
    // On a clock that stands still no peer's deadline ever comes: a stop
    // that waited on the peers would never end.
    InstanceServer server({std::chrono::minutes(1), 2}, time_of(clock));
    Collected collected;
    ASSERT_TRUE(collected.start(server, path));
    std::vector<int> silent;
    for (int i = 0; i < 5; ++i)
        silent.push_back(connect_to(path));
    // stop runs on another thread, so a hang shows up as a timed-out wait instead of freezing the
    // suite.
    auto stopped = std::async(std::launch::async, [&] { server.stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::minutes(1)), std::future_status::ready) << "shutdown waits on no peer";
    for (int fd : silent) {
        // Every peer is closed by stop, whether it held a place or was still waiting.
        EXPECT_TRUE(closed_by_server(fd));
        close(fd);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(InstanceServerTest, RejectionsAreLoggedAFewAtATimeThenCounted) {
    // After the deadline and places come three rejections logged per one-minute interval. This
    // server uses the real clock.
    InstanceServer server({std::chrono::milliseconds(2000), 8, 3, std::chrono::minutes(1)});
    Collected collected;
    ASSERT_TRUE(collected.start(server, path));
    for (int i = 0; i < 10; ++i)
        send_raw(path, header(3) + "abc");
    EXPECT_EQ(hand_over(path, u"still served"), HandOverResult::Delivered);
    server.stop();
    std::lock_guard lock(collected.mutex);
    EXPECT_EQ(collected.received.size(), 1u);
    // Ten rejections give three logged reasons and one summary of the other seven. The interval
    // cannot end during the test, so the summary comes out at stop.
    ASSERT_EQ(collected.rejected.size(), 4u);
    EXPECT_EQ(collected.rejected[2], "hand-over of an odd byte count 3");
    EXPECT_EQ(collected.rejected[3], "7 more hand-overs rejected, not logged one by one");
}

TEST(LogThrottleTest, LogsTheFirstOfAnIntervalAndCountsTheRest) {
    using namespace std::chrono_literals;
    // Admits two events per 60-second interval.
    LogThrottle throttle(2, 60s);
    LogThrottle::Clock::time_point t0{};
    std::vector<bool> admitted;
    for (int i = 0; i < 5; ++i)
        admitted.push_back(throttle.admit(t0 + i * 1s));
    EXPECT_EQ(admitted, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(throttle.report_due(), t0 + 60s);
    EXPECT_EQ(throttle.take_held_back(t0 + 59s), 0u) << "not before the interval is over";
    // Even past 60s, the unreported events keep the interval open, so this event is held back too.
    EXPECT_FALSE(throttle.admit(t0 + 61s)) << "an interval with events held back lasts until they are reported";
    // The three from the first interval plus the one at 61s make 4. Taking them ends the interval,
    // so the next event is admitted.
    EXPECT_EQ(throttle.take_held_back(t0 + 61s), 4u);
    EXPECT_TRUE(throttle.admit(t0 + 62s));
    // Flush::Now takes the count at once. Nothing is held back, and afterwards no report is due.
    EXPECT_EQ(throttle.take_held_back(t0 + 62s, LogThrottle::Flush::Now), 0u);
    EXPECT_FALSE(throttle.report_due());
}

// The XDG runtime folder of one test, restored afterwards.
class SocketPlaceTest : public ::testing::Test {
protected:
    std::filesystem::path base = testing::make_temp_dir("parlex-place");
    std::filesystem::path runtime = base / "run";
    // Read before the constructor body overrides the variable. Empty means it was unset, and it is
    // unset again on destruction.
    std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";

    SocketPlaceTest() {
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~SocketPlaceTest() override {
        if (saved.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        std::filesystem::remove_all(base);
    }
    // A device folder whose path is exactly the given length.
    std::filesystem::path device_of_length(std::size_t length) {
        // The name fills what remains after base and one separator. For example, a 40-character
        // base and length 129 give 88 'd's. length must exceed base's length plus one.
        auto device = base / std::string(length - base.string().size() - 1, 'd');
        std::filesystem::create_directories(device);
        return device;
    }
};

TEST_F(SocketPlaceTest, ADeviceTooLongForASocketGetsOneNamedAfterItInAPrivateFolder) {
    // A path of 129 characters plus the socket's name cannot fit in sun_path.
    auto device = device_of_length(129);
    std::filesystem::create_symlink(device, base / "link");
    std::string refusal;
    auto path = instance_socket_path(device, "TavrinClass_Parlex", refusal);
    ASSERT_FALSE(path.empty()) << refusal;
    // The socket goes into a parlex folder under the runtime folder, created for the owner only.
    EXPECT_EQ(path.parent_path(), runtime / "parlex");
    EXPECT_EQ(std::filesystem::status(runtime / "parlex").permissions(), std::filesystem::perms::owner_all);
    // The link resolves to the same device folder, so the socket name does not depend on how the
    // path is spelt.
    EXPECT_EQ(instance_socket_path(base / "link", "TavrinClass_Parlex", refusal), path) << "one device, one socket";
    auto other = device_of_length(130);
    EXPECT_NE(instance_socket_path(other, "TavrinClass_Parlex", refusal), path);
    auto short_device = device_of_length(60);
    // A path that fits keeps the socket in the device folder.
    EXPECT_EQ(instance_socket_path(short_device, "TavrinClass_Parlex", refusal),
              short_device / "TavrinClass_Parlex.socket");
}

TEST_F(SocketPlaceTest, ASocketFolderThatIsNotOursAloneIsRefused) {
    auto device = device_of_length(129);
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* named;
    };
    auto elsewhere = base / "elsewhere";
    Case cases[] = {
        {"open to others", [&] { std::filesystem::create_directory(runtime / "parlex");
                                 chmod((runtime / "parlex").c_str(), 0755); }, "mode 0755"},
        {"a link", [&] { std::filesystem::create_directory(elsewhere, base);
                         chmod(elsewhere.c_str(), 0700);
                         std::filesystem::create_directory_symlink(elsewhere, runtime / "parlex"); },
         "a symbolic link"},
    };
    for (auto& c : cases) {
        // Cleared before each case so that one case's folder cannot decide the next.
        std::filesystem::remove_all(runtime / "parlex");
        c.prepare();
        std::string refusal;
        EXPECT_TRUE(instance_socket_path(device, "TavrinClass_Parlex", refusal).empty()) << c.what;
        EXPECT_NE(refusal.find((runtime / "parlex").string()), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.named), std::string::npos) << refusal;
    }
}

TEST(InstanceLockTest, TheRunningLockOutlivesTheStartLock) {
    auto root = testing::make_temp_dir("parlex-lock");
    auto file = root / "TavrinClass_Parlex.lock";
    InstanceLock first;
    InstanceLock second;
    ASSERT_TRUE(first.acquire(file));
    // acquire takes the start lock and claim_running the running lock; release_start gives up only
    // the first.
    ASSERT_TRUE(first.claim_running());
    first.release_start();
    ASSERT_TRUE(second.acquire(file)) << "a later start gets the start lock once the window is up";
    EXPECT_FALSE(second.claim_running()) << "but never runs beside the first";
    // release drops the running lock as well, which lets the second instance run.
    first.release();
    EXPECT_TRUE(second.claim_running());

    // A lock file that is a link is not followed.
    second.release();
    std::filesystem::remove(file);
    std::filesystem::create_symlink(root / "elsewhere", file);
    // acquire refuses the link and creates nothing at its target.
    EXPECT_FALSE(first.acquire(file));
    EXPECT_FALSE(std::filesystem::exists(root / "elsewhere"));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace parlex::platform

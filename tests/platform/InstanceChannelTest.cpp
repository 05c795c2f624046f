#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <condition_variable>

#include "platform/InstanceChannel.h"
#include "tests/support/TestDevice.h"

namespace parlex::platform {
namespace {

// Sends raw bytes as a misbehaving peer would.
void send_raw(const std::filesystem::path& socket_path, const std::string& bytes) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    shutdown(fd, SHUT_WR);
    char answer = 0;
    EXPECT_LE(read(fd, &answer, 1), 0) << "a rejected hand-over gets no answer";
    close(fd);
}

std::string header(std::uint32_t bytes) {
    return std::string{static_cast<char>(bytes & 0xFF), static_cast<char>((bytes >> 8) & 0xFF),
                       static_cast<char>((bytes >> 16) & 0xFF), static_cast<char>(bytes >> 24)};
}

TEST(InstanceChannelTest, DeliversAndRejectsMalformedHandOvers) {
    auto root = testing::make_temp_dir("parlex-socket");
    auto path = instance_socket_path(root, "TavrinClass_Parlex");
    EXPECT_EQ(hand_over(path, u"open:1"), HandOverResult::NoInstance);

    std::mutex mutex;
    std::vector<std::u16string> received;
    std::vector<std::string> rejected;
    InstanceServer server;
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
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    send_raw(path, header(3) + "abc");
    send_raw(path, header(70000));
    send_raw(path, header(10) + "abcd");
    send_raw(path, "\x01");
    EXPECT_EQ(hand_over(path, u"open:+79123456789"), HandOverResult::Delivered);
    EXPECT_EQ(hand_over(path, u"Привет"), HandOverResult::Delivered);
    server.stop();
    EXPECT_FALSE(std::filesystem::exists(path));

    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 2u) << "the server kept working after the bad ones";
    EXPECT_EQ(received[0], u"open:+79123456789");
    EXPECT_EQ(received[1], u"Привет");
    ASSERT_EQ(rejected.size(), 4u);
    EXPECT_NE(rejected[0].find("odd"), std::string::npos);
    EXPECT_NE(rejected[1].find("over the limit"), std::string::npos);
    EXPECT_NE(rejected[2].find("incomplete"), std::string::npos);
    EXPECT_NE(rejected[3].find("incomplete"), std::string::npos);
    std::filesystem::remove_all(root);
}

TEST(InstanceChannelTest, LongDevicePathsUseAPrivateSocketFolder) {
    std::string long_name(150, 'd');
    auto path = instance_socket_path(std::filesystem::path("/tmp") / long_name, "TavrinClass_Parlex");
    EXPECT_LT(path.string().size(), sizeof(sockaddr_un::sun_path));
}

}  // namespace
}  // namespace parlex::platform

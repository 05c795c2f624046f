// The device tool as people and scripts use it: run as its own process on
// a fresh device directory.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/DeviceDatabase.h"
#include "platform/Sqlite.h"

namespace parlex::testing {
namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class DeviceToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = std::filesystem::temp_directory_path() / ("parlex-device-tool-" + std::to_string(::getpid()) + "-" +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // Runs parlex-device with the words, without a shell, on this test's device.
    ToolRun run(std::vector<std::string> words) {
        auto out_path = m_root / "out.txt";
        auto err_path = m_root / "err.txt";
        pid_t child = ::fork();
        if (child == 0) {
            ::setenv("PARLEX_DEVICE", (m_root / "device").c_str(), 1);
            FILE* out = std::freopen(out_path.c_str(), "w", stdout);
            FILE* err = std::freopen(err_path.c_str(), "w", stderr);
            (void)out;
            (void)err;
            std::vector<char*> argv;
            std::string program = PARLEX_DEVICE_TOOL;
            argv.push_back(program.data());
            for (auto& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ToolRun result;
        int status = 0;
        ::waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream out(out_path), err(err_path);
        result.out.assign(std::istreambuf_iterator<char>(out), {});
        result.err.assign(std::istreambuf_iterator<char>(err), {});
        return result;
    }

    std::filesystem::path m_root;
};

TEST_F(DeviceToolTest, DemoDeviceShowsItsChats) {
    ASSERT_EQ(run({"init", "--demo"}).status, 0);
    ToolRun chats = run({"chats", "--json"});
    ASSERT_EQ(chats.status, 0) << chats.err;
    const std::string& json = chats.out;
    // Contact names and labels; national and international forms in one chat.
    EXPECT_NE(json.find("\"title\": \"Дмитрий Соколов\", \"name\": \"Дмитрий Соколов\", \"number\": \"+79165551234\", "
                        "\"key\": \"5551234\", \"label\": \"mobile\""),
              std::string::npos);
    EXPECT_NE(json.find("\"key\": \"5551234\", \"label\": \"mobile\", \"unread\": 1, \"day\""), std::string::npos);
    EXPECT_NE(json.find("\"label\": \"business\""), std::string::npos);
    // Bob's chat holds the group message, his answers, a sent message and its delivery report.
    EXPECT_NE(json.find("\"key\": \"5550177\", \"label\": \"mobile\", \"unread\": 1"), std::string::npos);
    EXPECT_NE(json.find("\"last\": \"Got it. See you!\", \"messages\": 5"), std::string::npos);
    // The group message is in Alice's and Maria's chats too.
    EXPECT_NE(json.find("\"last\": \"Party at my place on Saturday at 8 pm! Bring snacks :)\", \"messages\": 4"),
              std::string::npos);
    EXPECT_NE(json.find("\"last\": \"Спасибо за приглашение, обязательно приду!\", \"messages\": 2"),
              std::string::npos);
    // The cache file it leaves starts with the version and the top chat's name.
    std::ifstream cache(m_root / "device" / "Program Files" / "Parlex" / "cache", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(cache)), {});
    ASSERT_GT(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x00\x00\x00\x0F", 5));  // "Дмитрий Соколов" is 15 units
    EXPECT_NE(run({"init", "--demo"}).status, 0);
}

TEST_F(DeviceToolTest, DeliverStartsTheRegistrationOnce) {
    ASSERT_EQ(run({"init"}).status, 0);
    auto marker = m_root / "started.txt";
    auto script = m_root / "notified.sh";
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << marker.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ASSERT_EQ(run({"notifications", "add", "test", "\"" + script.string() + "\" message"}).status, 0);
    ASSERT_EQ(run({"deliver", "--from", "+15550001", "--text", "hi"}).status, 0);
    std::string content;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(marker);
        content.assign(std::istreambuf_iterator<char>(in), {});
        if (!content.empty())
            break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::ifstream in(marker);
    content.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(content, "message\n");
}

TEST_F(DeviceToolTest, BadInputIsRefused) {
    ASSERT_EQ(run({"init"}).status, 0);
    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    const Case cases[] = {
        {{"deliver", "--text", "x"}, "needs a sender"},
        {{"deliver", "--from", "1", "--text", "\xFF"}, "not valid UTF-8"},
        {{"deliver", "--from", "1", "--text", "x", "--time", "yesterday"}, "is not a time"},
        {{"send", "--to", "1,,2", "--text", "x"}, "an empty number"},
        {{"delete", "zz"}, "is not an identifier"},
        {{"list", "trash"}, "unknown folder"},
        {{"import", (m_root / "missing.xml").string()}, "cannot be read"},
    };
    for (auto& c : cases) {
        ToolRun r = run(c.words);
        EXPECT_NE(r.status, 0) << c.words[0];
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    {
        platform::SqliteDatabase db;
        ASSERT_TRUE(db.open((m_root / "device" / "device.db").string()));
        std::string newer = "PRAGMA user_version=" + std::to_string(platform::DeviceDatabase::current_version() + 1);
        ASSERT_TRUE(db.exec(newer.c_str()));
    }
    ToolRun newer = run({"list"});
    EXPECT_NE(newer.status, 0);
    EXPECT_NE(newer.err.find("newer"), std::string::npos) << newer.err;
}

// A device.db with a page overwritten by random bytes (a small seeded
// store, damaged at the root page of one of its message tables) is an
// error for every verb that reads the store, never a crash, a hang or a
// part of the messages passed off as all of them.
TEST_F(DeviceToolTest, DamagedStoreIsAnErrorForEveryReader) {
    auto database_path = m_root / "device" / "device.db";
    for (const char* damaged : {"messages", "messages_by_folder"}) {
        SCOPED_TRACE(damaged);
        std::filesystem::remove_all(m_root / "device");
        ASSERT_EQ(run({"init"}).status, 0);
        ASSERT_EQ(run({"seed", "--chats", "40", "--messages", "3000"}).status, 0);
        std::int64_t page = 0;
        std::int64_t page_size = 0;
        {
            platform::SqliteDatabase db;
            ASSERT_TRUE(db.open(database_path.string()));
            platform::SqliteStatement root(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size)"
                                               " FROM sqlite_schema WHERE name = ?");
            root.bind_utf8(1, damaged);
            ASSERT_EQ(root.step(), platform::SqliteStatement::Step::Row);
            page = root.int64(0);
            page_size = root.int64(1);
        }
        {
            std::fstream file(database_path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp((page - 1) * page_size);
            std::mt19937 random(static_cast<unsigned>(page));
            for (int i = 0; i < 200; ++i)
                file.put(static_cast<char>(random() & 0xFF));
            ASSERT_TRUE(file.good());
        }
        auto exported = m_root / "export.xml";
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"chats"}, {"list"}, {"export", exported.string()}}) {
            ToolRun r = run(words);
            EXPECT_EQ(r.status, 1) << words[0];
            EXPECT_NE(r.err.find("parlex-device: " + words[0] + ": device.db cannot be read: "), std::string::npos)
                << words[0] << ": " << r.err;
        }
        EXPECT_FALSE(std::filesystem::exists(exported));
        EXPECT_FALSE(std::filesystem::exists(m_root / "device" / "Program Files" / "Parlex" / "cache"));
    }
}

// A message sent without a transport waits in the outbox and shows in its
// chat at every start, not at every other one.
TEST_F(DeviceToolTest, UnsentMessageShowsInEveryChatsRun) {
    ASSERT_EQ(run({"init"}).status, 0);
    ASSERT_EQ(run({"send", "--to", "+15550001", "--text", "waiting here"}).status, 0);
    for (int start = 0; start < 3; ++start) {
        ToolRun chats = run({"chats"});
        ASSERT_EQ(chats.status, 0) << chats.err;
        EXPECT_NE(chats.out.find("waiting here"), std::string::npos) << start << ": " << chats.out;
    }
}

}  // namespace
}  // namespace parlex::testing

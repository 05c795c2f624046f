// The device tool as people and scripts use it: run as its own process on
// a fresh device directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/DeviceDatabase.h"
#include "platform/Sqlite.h"
#include "tests/support/StartedProgramsWatch.h"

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
        auto err_path = m_root / "err.txt";
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_t child = start(words, err);
        ::close(err);
        ToolRun result = finish(child);
        std::ifstream in(err_path);
        result.err.assign(std::istreambuf_iterator<char>(in), {});
        return result;
    }

    // As run, with standard error on a terminal (a pseudo-terminal the
    // test reads).
    ToolRun run_on_terminal(std::vector<std::string> words) {
        int terminal = -1, side = -1;
        if (::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
            return {};
        ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
        pid_t child = start(words, side);
        ::close(side);
        std::string err;
        char buffer[4096];
        // The terminal answers an error once the tool has ended and closed it.
        for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
            err.append(buffer, static_cast<std::size_t>(got));
        ::close(terminal);
        ToolRun result = finish(child);
        result.err = std::move(err);
        return result;
    }

    // Starts the tool with standard output to out.txt and standard error
    // to the descriptor.
    pid_t start(std::vector<std::string>& words, int err) {
        auto out_path = m_root / "out.txt";
        pid_t child = ::fork();
        if (child == 0) {
            ::setenv("PARLEX_DEVICE", (m_root / "device").c_str(), 1);
            FILE* out = std::freopen(out_path.c_str(), "w", stdout);
            (void)out;
            ::dup2(err, STDERR_FILENO);
            std::vector<char*> argv;
            std::string program = PARLEX_DEVICE_TOOL;
            argv.push_back(program.data());
            for (auto& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        return child;
    }

    // Waits for the tool; its status and standard output.
    ToolRun finish(pid_t child) {
        ToolRun result;
        int status = 0;
        ::waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream out(m_root / "out.txt");
        result.out.assign(std::istreambuf_iterator<char>(out), {});
        return result;
    }

    std::filesystem::path m_root;
};

TEST_F(DeviceToolTest, DemoDeviceShowsItsChats) {
    // Only a demo device carries the mark that lets `make run` start the
    // demo correspondent beside the program.
    auto mark = m_root / "device" / "demo-device";
    ASSERT_EQ(run({"init"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(mark));
    ASSERT_EQ(run({"init", "--demo"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(mark));
    ToolRun chats = run({"chats", "--json"});
    ASSERT_EQ(chats.status, 0) << chats.err;
    const std::string& json = chats.out;
    // Contact names and labels; national and international forms in one chat.
    EXPECT_NE(json.find("\"title\": \"Дмитрий Соколов\", \"name\": \"Дмитрий Соколов\", \"number\": \"+79165551234\", "
                        "\"key\": \"5551234\", \"label\": \"mobile\""),
              std::string::npos);
    EXPECT_NE(json.find("\"key\": \"5551234\", \"label\": \"mobile\", \"type\": \"m\", \"unread\": 1, \"day\""),
              std::string::npos);
    // Days as the chat list items show them: day and month.
    EXPECT_TRUE(std::regex_search(json, std::regex(R"("day": "[0-3][0-9]\.[01][0-9]", "last")")));
    EXPECT_FALSE(std::regex_search(json, std::regex(R"("day": "(?![0-3][0-9]\.[01][0-9]")[^"]*")")));
    EXPECT_NE(json.find("\"label\": \"business\""), std::string::npos);
    // Bob's chat holds the group message, his answers, a sent message and its delivery report.
    EXPECT_NE(json.find("\"key\": \"5550177\", \"label\": \"mobile\", \"type\": \"m\", \"unread\": 1"),
              std::string::npos);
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
    ASSERT_EQ(run({"notifications", "add", "test", "\"\\Program Files\\Parlex\\Parlex.exe\" message"}).status, 0);
    // The device's Parlex stands for the host program, here a recorder.
    ::setenv("PARLEX_PROGRAM", script.c_str(), 1);
    StartedProgramsWatch started;
    ToolRun deliver = run({"deliver", "--from", "+15550001", "--text", "hi"});
    ::unsetenv("PARLEX_PROGRAM");
    ASSERT_EQ(deliver.status, 0);
    // The tool and everything it started have ended: no start can follow.
    ASSERT_TRUE(started.wait_until_all_ended());
    std::ifstream in(marker);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "message\n");
}

TEST_F(DeviceToolTest, DemoHistoryExportsAndListsWhatItHolds) {
    ASSERT_EQ(run({"init", "--demo"}).status, 0);
    ToolRun list = run({"list"});
    ASSERT_EQ(list.status, 0) << list.err;
    // The report names the number it reports on.
    EXPECT_NE(list.out.find("\tread,report\tfrom +14155550177 (Delivery report)\t"), std::string::npos) << list.out;

    auto out = (m_root / "out.xml").string();
    ToolRun exported = run({"export", out});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The group message to three people is one message and three elements.
    EXPECT_EQ(exported.out, "14 messages exported as 16 sms elements (one per recipient), 1 delivery report left out\n");
    std::ifstream in(out);
    std::string xml((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(xml.find("(Unknown)"), std::string::npos);
    // A number written in the national form still finds its contact.
    std::size_t national = xml.find("address=\"89165551234\"");
    ASSERT_NE(national, std::string::npos);
    std::string element = xml.substr(national, xml.find("/>", national) - national);
    EXPECT_NE(element.find("contact_name=\"Дмитрий Соколов\""), std::string::npos) << element;

    ToolRun again = run({"import", out});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "0 messages imported, 16 messages already in the store skipped, 0 mms skipped\n");
    EXPECT_TRUE(again.err.empty()) << "no progress line without a terminal: " << again.err;
}

TEST_F(DeviceToolTest, ASentMessageIsRead) {
    ASSERT_EQ(run({"init"}).status, 0);
    ToolRun sent_now = run({"send", "--to", "+15550001", "--text", "hello"});
    ASSERT_EQ(sent_now.status, 0);
    EXPECT_EQ(sent_now.out.substr(0, sent_now.out.find('\n')), "1 part, 7-bit") << "the parts and the encoding it goes as";
    ToolRun long_one = run({"send", "--to", "+15550001", "--text", std::string(159, 'a') + "€"});
    EXPECT_EQ(long_one.out.substr(0, long_one.out.find('\n')), "2 parts, 7-bit");
    ToolRun unicode = run({"send", "--to", "+15550001", "--text", "Привет"});
    EXPECT_EQ(unicode.out.substr(0, unicode.out.find('\n')), "1 part, UCS-2");
    ASSERT_EQ(run({"transport", "--once"}).status, 0);
    ToolRun sent = run({"list", "sent"});
    EXPECT_NE(sent.out.find("\tread\tto +15550001\thello\n"), std::string::npos) << sent.out;
}

TEST_F(DeviceToolTest, SearchPrintsTheMatchesOfTheSentAndReceived) {
    ASSERT_EQ(run({"init"}).status, 0);
    ASSERT_EQ(run({"deliver", "--from", "+15550001", "--text", "Ещё в кафе?", "--time", "2024-05-01T09:00:00Z"}).status, 0);
    ASSERT_EQ(run({"deliver", "--from", "+15550002", "--text", "еще нет", "--time", "2024-05-01T10:00:00Z"}).status, 0);
    ASSERT_EQ(run({"send", "--to", "+15550001", "--text", "Да, ещё там"}).status, 0);
    ToolRun all = run({"search", "еще"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 3) << all.out;
    ToolRun one = run({"search", "ЕЩЕ", "ка", "--chat", "+15550001"});
    EXPECT_NE(one.out.find("\t2024-05-01T09:00:00Z\tfrom +15550001\t[Ещё] в [кафе]?\n"), std::string::npos)
        << one.out;
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 1) << one.out;
    ToolRun json = run({"search", "нет", "--json"});
    EXPECT_NE(json.out.find("\"text\": \"еще нет\", \"excerpt\": \"еще нет\", \"matches\": [[4,3]]"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(run({"search", "\"*"}).out, "");
}

TEST_F(DeviceToolTest, ImportShowsProgressOnATerminal) {
    ASSERT_EQ(run({"init"}).status, 0);
    auto backup = m_root / "backup.xml";
    {
        std::ofstream xml(backup);
        xml << "<?xml version='1.0' encoding='UTF-8'?>\n<smses>\n";
        for (int i = 0; i < 600; ++i)
            xml << "<sms address=\"+1555000" << i % 7 << "\" date=\"" << i << "\" type=\"1\" body=\"b\" />\n";
        xml << "</smses>\n";
    }
    ToolRun r = run_on_terminal({"import", backup.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("\rimporting 600 of 600 messages"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "600 messages imported, 0 messages already in the store skipped, 0 mms skipped\n");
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
        // File errors name the file and the system's reason, and end as
        // errors, never as an abort.
        {{"import", m_root.string()}, m_root.string() + ": cannot be read: Is a directory; nothing imported"},
        {{"contacts", "import", m_root.string()}, m_root.string() + ": cannot be read: Is a directory"},
        {{"export", "/dev/full"}, "/dev/full: cannot be written: No space left on device"},
    };
    for (auto& c : cases) {
        ToolRun r = run(c.words);
        EXPECT_EQ(r.status, 1) << c.words[0];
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

// A word where an option's value is due is that value, unless it is an
// option itself: then the value is missing, and that is an error, never a
// call for help that ends with success and does nothing.
TEST_F(DeviceToolTest, AnOptionWhereAValueIsDueIsAnError) {
    ASSERT_EQ(run({"init"}).status, 0);
    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    const Case cases[] = {
        {{"deliver", "--from", "--help", "--text", "X"}, "deliver: --from needs a value, not the option \"--help\""},
        {{"deliver", "--from", "1", "--text", "-h"}, "deliver: --text needs a value, not the option \"-h\""},
        {{"deliver", "--text", "--from", "1"}, "deliver: --text needs a value, not the option \"--from\""},
        {{"send", "--to", "1", "--text", "--help"}, "send: --text needs a value, not the option \"--help\""},
        {{"chats", "--json", "--help"}, "chats: unknown option \"--help\""},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.words);
        EXPECT_EQ(r.status, 1) << c.words[0];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    ToolRun list = run({"list"});
    EXPECT_EQ(list.out, "") << "nothing was delivered or sent";
    // Before any option, --help and -h still ask for help.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"deliver", "--help"}, {"contacts", "add", "-h"}}) {
        ToolRun help = run(words);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("usage: parlex-device " + words[0], 0), 0u) << help.out;
    }
}

// Senders and texts come from outside: their control characters must not
// reach the terminal, where they could act as escape sequences.
TEST_F(DeviceToolTest, ListAndChatsShowControlCharactersEscaped) {
    ASSERT_EQ(run({"init"}).status, 0);
    ASSERT_EQ(run({"deliver", "--from", "+15550001", "--name", "Eve\x1b]0;owned\x07", "--text",
                   "red\x1b[31m\tbell\x07\r\nnext\\ \xC2\x9B" "2J \x7F"})
                  .status,
              0);
    auto raw_control = [](const std::string& out) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            auto c = static_cast<unsigned char>(out[i]);
            bool c1 = c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) <= 0x9F;
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || c1)
                return true;
        }
        return false;
    };
    ToolRun list = run({"list"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_FALSE(raw_control(list.out)) << list.out;
    EXPECT_NE(list.out.find("\tfrom +15550001 (Eve\\x1b]0;owned\\x07)\tred\\x1b[31m\\tbell\\x07\\r\\nnext\\\\ "
                            "\\x9b2J \\x7f\n"),
              std::string::npos)
        << list.out;
    ToolRun chats = run({"chats"});
    ASSERT_EQ(chats.status, 0) << chats.err;
    EXPECT_FALSE(raw_control(chats.out)) << chats.out;
    EXPECT_NE(chats.out.find("Eve\\x1b]0;owned\\x07\t"), std::string::npos) << chats.out;
    ToolRun json = run({"chats", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_FALSE(raw_control(json.out)) << json.out;
    EXPECT_NE(json.out.find("\"name\": \"Eve\\u001b]0;owned\\u0007\""), std::string::npos) << json.out;
}

TEST_F(DeviceToolTest, RegListShowsEveryValueOnOneLine) {
    ASSERT_EQ(run({"init"}).status, 0);
    const std::string key = "HKEY_CURRENT_USER\\Software\\Test";
    ASSERT_EQ(run({"reg", "set", key, "a\tb", "--string", "tab\there\nnext\r\\n \x01\x7F \xC2\x85 end"}).status, 0);
    ToolRun list = run({"reg", "list", key});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, key + "\ta\\tb\tstring\ttab\\there\\nnext\\r\\\\n \\x01\\x7f \\x85 end\n");
}

TEST_F(DeviceToolTest, RegSetRefusesKeysBeyondTheRegistryLimits) {
    ASSERT_EQ(run({"init"}).status, 0);
    struct Case {
        std::size_t depth;
        std::size_t name_length;
        const char* error;  // empty when the key is accepted
    };
    const Case cases[] = {{512, 1, ""}, {513, 1, "513 levels"}, {1, 255, ""}, {1, 256, "256 characters"}};
    for (const Case& c : cases) {
        std::string key = "HKEY_CURRENT_USER";
        for (std::size_t i = 0; i < c.depth; ++i)
            key += "\\" + std::string(c.name_length, 'k');
        ToolRun set = run({"reg", "set", key, "V", "--dword", "1"});
        SCOPED_TRACE(std::to_string(c.depth) + " levels of " + std::to_string(c.name_length));
        EXPECT_EQ(set.status == 0, *c.error == '\0') << set.err;
        EXPECT_NE(set.err.find(c.error), std::string::npos) << set.err;
    }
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

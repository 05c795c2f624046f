/*
 * Tests the platform layer a device runs on. DeviceDirectory maps backslash device paths onto host
 * folders, serves shipped application files from a data folder and refuses writes through symbolic
 * links. DeviceDatabase refuses links and newer schemas. The other tests cover the Registry
 * listing, strict UTF-8 conversion, and the shell helpers that build links and start programs.
 * Most tests make temporary folders with testing::make_temp_dir and remove them at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "platform/DeviceDatabase.h"
#include "platform/DeviceDirectory.h"
#include "platform/HostFile.h"
#include "platform/Shell.h"
#include "platform/Unicode.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/StartedProgramsWatch.h"
#include "tests/support/TestDevice.h"

namespace parlex::platform {
namespace {

TEST(DeviceDirectoryTest, MapsDevicePathsAndOverlaysTheApplicationFolder) {
    // root holds the device's files and data the shipped application files; create_layout makes
    // the device's folders under root.
    auto root = testing::make_temp_dir("parlex-map");
    auto data = testing::make_temp_dir("parlex-data");
    std::filesystem::create_directories(data / "skins" / "bin");
    std::ofstream(data / "skins" / "bin" / "default.skin") << "shipped";
    DeviceDirectory device(root, data);
    ASSERT_TRUE(device.create_layout());
    using A = DeviceDirectory::Access;

    EXPECT_EQ(device.host_path(u"\\Temp\\Parlex.txt", A::Write), root / "Temp" / "Parlex.txt");
    // Leading .. parts cannot climb above root, so the path resolves as if they were absent.
    EXPECT_EQ(device.host_path(u"\\..\\..\\etc\\passwd", A::Read), root / "etc" / "passwd");
    // A read under Program Files\Parlex falls through to the shipped data folder while no device
    // copy exists, but a write points under root.
    EXPECT_EQ(device.host_path(u"\\Program Files\\Parlex\\skins\\bin\\default.skin", A::Read),
              data / "skins" / "bin" / "default.skin");
    EXPECT_EQ(device.host_path(u"\\Program Files\\Parlex\\skins\\bin\\default.skin", A::Write),
              root / "Program Files" / "Parlex" / "skins" / "bin" / "default.skin");
    // A device copy wins over the shipped one.
    std::filesystem::create_directories(root / "Program Files" / "Parlex" / "skins" / "bin");
    std::ofstream(root / "Program Files" / "Parlex" / "skins" / "bin" / "default.skin") << "own";
    EXPECT_EQ(device.host_path(u"\\Program Files\\Parlex\\skins\\bin\\default.skin", A::Read),
              root / "Program Files" / "Parlex" / "skins" / "bin" / "default.skin");

    // The executable is a symbolic link under Program Files\Parlex, and linking again when the
    // link already exists still succeeds.
    ASSERT_TRUE(device.link_app_executable("/bin/true"));
    EXPECT_EQ(std::filesystem::read_symlink(root / "Program Files" / "Parlex" / "Parlex.exe"), "/bin/true");
    EXPECT_TRUE(device.link_app_executable("/bin/true"));
    std::filesystem::remove_all(root);
    std::filesystem::remove_all(data);
}

TEST(DeviceDirectoryTest, TheSkinFolderShowsTheBitmapSetOfTheScreenDensity) {
    auto root = testing::make_temp_dir("parlex-map");
    auto data = testing::make_temp_dir("parlex-data");
    for (const char* set : {"bin", "bin192"}) {
        std::filesystem::create_directories(data / "skins" / set);
        std::ofstream(data / "skins" / set / "default.skin") << set;
    }
    const std::u16string skin = u"\\Program Files\\Parlex\\skins\\bin\\default.skin";
    const std::u16string folder = u"\\Program Files\\Parlex\\skins\\bin";
    struct Case {
        int dpi;
        const char* set;
    };
    // The dpi given to the device picks the bitmap set: 96 keeps bin, while 192 maps the same bin
    // path onto bin192. This holds both for a single file and for the last folder host_folders
    // gives.
    for (Case c : {Case{96, "bin"}, Case{192, "bin192"}}) {
        DeviceDirectory device(root, data, c.dpi);
        EXPECT_EQ(device.host_path(skin, DeviceDirectory::Access::Read), data / "skins" / c.set / "default.skin")
            << c.dpi;
        EXPECT_EQ(device.host_folders(folder).back(), data / "skins" / c.set) << c.dpi;
    }
    // Without a 192-dpi set the only one there is shown (its bitmaps are
    // then doubled by the loader).
    std::filesystem::remove_all(data / "skins" / "bin192");
    // With only bin present, 192 dpi falls back to it.
    DeviceDirectory device(root, data, 192);
    EXPECT_EQ(device.host_path(skin, DeviceDirectory::Access::Read), data / "skins" / "bin" / "default.skin");
    std::filesystem::remove_all(root);
    std::filesystem::remove_all(data);
}

// A device directory from somebody else, with links to a folder outside it.
class DeviceLinksTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so both folders exist before device is built
    // over root.
    std::filesystem::path root = testing::make_temp_dir("parlex-linked");
    std::filesystem::path outside = testing::make_temp_dir("parlex-outside");
    DeviceDirectory device{root, root / "data"};

    // remove_all deletes the links inside root, not their targets, so outside has to be removed
    // separately.
    ~DeviceLinksTest() override {
        std::filesystem::remove_all(root);
        std::filesystem::remove_all(outside);
    }
    // Lists everything below outside as relative path=contents, or =dir for folders, so a test can
    // check that nothing outside root was made or changed.
    std::vector<std::string> outside_entries() const {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::recursive_directory_iterator(outside))
            names.push_back(std::filesystem::relative(entry.path(), outside).string() + "=" +
                            (entry.is_regular_file() ? testing::read_file(entry.path()) : "dir"));
        return names;
    }
};

TEST_F(DeviceLinksTest, WritesNeverGoThroughALinkInTheDevice) {
    using A = DeviceDirectory::Access;
    std::ofstream(outside / "victim.txt") << "precious";
    std::filesystem::create_directories(root / "Program Files");
    // Both links exist before create_layout runs, so the layout finds Program Files\Parlex and
    // Windows already in place as links to outside.
    std::filesystem::create_directory_symlink(outside, root / "Program Files" / "Parlex");
    std::filesystem::create_directory_symlink(outside, root / "Windows");
    ASSERT_TRUE(device.create_layout());
    std::filesystem::create_symlink(outside / "victim.txt", root / "Temp" / "Parlex.exe.txt");

    struct Case {
        std::u16string_view path;
        bool refused;
    };
    const Case cases[] = {
        {u"\\Temp\\Parlex.exe.txt", true},                // the file itself is a link
        {u"\\Program Files\\Parlex\\cache", true},        // its folder is
        {u"\\Windows\\StartUp\\x.lnk", true},             // a folder further up is
        {u"\\Temp\\..\\Windows\\victim.txt", true},       // dots do not get round it
        {u"\\Temp\\Parlex.txt", false},                   // plain folders of the device still work
        {u"\\My Documents\\New\\a.txt", false},           // as do folders not made yet
    };
    for (const Case& c : cases) {
        // A refused write comes back as an empty path.
        auto host = device.host_path(c.path, A::Write);
        EXPECT_EQ(host.empty(), c.refused) << utf16_to_utf8(c.path) << " -> " << host;
    }
    // A read may go through a link; only writes are refused.
    EXPECT_FALSE(device.host_path(u"\\Temp\\Parlex.exe.txt", A::Read).empty()) << "reading is not writing";
    HostFile file;
    // HostFile refuses to open a link for writing, independently of the path check.
    EXPECT_FALSE(file.open(root / "Temp" / "Parlex.exe.txt", HostFile::Mode::Write)) << "a writer never follows";
    // Linking the executable fails because its folder, Program Files\Parlex, is a link.
    EXPECT_FALSE(device.link_app_executable("/bin/true"));
    EXPECT_EQ(outside_entries(), std::vector<std::string>{"victim.txt=precious"}) << "nothing made or changed outside";
}

TEST_F(DeviceLinksTest, ADatabaseThatIsALinkIsNotOpened) {
    // The database file and its write-ahead log are each tried as the link. A link in either place
    // must stop the open, and the target must stay unchanged.
    for (const char* name : {"device.db", "device.db-wal"}) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::ofstream(outside / "victim.txt") << "precious";
        std::filesystem::create_symlink(outside / "victim.txt", root / name);
        DeviceDatabase db;
        auto opened = db.open(device.database_path().string());
        EXPECT_FALSE(opened) << name;
        EXPECT_NE(opened.error().find("symbolic link"), std::string::npos) << opened.error();
        EXPECT_EQ(outside_entries(), std::vector<std::string>{"victim.txt=precious"}) << name;
    }
}

TEST(DeviceDatabaseTest, RefusesANewerSchemaWithoutTouchingIt) {
    auto root = testing::make_temp_dir("parlex-db");
    std::string path = (root / "device.db").string();
    {
        DeviceDatabase db;
        auto opened = db.open(path);
        ASSERT_TRUE(opened) << opened.error();
        EXPECT_EQ(db.version(), DeviceDatabase::current_version());
        // Raising SQLite's user_version above current_version makes the file look like it was
        // written with a newer schema.
        ASSERT_TRUE(db.sqlite().exec("PRAGMA user_version=9999"));
    }
    DeviceDatabase newer;
    auto refused = newer.open(path);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error().find("newer"), std::string::npos) << refused.error();

    // A file that is not an SQLite database must also fail to open.
    std::ofstream(root / "junk.db") << "this is not a database at all, not even close to one";
    DeviceDatabase junk;
    EXPECT_FALSE(junk.open((root / "junk.db").string()));
    std::filesystem::remove_all(root);
}

TEST(RegistryTest, ListsValuesBelowAKey) {
    testing::TestDevice device;
    Registry& registry = device.platform().registry();
    ASSERT_TRUE(registry.set(u"HKEY_CURRENT_USER\\Software\\Korva", u"Log", RegistryValue::of_dword(1)));
    ASSERT_TRUE(registry.set(u"HKEY_CURRENT_USER\\Software\\Korva\\Parlex", u"Language",
                             RegistryValue::of_string(u"English")));
    ASSERT_TRUE(registry.set(u"HKEY_CURRENT_USER\\Software\\Korva_other", u"X", RegistryValue::of_dword(2)));
    // list returns the values at the key and at keys below it. It leaves out Korva_other, whose
    // name merely starts the same way.
    auto entries = registry.list(u"HKEY_CURRENT_USER\\Software\\Korva");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, u"Log");
    EXPECT_EQ(entries[1].value, RegistryValue::of_string(u"English"));
    // An empty key gives all three values set above.
    EXPECT_EQ(registry.list(u"").size(), 3u);
    // Software was never given a value, yet it exists as a parent of keys that were.
    EXPECT_TRUE(registry.key_exists(u"HKEY_CURRENT_USER\\Software"));
}

TEST(UnicodeTest, StrictUtf8) {
    EXPECT_EQ(utf8_to_utf16("Привет 👋"), std::u16string(u"Привет 👋"));
    // Each malformed input gives no value rather than a partial string.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xFF", "ok\x80"})
        EXPECT_FALSE(utf8_to_utf16(bad).has_value()) << bad;
    // widen_utf8 is the lenient form: a bad byte becomes U+FFFD and the rest is kept.
    EXPECT_EQ(widen_utf8("a\xFF"), u"a\uFFFD");
    EXPECT_EQ(utf16_to_utf8(u"Привет 👋"), "Привет 👋");
    // A lone surrogate converts to a fixed three-byte replacement rather than failing.
    EXPECT_EQ(utf16_to_utf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(ShellTest, LinksAndNumbersCannotBecomeOptions) {
    struct Case {
        std::u16string_view link;
        std::string expected;
    };
    const Case links[] = {
        {u"www.example.com/a?b=1", "http://www.example.com/a?b=1"},
        {u"HTTPS://Example.com", "HTTPS://Example.com"},
        {u"  http://x.y  ", "http://x.y"},
        {u"--help", "http://--help"},
        {u"file:///etc/passwd", "http://file:///etc/passwd"},
        {u"ftp://host/x", "http://ftp://host/x"},
        {u"javascript:alert(1)", "http://javascript:alert(1)"},
        {u"a.com/x y\tz", "http://a.com/x%20y%09z"},
    };
    for (const Case& c : links)
        EXPECT_EQ(shell::web_link(c.link), c.expected);
    // tel_uri keeps the plus sign and digits, and "-e rm", which has no digits, gives an empty
    // string.
    EXPECT_EQ(shell::tel_uri(u"+7 (912) 345-67-89"), "tel:+79123456789");
    EXPECT_EQ(shell::tel_uri(u"-e rm"), "");
}

TEST(ShellTest, ExecuteMapsTheDevicePrograms) {
    testing::TestDevice device;
    // RecordingOpener writes one bracketed line for each link the shell opens, and the last check
    // reads those lines.
    testing::RecordingOpener opener(device.root());
    EXPECT_TRUE(shell::execute(device.platform().device(), u"\\Windows\\iexplore.exe", u"example.org"));
    // An empty link is refused, and the record at the end shows nothing was opened for it.
    EXPECT_FALSE(shell::execute(device.platform().device(), u"\\Windows\\iexplore.exe", u""));
    auto nothing = shell::execute(device.platform().device(), u"\\Windows\\nothing.exe", u"");
    EXPECT_FALSE(nothing);
    EXPECT_FALSE(nothing.error().empty());
    // Only a program that has the device tool beside it can run the transport.
    auto transport = shell::execute(device.platform().device(), u"\\Windows\\tmail.exe", u"-RunInBKG");
    EXPECT_FALSE(transport);
    EXPECT_NE(transport.error().find("parlex-device"), std::string::npos);
    // A device with a modem has its bridge watching the outbox: there is
    // nothing to start, so the missing device tool is no failure.
    EXPECT_TRUE(shell::execute(device.platform().device(), u"\\Windows\\tmail.exe", u"-RunInBKG",
                               platform::TransportKind::Modem));
    // Of the calls above, only the first opened a link.
    EXPECT_EQ(opener.lines(), "[http://example.org]\n");
}

TEST(ShellTest, StartedProgramsCanBeStopped) {
    // The program blocks its stop signals to read them on a thread of its
    // own; what it starts must not inherit that.
    auto root = testing::make_temp_dir("parlex-shell");
    auto record = root / "blocked.txt";
    sigset_t stop_signals;
    sigset_t before;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // The stop signals are blocked only around start_program, and the old mask is restored
    // afterwards, the way the running program blocks them for its signal thread.
    pthread_sigmask(SIG_BLOCK, &stop_signals, &before);
    testing::StartedProgramsWatch watch;
    // The child writes its SigBlk line to a .new file and then renames it, so the record only ever
    // appears complete.
    bool started = shell::start_program({"/bin/sh", "-c", "grep SigBlk /proc/self/status > '" + record.string() + ".new' && mv '" +
                                                              record.string() + ".new' '" + record.string() + "'"});
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE(started);
    // Waits until every started program has ended, so the record is complete before it is read.
    ASSERT_TRUE(watch.wait_until_all_ended());
    // The record must show no signal blocked, so the child did not inherit the mask blocked around
    // start_program.
    EXPECT_EQ(testing::read_file(record), "SigBlk:\t0000000000000000\n");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace parlex::platform

/*
 * Exercises File, file_status, create_directory, delete_file and replace_file on the test device's
 * directory tree, where device paths such as /Temp and %app_path% map under device.root(). Tests
 * cover failed opens, the four modes, sharing between writers across processes and within one,
 * nested directory creation, confinement to the root, and replace_file's whole-file writes and
 * cleanup of leftovers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/File.h"
#include "runtime/Log.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

// A file that failed to open reports zero from read, size, position, skip and write, and seek
// returns false.
TEST(FileTest, AMissingFileOpensClosedAndStaysInert) {
    testing::TestDevice device;
    File file(u"/Temp/missing.bin", FileMode::Read);
    EXPECT_FALSE(file.is_open());
    char buffer[8];
    EXPECT_EQ(file.read(buffer, 8), 0u);
    EXPECT_EQ(file.size(), 0u);
    EXPECT_EQ(file.position(), 0u);
    EXPECT_EQ(file.skip(4), 0);
    EXPECT_FALSE(file.seek(2));
    EXPECT_EQ(file.write("x", 1), 0u);
}

TEST(FileTest, ModesWriteAppendReadWrite) {
    testing::TestDevice device;
    {
        File file(u"%app_path%/cache", FileMode::Write);
        ASSERT_TRUE(file.is_open());
        EXPECT_EQ(file.write("hello", 5), 5u);
        EXPECT_EQ(file.write("x", 0), 0u);
    }
    // %app_path% resolves to Program Files/Parlex under the root.
    EXPECT_TRUE(std::filesystem::exists(device.root() / "Program Files" / "Parlex" / "cache"));
    {
        File file(u"%app_path%/cache", FileMode::Append);
        // Append opens at the end, after the five bytes written before.
        EXPECT_EQ(file.position(), 5u);
        file.write(" world", 6);
    }
    File file(u"%app_path%/cache", FileMode::ReadWrite);
    EXPECT_EQ(file.size(), 11u);
    // skip is relative and returns the distance moved: 6 then a 5-byte read reaches 11, and -11
    // goes back to 0.
    EXPECT_EQ(file.skip(6), 6);
    char word[5];
    EXPECT_EQ(file.read(word, 5), 5u);
    EXPECT_EQ(std::string(word, 5), "world");
    EXPECT_EQ(file.skip(-11), -11);
    // seek is absolute. From 1 the read gets "ello", and the next read takes " worl".
    EXPECT_TRUE(file.seek(1));
    EXPECT_EQ(file.read(word, 4), 4u);
    EXPECT_EQ(std::string(word, 4), "ello");
    EXPECT_EQ(file.read(word, 5), 5u);
    file.close();
    // After close, read returns 0.
    EXPECT_EQ(file.read(word, 1), 0u);

    // Write mode truncates an existing file to 0.
    File truncated(u"%app_path%/cache", FileMode::Write);
    EXPECT_EQ(truncated.size(), 0u);
}

TEST(FileTest, OthersMayReadAnOpenFileButNotWriteIt) {
    testing::TestDevice device;
    File writer(u"/Temp/log.txt", FileMode::Write);
    ASSERT_TRUE(writer.is_open());
    writer.write("running", 7);

    // A reader may open while the writer holds the file.
    File reader(u"/Temp/log.txt", FileMode::Read);
    EXPECT_TRUE(reader.is_open());

    // Another process (as a second start of the program is) must not be
    // able to truncate it.
    pid_t child = fork();
    if (child == 0) {
        File second(u"/Temp/log.txt", FileMode::Write);
        _exit(second.is_open() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second writer was let in";
    EXPECT_EQ(std::filesystem::file_size(device.root() / "Temp" / "log.txt"), 7u);

    File same_process_writer(u"/Temp/log.txt", FileMode::Append);
    // An Append open in the same process is refused too, but it is let in once the writer and the
    // reader are closed.
    EXPECT_FALSE(same_process_writer.is_open());
    writer.close();
    reader.close();
    File after(u"/Temp/log.txt", FileMode::Append);
    EXPECT_TRUE(after.is_open());
}

TEST(FileTest, StatusDeleteAndNestedDirectories) {
    testing::TestDevice device;
    device.set_log(true);
    // Each prefix of the path is created in turn. The log shows the existing first folder failing
    // and the rest succeeding.
    create_directory(u"/My Documents/a/b/c");
    EXPECT_TRUE(std::filesystem::is_directory(device.root() / "My Documents" / "a" / "b" / "c"));
    EXPECT_EQ(device.log_text(),
              "CreateDirectoryW {/My Documents/} result=false\n"
              "CreateDirectoryW {/My Documents/a/} result=true\n"
              "CreateDirectoryW {/My Documents/a/b/} result=true\n"
              "CreateDirectoryW {/My Documents/a/b/c} result=true\n");

    FileStatus folder = file_status(u"/My Documents/a/");
    EXPECT_EQ(folder.attributes & file_attribute_directory, file_attribute_directory);
    {
        File file(u"/My Documents/a/note.txt", FileMode::Write);
        file.write("12345", 5);
    }
    FileStatus note = file_status(u"/My Documents/a/note.txt");
    EXPECT_EQ(note.attributes, file_attribute_normal);
    EXPECT_EQ(note.size, 5u);
    EXPECT_GE(note.last_write_time.calendar().year, 2020);
    EXPECT_TRUE(delete_file(u"/My Documents/a/note.txt"));
    // A missing file reports attributes -1 and a nonzero last_error, and deleting it again returns
    // false.
    EXPECT_EQ(file_status(u"/My Documents/a/note.txt").attributes, -1);
    EXPECT_NE(file_status(u"/My Documents/a/note.txt").last_error, 0);
    EXPECT_FALSE(delete_file(u"/My Documents/a/note.txt"));
}

TEST(FileTest, DevicePathsNeverLeaveTheDevice) {
    testing::TestDevice device;
    {
        // .. components stop at the device root, so the file lands directly under it.
        File file(u"/../../../outside.txt", FileMode::Write);
        ASSERT_TRUE(file.is_open());
    }
    EXPECT_TRUE(std::filesystem::exists(device.root() / "outside.txt"));
    EXPECT_FALSE(std::filesystem::exists(device.root().parent_path() / "outside.txt"));
}

// A replaced file is whole, old or new; a link in its place is replaced,
// and what it pointed to is left alone.
TEST(FileTest, ReplaceWritesAWholeNewFile) {
    testing::TestDevice device;
    auto folder = device.root() / "Program Files" / "Parlex";
    std::filesystem::create_directories(folder);
    auto outside = testing::make_temp_dir("parlex-replace") / "elsewhere";
    { std::ofstream(outside) << "not ours"; }
    // A symbolic link to a file outside the tree stands where the cache goes.
    std::filesystem::create_symlink(outside, folder / "cache");

    const std::uint8_t head[] = {'n', 'e', 'w'};
    const std::uint8_t tail[] = {' ', 'f', 'i', 'l', 'e'};
    // The empty middle piece adds nothing, so the file reads "new file".
    const std::span<const std::uint8_t> pieces[] = {head, {}, tail};
    ASSERT_TRUE(replace_file(u"%app_path%/cache", pieces));
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "cache"));
    EXPECT_EQ(testing::read_file(folder / "cache"), "new file");
    EXPECT_EQ(testing::read_file(outside), "not ours");
    std::filesystem::remove_all(outside.parent_path());

    // A missing folder is not made for the new file.
    EXPECT_FALSE(replace_file(u"/Missing/cache", pieces));
    EXPECT_FALSE(std::filesystem::exists(device.root() / "Missing"));
}

// A new file left by a writer that was killed before its rename is removed
// by a later replace once it is old; a young one may be another writer's.
TEST(FileTest, ReplaceRemovesOldLeftoversOfKilledWriters) {
    testing::TestDevice device;
    auto folder = device.root() / "Program Files" / "Parlex";
    std::filesystem::create_directories(folder);
    auto make = [&](const char* name, std::chrono::minutes age) {
        { std::ofstream(folder / name) << "partial"; }
        std::filesystem::last_write_time(folder / name, std::filesystem::file_time_type::clock::now() - age);
    };
    make("cache.aB3xYz", std::chrono::minutes(30));   // a leftover
    make("cache.Qw12er", std::chrono::minutes(0));    // a save under way
    make("cache.old", std::chrono::minutes(30));      // not a name a replace makes
    make("other.aB3xYz", std::chrono::minutes(30));   // another file's

    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    const std::span<const std::uint8_t> pieces[] = {bytes};
    ASSERT_TRUE(replace_file(u"%app_path%/cache", pieces));
    EXPECT_FALSE(std::filesystem::exists(folder / "cache.aB3xYz"));
    for (const char* kept : {"cache.Qw12er", "cache.old", "other.aB3xYz"})
        EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
    EXPECT_EQ(testing::read_file(folder / "cache"), "new");
}

}  // namespace
}  // namespace parlex

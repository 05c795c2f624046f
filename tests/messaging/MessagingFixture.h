/*
 * Gives each messaging test its own device directory and an open Platform, with helpers that write
 * messages into its store. SetUp makes the directory and opens the device. reopen closes and opens
 * the device again, so a test can see what a later program would. TearDown closes the device
 * before deleting the directory. The receive and sent helpers build NewMessage values that add
 * writes under the database lock in one committed transaction, and at gives their times.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "platform/Platform.h"
#include "platform/Sqlite.h"
#include "platform/Unicode.h"

namespace parlex::testing {

// A fresh device in a temporary directory, with helpers that put messages
// into its store as the phone network and the transport do.
class MessagingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id together with this counter keeps the directories apart, both for tests in
        // one run and for runs side by side.
        static std::atomic<int> serial{0};
        m_root = std::filesystem::temp_directory_path() /
                 ("parlex-messaging-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // Clears anything left in a directory of the same name.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        reopen();
    }
    // Opens the device (again), as the next program to use it would.
    void reopen() {
        // The old device is released first, so it is closed before the same directory is opened
        // again.
        m_device.reset();
        platform::PlatformOptions options;
        options.device_root = m_root;
        options.data_dir = m_root / "data";
        options.backend = platform::BackendKind::Headless;
        auto device = platform::Platform::open(options);
        // A failed open ends only this function; the test is marked failed with the platform's
        // error.
        ASSERT_TRUE(device) << device.error();
        m_device = std::move(*device);
    }
    void TearDown() override {
        // The device is closed before its files are removed.
        m_device.reset();
        std::filesystem::remove_all(m_root);
    }

    platform::SqliteDatabase& db() { return m_device->database().sqlite(); }

public:
    // 100 ns ticks of a UTC time on 2024-05-01 at the given hour and minute.
    static std::uint64_t at(int hour, int minute = 0, int second = 0) {
        constexpr std::uint64_t may_first_2024 = 133589952000000000ULL;
        // at(9, 30) adds (9 × 60 + 30) × 60 = 34200 seconds, at 10,000,000 ticks a second.
        return may_first_2024 + ((hour * 60ULL + minute) * 60ULL + second) * 10000000ULL;
    }

protected:
    EntryId add(const NewMessage& message) {
        // The message and its rows commit together under the database lock. A failed commit fails
        // the test, but the id is still returned.
        platform::DatabaseLock lock(m_device->database());
        platform::SqliteTransaction transaction(db());
        EntryId id = StoreWriter(db()).add(message);
        EXPECT_TRUE(transaction.commit());
        return id;
    }
    EntryId receive(std::u16string address, std::u16string text, std::uint64_t time, std::u16string name = u"",
                    std::uint32_t flags = 0) {
        NewMessage m;
        m.folder = FolderKind::Inbox;
        m.flags = flags;
        // The message text is kept as its subject.
        m.subject = std::move(text);
        m.modified_utc = time;
        m.sender_name = std::move(name);
        m.sender_address = std::move(address);
        m.message_class = sms_message_class;
        return add(m);
    }
    EntryId sent(std::vector<std::u16string> numbers, std::u16string text, std::uint64_t time,
                 FolderKind folder = FolderKind::Sent) {
        NewMessage m;
        m.folder = folder;
        m.flags = message_flag::from_me;
        m.subject = std::move(text);
        m.modified_utc = time;
        m.message_class = sms_message_class;
        for (auto& number : numbers)
            m.recipients.push_back({u"", number});
        return add(m);
    }

    std::filesystem::path m_root;
    std::unique_ptr<platform::Platform> m_device;
};

}  // namespace parlex::testing

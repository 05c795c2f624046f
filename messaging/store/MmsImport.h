#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "messaging/store/FolderKind.h"
#include "messaging/store/FreeSpace.h"
#include "messaging/store/Party.h"
#include "platform/Expected.h"

namespace parlex::platform {
class SqliteDatabase;
}

namespace parlex {

class BackupAttributes;
class StoreWriter;

// Puts one "mms" element of a backup into the store as its parts come: the
// message row when the element starts, each part with its bytes when its
// element ends (so that no more than one part is held), the text and the
// addresses when the element ends. Its text is its text/plain parts
// joined; its addresses are kept as they were (137 from, 151 to, 130 cc),
// and it shows in the sender's chat or, when the user sent it, in the chat
// of its first recipient.
class MmsImport {
public:
    // free_space: the store's disk, asked before each part with bytes.
    MmsImport(platform::SqliteDatabase& db, StoreWriter& writer, FreeSpace free_space)
        : m_db(db), m_writer(writer), m_free_space(std::move(free_space)) {}

    platform::Expected<void> start(const BackupAttributes& attributes);
    platform::Expected<void> part(const BackupAttributes& attributes);
    platform::Expected<void> address(const BackupAttributes& attributes);

    enum class Outcome {
        Stored,
        Duplicate,        // the store held it already: left out
        WithoutAddress,   // nobody to show it with: left out
    };
    // The element ended: the message gets its text and addresses, or is
    // taken out again when it is left out.
    platform::Expected<Outcome> finish(const std::unordered_set<std::u16string>& known);
    // The media parts (parts with bytes) of the message last stored.
    int attachments() const { return m_attachments; }

private:
    platform::Expected<void> remove();

    platform::SqliteDatabase& m_db;
    StoreWriter& m_writer;
    FreeSpace m_free_space;
    std::int64_t m_row = 0;
    FolderKind m_folder = FolderKind::Inbox;
    std::uint64_t m_time = 0;
    bool m_from_me = false;
    std::u16string m_contact;
    std::u16string m_address;  // the element's own address attribute
    std::u16string m_text;
    std::u16string m_from;
    std::vector<Party> m_recipients;  // to, then cc
    std::vector<int> m_recipient_types;
    int m_parts = 0;
    int m_addresses = 0;
    int m_attachments = 0;
};

}  // namespace parlex

#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Expected.h"

namespace parlex {

// The attributes of one element as the XML reader hands them over: valid
// only while the handler that receives them runs.
class BackupAttributes {
public:
    explicit BackupAttributes(const char** pairs) : m_pairs(pairs) {}
    // The attribute's value, or null when the element has none of that name.
    const char* find(std::string_view name) const;
    // How many of the element's attributes are none of the known names.
    int unknown(std::initializer_list<std::string_view> known) const;
    // Calls visit(name, value) for every attribute, in the element's order.
    template <typename Visit>
    void each(Visit&& visit) const {
        for (const char** pair = m_pairs; *pair; pair += 2)
            visit(std::string_view(pair[0]), std::string_view(pair[1]));
    }

private:
    const char** m_pairs;  // name, value, name, value, ..., null
};

// Reads a backup ("smses" and the records inside it) with a streaming XML
// reader: each element is handed on as it starts and ends and then
// forgotten, so memory stays flat however large the file is. A compressed
// file is read through zlib (BackupSource).
class BackupReader {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // An element inside the root: depth 1 for a record ("sms", "mms",
        // "call", ...), deeper for what a record holds. A failure stops the
        // reading; its reason is reported at the element's line.
        virtual platform::Expected<void> element_started(std::string_view name, const BackupAttributes& attributes,
                                                         int depth) = 0;
        virtual platform::Expected<void> element_ended(std::string_view name, int depth) = 0;
    };

    // Reads the whole file through the handler. A malformed file or a
    // handler's refusal fails as "PATH:LINE: reason"; a file that cannot be
    // read as "PATH: cannot be read: reason".
    static platform::Expected<void> read(const std::string& path, Handler& handler);

    // How many records ("sms" and "mms" elements) the file holds, found by
    // a quick look for their tags, for a progress line that knows its end.
    // keep_going is asked now and then; answering false fails the count
    // with "PATH: interrupted".
    static platform::Expected<std::size_t> count_records(const std::string& path,
                                                         const std::function<bool()>& keep_going);
};

}  // namespace parlex

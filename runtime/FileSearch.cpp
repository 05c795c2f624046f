/*
 * Matches file names against case-insensitive wildcard patterns and collects matching files from
 * device folders. Each device folder is expanded to its host folders, their entries are merged by
 * name, and files are tested before subfolders are descended depth-first. Results are gathered
 * into one vector that is passed down the recursion.
 */
#include "runtime/FileSearch.h"

#include <filesystem>
#include <system_error>

#include "platform/Platform.h"
#include "platform/Unicode.h"
#include "runtime/Paths.h"
#include "runtime/TextUtils.h"

namespace parlex {

namespace {

// Deeper folders than this are not searched: a folder linked into itself
// must not make the search endless.
constexpr int max_search_depth = 16;

struct FolderEntries {
    std::vector<std::u16string> files;
    std::vector<std::u16string> folders;
};

// The entries of every host folder behind the device folder, each name
// once (the device's own copy hides a shipped one of the same name).
FolderEntries list_folder(std::u16string_view folder) {
    FolderEntries entries;
    if (!platform::Platform::exists())
        return entries;
    // This searches both lists, so a name already seen as a folder also hides a later file of that
    // name, and the other way round.
    auto seen = [&entries](const std::u16string& name) {
        for (const auto* list : {&entries.files, &entries.folders})
            for (const auto& known : *list)
                if (known == name)
                    return true;
        return false;
    };
    for (const auto& host : platform::Platform::instance().device().host_folders(expand_path(folder))) {
        std::error_code error;
        // An error opening or advancing ends only that host folder. Entries already gathered are
        // kept.
        for (auto it = std::filesystem::directory_iterator(host, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            auto name = platform::utf8_to_utf16(it->path().filename().string());
            // Names that do not convert from UTF-8 are skipped.
            if (!name || seen(*name))
                continue;
            std::error_code kind_error;
            // Entries that are neither directories nor regular files, or whose kind cannot be
            // read, are dropped.
            if (it->is_directory(kind_error))
                entries.folders.push_back(*name);
            else if (it->is_regular_file(kind_error))
                entries.files.push_back(*name);
        }
    }
    return entries;
}

void search(std::u16string_view folder, std::u16string_view pattern, std::u16string_view folder_pattern,
            bool recurse, int depth, std::vector<std::u16string>& found) {
    FolderEntries entries = list_folder(folder);
    std::u16string prefix = std::u16string(folder) + u"\\";
    for (const auto& name : entries.files)
        if (matches_pattern(name, pattern))
            found.push_back(prefix + name);
    // The folder at depth 16 still has its files listed, but its subfolders are not searched.
    if (!recurse || depth >= max_search_depth)
        return;
    for (const auto& name : entries.folders)
        if (name != u"." && name != u".." && matches_pattern(name, folder_pattern))
            search(prefix + name, pattern, folder_pattern, recurse, depth + 1, found);
}

}  // namespace

bool matches_pattern(std::u16string_view name, std::u16string_view pattern) {
    std::u16string text = lower_case_copy(name);
    std::u16string wanted = lower_case_copy(pattern);
    // Greedy match with one point to go back to: the last "*" seen.
    std::size_t t = 0, p = 0, star = std::u16string::npos, resume = 0;
    while (t < text.size()) {
        if (p < wanted.size() && (wanted[p] == u'?' || wanted[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < wanted.size() && wanted[p] == u'*') {
            star = p++;
            resume = t;
        } else if (star != std::u16string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc" matches "abc*". An empty pattern matches only
    // an empty name.
    while (p < wanted.size() && wanted[p] == u'*')
        ++p;
    return p == wanted.size();
}

std::vector<std::u16string> find_files(std::u16string_view folder, std::u16string_view pattern,
                                       std::u16string_view folder_pattern, bool recurse) {
    std::vector<std::u16string> found;
    search(folder, pattern, folder_pattern, recurse, 0, found);
    return found;
}

}  // namespace parlex

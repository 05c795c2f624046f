/*
 * Reports the bytes an unprivileged user may still write on a disk, and checks a part's size
 * against that.
 */
#include "messaging/store/FreeSpace.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace parlex {

using platform::Expected;
using platform::Failure;

FreeSpace disk_free_space(std::string path) {
    return [path = std::move(path)]() -> Expected<std::uint64_t> {
        struct statvfs disk {};
        if (::statvfs(path.c_str(), &disk) != 0)
            return Failure::on_file(path, "free space cannot be told", errno);
        // f_bavail counts blocks free to unprivileged users, in units of f_frsize.
        return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
    };
}

Expected<void> check_room_for_part(std::uint64_t bytes, const FreeSpace& free_space) {
    // With no free-space source the check passes.
    if (!free_space)
        return {};
    auto free = free_space();
    if (!free)
        return Failure{free.error()};
    // The first test keeps the sum from overflowing; a 10 MiB part needs 36 MiB free.
    if (bytes <= (UINT64_MAX - free_space_margin) / 2 && 2 * bytes + free_space_margin <= *free)
        return {};
    return Failure{"an mms part of " + std::to_string(bytes) + " bytes does not fit on the store's disk (" +
                   std::to_string(*free) + " bytes free, and " + std::to_string(free_space_margin) +
                   " are kept free)"};
}

}  // namespace parlex

/*
 * Maps device paths onto host files inside one device directory and sets up that directory.
 * components splits a device path into parts and resolves "." and ".." without ever climbing above
 * the root. host_path and host_folders join those parts onto the root. For the application folder
 * they fall back to the build's data folder through shipped_path. Writes are checked by
 * free_of_links, which lstat's each component so that no symbolic link below the root is followed.
 * make_folders creates folders one at a time under the same rule, and create_layout and
 * link_app_executable use it to build the device's standard folders and its executable link.
 */
#include "platform/DeviceDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/Unicode.h"

#ifndef PARLEX_DATA_DIR
// Used when the build defines no data folder; a relative path is resolved against the working
// directory.
#define PARLEX_DATA_DIR "data"
#endif

namespace parlex::platform {

namespace fs = std::filesystem;

namespace {

// Both separators split, and NUL characters are dropped. Example: "\Program Files\..\..\Temp\.\a"
// gives {"Temp", "a"}, because a ".." at the root is ignored.
std::vector<std::string> components(std::u16string_view device_path) {
    std::vector<std::string> parts;
    std::u16string part;
    auto flush = [&] {
        if (part.empty() || part == u".") {
        } else if (part == u"..") {
            if (!parts.empty())
                parts.pop_back();
        } else {
            parts.push_back(utf16_to_utf8(part));
        }
        part.clear();
    };
    for (char16_t c : device_path) {
        if (c == u'\\' || c == u'/')
            flush();
        else if (c != 0)
            part.push_back(c);
    }
    flush();
    return parts;
}

bool starts_with_app_folder(const std::vector<std::string>& parts) {
    // The names must match exactly, case included.
    return parts.size() >= 2 && parts[0] == "Program Files" && parts[1] == "Parlex";
}

}  // namespace

DeviceDirectory::DeviceDirectory(fs::path root, fs::path data_dir, int screen_dpi)
    : m_root(std::move(root)), m_data_dir(std::move(data_dir)), m_screen_dpi(screen_dpi) {}

fs::path DeviceDirectory::shipped_path(const std::vector<std::string>& parts) const {
    fs::path shipped = m_data_dir;
    // Starts at the third part: the data folder stands for "\Program Files\Parlex" itself.
    for (std::size_t i = 2; i < parts.size(); ++i) {
        // The 192-dpi set is used whole when the data folder has one, so
        // that a skin never meets bitmaps of the other density.
        bool bitmap_set = i == 3 && parts[2] == "skins" && parts[3] == "bin";
        std::error_code error;
        if (bitmap_set && m_screen_dpi >= 192 && fs::is_directory(m_data_dir / "skins" / "bin192", error))
            shipped /= "bin192";
        else
            shipped /= parts[i];
    }
    return shipped;
}

fs::path DeviceDirectory::default_root() {
    // An empty variable counts as unset here and below.
    if (const char* device = std::getenv("PARLEX_DEVICE"); device && *device)
        return fs::path(device);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return fs::path(data) / "parlex" / "device";
    const char* home = std::getenv("HOME");
    // Without HOME the device goes under /tmp.
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "parlex" / "device";
}

fs::path DeviceDirectory::default_data_dir() {
    if (const char* data = std::getenv("PARLEX_DATA"); data && *data)
        return fs::path(data);
    return fs::path(PARLEX_DATA_DIR);
}

fs::path DeviceDirectory::host_path(std::u16string_view device_path, Access access) const {
    auto parts = components(device_path);
    fs::path device = m_root;
    for (auto& part : parts)
        device /= part;
    // Writes never reach the shipped files. An empty path means the write is refused.
    if (access == Access::Write)
        return free_of_links(parts, LastComponent::MustNotBeLink) ? device : fs::path();
    if (access == Access::Replace)
        return free_of_links(parts, LastComponent::MayBeLink) ? device : fs::path();
    // Outside the application folder a read gets the device path, whether or not the file exists.
    if (!starts_with_app_folder(parts))
        return device;
    std::error_code error;
    // The device's own copy wins over the shipped one. A filesystem error counts as the file not
    // existing.
    if (fs::exists(device, error))
        return device;
    fs::path shipped = shipped_path(parts);
    if (fs::exists(shipped, error))
        return shipped;
    // Neither exists: the device path, where the caller will not find the file.
    return device;
}

std::vector<fs::path> DeviceDirectory::host_folders(std::u16string_view device_path) const {
    auto parts = components(device_path);
    fs::path device = m_root;
    for (auto& part : parts)
        device /= part;
    // The device's folder comes first even when it does not exist yet.
    std::vector<fs::path> folders{device};
    if (starts_with_app_folder(parts)) {
        folders.push_back(shipped_path(parts));
    }
    return folders;
}

bool DeviceDirectory::free_of_links(const std::vector<std::string>& parts, LastComponent last) const {
    fs::path at = m_root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        at /= parts[i];
        struct stat info {};
        // Any failure other than a missing component, such as a denied permission, counts as not
        // free of links.
        if (::lstat(at.c_str(), &info) != 0)
            return errno == ENOENT;  // nothing below a missing component can be a link
        bool final_part = i + 1 == parts.size();
        // Example: with Replace, "a\b" passes when only b is a link, but not when a is one.
        if (S_ISLNK(info.st_mode) && !(final_part && last == LastComponent::MayBeLink))
            return false;
    }
    return true;
}

bool DeviceDirectory::make_folders(const std::vector<std::string>& parts) const {
    fs::path at = m_root;
    for (const auto& part : parts) {
        at /= part;
        // mkdir never follows a link in the last component; lstat then
        // tells a folder from a link that stood there already.
        ::mkdir(at.c_str(), 0700);
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

std::u16string DeviceDirectory::special_folder(int folder) {
    switch (folder) {
    case 2: return u"\\Windows\\Start Menu\\Programs";
    case 5: return u"\\My Documents";
    case 7: return u"\\Windows\\StartUp";
    case 11: return u"\\Windows\\Start Menu";
    case 36: return u"\\Windows";
    case 38: return u"\\Program Files";
    // Unknown folder numbers give an empty path.
    default: return {};
    }
}

bool DeviceDirectory::create_layout() const {
    std::error_code error;
    fs::create_directories(m_root, error);
    if (error)
        return false;
    // A device holds somebody's messages and contacts: its owner only.
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::replace, error);
    // A folder that is a link to elsewhere is left alone: writes through it
    // are refused one by one, and the rest of the device stays usable.
    for (const char* folder : {"Temp", "Windows/StartUp", "Windows/Start Menu/Programs", "My Documents",
                               "Program Files/Parlex"})
        make_folders(components(widen_utf8(folder)));
    return true;
}

bool DeviceDirectory::link_app_executable(const fs::path& host_executable) const {
    auto parts = components(app_path);
    // Only the folders above the executable are created. The executable itself may already be a
    // link, which is then replaced.
    if (!make_folders({parts.begin(), parts.end() - 1}) || !free_of_links(parts, LastComponent::MayBeLink))
        return false;
    fs::path link = m_root;
    for (const auto& part : parts)
        link /= part;
    std::error_code error;
    // A link that already points at this executable is left alone.
    if (fs::is_symlink(link, error) && fs::read_symlink(link, error) == host_executable)
        return true;
    // Whatever stands there goes first, since create_symlink does not overwrite. If it cannot be
    // removed, the creation fails and the error is returned.
    fs::remove(link, error);
    fs::create_symlink(host_executable, link, error);
    return !error;
}

}  // namespace parlex::platform

#include "platform/DeviceDirectory.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/Unicode.h"

#ifndef PARLEX_DATA_DIR
#define PARLEX_DATA_DIR "data"
#endif

namespace parlex::platform {

namespace fs = std::filesystem;

namespace {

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
    return parts.size() >= 2 && parts[0] == "Program Files" && parts[1] == "Parlex";
}

}  // namespace

DeviceDirectory::DeviceDirectory(fs::path root, fs::path data_dir)
    : m_root(std::move(root)), m_data_dir(std::move(data_dir)) {}

fs::path DeviceDirectory::default_root() {
    if (const char* device = std::getenv("PARLEX_DEVICE"); device && *device)
        return fs::path(device);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return fs::path(data) / "parlex" / "device";
    const char* home = std::getenv("HOME");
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
    if (access == Access::Write || !starts_with_app_folder(parts))
        return device;
    std::error_code error;
    if (fs::exists(device, error))
        return device;
    fs::path shipped = m_data_dir;
    for (std::size_t i = 2; i < parts.size(); ++i)
        shipped /= parts[i];
    if (fs::exists(shipped, error))
        return shipped;
    return device;
}

std::u16string DeviceDirectory::special_folder(int folder) {
    switch (folder) {
    case 2: return u"\\Windows\\Start Menu\\Programs";
    case 5: return u"\\My Documents";
    case 7: return u"\\Windows\\StartUp";
    case 11: return u"\\Windows\\Start Menu";
    case 36: return u"\\Windows";
    case 38: return u"\\Program Files";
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
    for (const char* folder : {"Temp", "Windows/StartUp", "Windows/Start Menu/Programs", "My Documents",
                               "Program Files/Parlex"})
        fs::create_directories(m_root / folder, error);
    return !error;
}

bool DeviceDirectory::link_app_executable(const fs::path& host_executable) const {
    fs::path link = host_path(app_path, Access::Write);
    std::error_code error;
    fs::create_directories(link.parent_path(), error);
    if (fs::is_symlink(link, error) && fs::read_symlink(link, error) == host_executable)
        return true;
    fs::remove(link, error);
    fs::create_symlink(host_executable, link, error);
    return !error;
}

}  // namespace parlex::platform

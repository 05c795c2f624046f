#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace parlex::platform {

// One emulated device: a host directory that holds the device's file
// system, its database and its single-instance files.
//
// Device paths are the handheld's: backslash separators, rooted at "\".
// The application folder "\Program Files\Parlex" is an overlay: files the
// device writes there live in the device directory, files it only reads
// (skins, language files, help) come from the build's data folder when the
// device has no copy of its own. The data folder holds the skin bitmaps for
// both screen densities: "skins/bin" made for 96 dpi and "skins/bin192"
// for 192 dpi; the application folder's "skins/bin" shows the set of the
// device's screen, as an installer would have put the matching package there.
class DeviceDirectory {
public:
    DeviceDirectory(std::filesystem::path root, std::filesystem::path data_dir, int screen_dpi = 96);

    // PARLEX_DEVICE, else $XDG_DATA_HOME/parlex/device, else ~/.local/share/parlex/device.
    static std::filesystem::path default_root();
    // PARLEX_DATA, else the data folder the build was configured with.
    static std::filesystem::path default_data_dir();

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& data_dir() const { return m_data_dir; }
    int screen_dpi() const { return m_screen_dpi; }
    std::filesystem::path database_path() const { return m_root / "device.db"; }

    // Replace is a write that swaps or removes the last component as a
    // whole (rename, unlink): a link standing there is replaced itself,
    // never followed, so only the folders above it must be free of links.
    enum class Access { Read, Write, Replace };
    // The host file behind a device path. ".." never leaves the device. A
    // device directory may come from somebody else, so a write is never
    // sent through a symbolic link inside it: for Write the path is empty
    // when one of its components below the root is a link.
    std::filesystem::path host_path(std::u16string_view device_path, Access access) const;
    // Every host folder whose entries a device folder shows, the device's
    // own first: the application folder also shows the shipped files.
    std::vector<std::filesystem::path> host_folders(std::u16string_view device_path) const;

    // The device path of the program's executable.
    static constexpr std::u16string_view app_path = u"\\Program Files\\Parlex\\Parlex.exe";
    // Device paths of the shell's special folders by their folder number;
    // empty for an unknown number.
    static std::u16string special_folder(int folder);

    // Creates the device's standard folders. False when the root cannot be made.
    bool create_layout() const;
    // Makes the device's executable file a link to the host program, so that
    // whatever starts the device path starts this program.
    bool link_app_executable(const std::filesystem::path& host_executable) const;

private:
    enum class LastComponent { MustNotBeLink, MayBeLink };
    // True when no existing component of the path below the root is a
    // symbolic link (the last one may be, when the caller replaces it).
    bool free_of_links(const std::vector<std::string>& parts, LastComponent last) const;
    // Creates the folders of a path below the root one by one, never
    // through a link; false when one cannot be made or is not a folder.
    bool make_folders(const std::vector<std::string>& parts) const;
    // The shipped file or folder behind the application folder's parts
    // (from the third on): the screen's bitmap set stands for "skins/bin".
    std::filesystem::path shipped_path(const std::vector<std::string>& parts) const;

    std::filesystem::path m_root;
    std::filesystem::path m_data_dir;
    int m_screen_dpi = 96;
};

}  // namespace parlex::platform

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/FontRep.h"
#include "graphics/Picture.h"
#include "runtime/ScreenInfo.h"
#include "skin/file/SkinFile.h"

namespace parlex {

// One skin as it was built from its file: the checked file buffer, and the
// objects made from it at load time (pictures with their bitmaps, fonts,
// plain strings) with the scale shift of the screen it was built for.
// Properties builds one aside and takes its contents only when the whole
// build succeeded.
class PropertiesImpl {
public:
    // Skin files are a few hundred kilobytes; a larger file is not read.
    static constexpr std::uint32_t max_file_size = 64u << 20;
    // Font sizes in points are kept within this many either way.
    static constexpr int max_font_size = 512;

    // An empty skin: no header.
    PropertiesImpl() = default;
    // Reads the skin file at the device path and builds from it.
    PropertiesImpl(std::u16string_view path, const ScreenInfo& metrics);
    // Builds from the bytes of a skin file; `path` names the file in the log
    // and its folder holds the pictures.
    PropertiesImpl(std::u16string_view path, std::vector<std::uint8_t> bytes, const ScreenInfo& metrics);

    PropertiesImpl(const PropertiesImpl&) = delete;
    PropertiesImpl& operator=(const PropertiesImpl&) = delete;

    // Whether the build succeeded (the skin has its header).
    bool loaded() const { return m_loaded; }
    // Exchanges everything loaded with the other object.
    void swap(PropertiesImpl& other) noexcept;

    const SkinFile& file() const { return m_file; }
    int scale_shift() const { return m_scale_shift; }
    const std::vector<Picture>& pictures() const { return m_pictures; }
    const std::vector<std::shared_ptr<Bitmap>>& bitmaps() const { return m_bitmaps; }
    const std::vector<std::shared_ptr<FontRep>>& fonts() const { return m_fonts; }
    const std::vector<std::u16string>& strings() const { return m_strings; }

private:
    static void log_entry_sizes();
    void build(std::u16string_view path, std::vector<std::uint8_t> bytes, const ScreenInfo& metrics);
    bool load_pictures(std::u16string_view path, std::uint32_t start);
    void make_fonts();

    SkinFile m_file;
    bool m_loaded = false;
    int m_scale_shift = 0;
    std::vector<Picture> m_pictures;
    std::vector<std::shared_ptr<Bitmap>> m_bitmaps;
    std::vector<std::shared_ptr<FontRep>> m_fonts;
    std::vector<std::u16string> m_strings;
};

}  // namespace parlex

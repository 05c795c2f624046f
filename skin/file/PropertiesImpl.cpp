#include "skin/file/PropertiesImpl.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "graphics/Load565.h"
#include "runtime/File.h"
#include "runtime/Log.h"
#include "runtime/Stopwatch.h"
#include "skin/file/ParseFontDesc.h"

namespace parlex {
namespace {

// Reads the whole file in one read; none (after the log line) when fewer
// bytes arrive than the file's size promised, so that a half-read skin is
// never taken for a whole one. A file that cannot be opened reads as empty.
std::optional<std::vector<std::uint8_t>> read_skin_file(std::u16string_view path) {
    File file(path, FileMode::Read);
    std::uint32_t size = file.size();
    std::vector<std::uint8_t> bytes;
    if (size <= PropertiesImpl::max_file_size) {
        bytes.resize(size);
        if (file.read(bytes.data(), size) == size)
            return bytes;
    }
    log_stream() << "Error: skin [" << path << "] failed to load\n";
    return std::nullopt;
}

// The folder part of a device path, without its last separator.
std::u16string_view folder_of(std::u16string_view path) {
    std::size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string_view::npos ? std::u16string_view{} : path.substr(0, separator);
}

}  // namespace

PropertiesImpl::PropertiesImpl(std::u16string_view path, const ScreenInfo& metrics) {
    log_entry_sizes();
    if (std::optional<std::vector<std::uint8_t>> bytes = read_skin_file(path))
        build(path, std::move(*bytes), metrics);
}

PropertiesImpl::PropertiesImpl(std::u16string_view path, std::vector<std::uint8_t> bytes,
                               const ScreenInfo& metrics) {
    log_entry_sizes();
    build(path, std::move(bytes), metrics);
}

void PropertiesImpl::log_entry_sizes() {
    struct Line {
        const char* label;
        std::size_t size;
    };
    constexpr std::size_t node = 2;
    const std::size_t integer = skin_entry_size(SkinSection::Integer);
    const std::size_t point = skin_entry_size(SkinSection::Point);
    const std::size_t colour = skin_entry_size(SkinSection::Colour);
    const std::size_t string = skin_entry_size(SkinSection::String);
    const std::size_t picture = skin_entry_size(SkinSection::Picture);
    const Line lines[] = {
        {"sizeof(Node*4)=", node * 4},   {"sizeof(IntegerNode*4)=", integer * 4},
        {"sizeof(PointNode*4)=", point * 4}, {"sizeof(Node)=", node},
        {"sizeof(IntegerNode)=", integer}, {"IntegerNode::Size=", integer},
        {"sizeof(PointNode)=", point},     {"PointNode::Size=", point},
        {"sizeof(ColorNode)=", colour},    {"ColorNode::Size=", colour},
        {"sizeof(StringNode)=", string},   {"StringNode::Size=", string},
        {"sizeof(PictureNode)=", picture}, {"PictureNode::Size=", picture},
    };
    LogStream& log = log_stream();
    for (const Line& line : lines)
        log << line.label << static_cast<unsigned long>(line.size) << "\n";
}

void PropertiesImpl::build(std::u16string_view path, std::vector<std::uint8_t> bytes, const ScreenInfo& metrics) {
    m_file = SkinFile(std::move(bytes));
    if (m_file.status() == SkinFile::Status::NotASkin)
        return;
    if (m_file.status() == SkinFile::Status::Damaged) {
        log_stream() << "Error: skin [" << path << "] is damaged\n";
        return;
    }
    m_scale_shift = metrics.dpi >= 192 ? 1 : 0;
    std::uint32_t start = tick_count();
    if (!load_pictures(path, start))
        return;
    make_fonts();
    const SkinHeader& header = m_file.header();
    m_strings.reserve(header.string_count);
    for (std::size_t i = 0; i < header.string_count; ++i)
        m_strings.push_back(m_file.plain_string(i));
    log_stream() << "PropertiesImpl::PropertiesImpl fonts create time=" << tick_count() - start << "\n";
    m_loaded = true;
}

bool PropertiesImpl::load_pictures(std::u16string_view path, std::uint32_t start) {
    std::u16string folder(folder_of(path));
    std::size_t count = m_file.header().picture_count;
    m_pictures.reserve(count);
    m_bitmaps.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::u16string name = m_file.picture_name(i);
        std::shared_ptr<Bitmap> bitmap;
        Picture picture = load_565(folder + u"\\" + name, bitmap);
        if (picture.size.width == 0 && picture.size.height == 0) {
            log_stream() << "PropertiesImpl::PropertiesImpl picture failed to load {" << name << "}\n";
            return false;
        }
        // Art made for a denser screen cannot be drawn here without
        // shrinking it, which drawing never does: the bitmap set beside the
        // skin belongs to another screen profile.
        if (bitmap->density_shift() > m_scale_shift) {
            log_stream() << "PropertiesImpl::PropertiesImpl picture made for a denser screen {" << name << "}\n";
            return false;
        }
        log_stream() << "PropertiesImpl::PropertiesImpl picture load time=" << tick_count() - start << " {" << name
                     << "}\n";
        m_pictures.push_back(std::move(picture));
        m_bitmaps.push_back(std::move(bitmap));
    }
    return true;
}

void PropertiesImpl::make_fonts() {
    FontDesc defaults;
    defaults.scale = 1 << m_scale_shift;
    std::size_t count = m_file.header().font_count;
    m_fonts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        FontDesc font = parse_font_desc(m_file.font_description(i), defaults);
        // The description is the skin's, and the skin is a file anyone can
        // replace: a size beyond any screen would only overflow the height
        // arithmetic and ask the rasteriser for glyphs of gigabytes.
        font.size = std::clamp(font.size, -max_font_size, max_font_size);
        m_fonts.push_back(std::make_shared<FontRep>(std::move(font)));
    }
}

void PropertiesImpl::swap(PropertiesImpl& other) noexcept {
    std::swap(m_file, other.m_file);
    std::swap(m_loaded, other.m_loaded);
    std::swap(m_scale_shift, other.m_scale_shift);
    std::swap(m_pictures, other.m_pictures);
    std::swap(m_bitmaps, other.m_bitmaps);
    std::swap(m_fonts, other.m_fonts);
    std::swap(m_strings, other.m_strings);
}

}  // namespace parlex

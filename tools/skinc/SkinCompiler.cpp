/*
 * Compiles a skin source into the skin file and one RGB565 bitmap per picture that has art.
 * compile_skin parses the text, lets picture_levels settle the single draw level each picture is
 * used at, converts each picture with art at that level, and only then writes the skin;
 * compile_skin_file adds reading the source and writing the results. LevelCollector keeps its uses
 * in declaration order, so the levels line up with source.pictures by index. Every failure names
 * the source file and, where known, the position at fault.
 */
#include "tools/skinc/SkinCompiler.h"

#include <map>
#include <optional>

#include "graphics/PictureModes.h"
#include "platform/Unicode.h"
#include "skin/file/PropertyTable.h"
#include "tools/skinc/ArtImage.h"
#include "tools/skinc/Bitmap565.h"
#include "tools/skinc/PixelConversion.h"
#include "tools/skinc/SkinWriter.h"
#include "tools/skinc/SourceParser.h"
#include "tools/skinc/ToolFiles.h"

namespace parlex::skinc {

namespace {

// Sources are hand-written text; anything larger is a mistake.
constexpr std::uintmax_t max_source_size = 16 * 1024 * 1024;

std::string position_text(SourcePosition where) {
    return std::to_string(where.line) + ":" + std::to_string(where.column);
}

// The first use found of a picture: its level, and its position for the message when a later use
// conflicts.
struct PictureUse {
    int level = opaque_copy_level;
    SourcePosition where;
};

class LevelCollector {
public:
    LevelCollector(const SkinSource& source) : m_source(source) {
        // Maps each name to its declaration index; emplace keeps the first index when a name
        // repeats.
        for (std::size_t i = 0; i < source.pictures.size(); ++i)
            m_index.emplace(source.pictures[i].name, i);
        m_uses.resize(source.pictures.size());
    }

    SourceResult<bool> visit(const SourceElement& element) {
        int level = opaque_copy_level;
        // Without an alpha property the element copies opaque; when several appear, the last one
        // sets the level.
        for (const auto& property : element.properties)
            if (property.name == property::alpha)
                level = mode_level_for_alpha(std::get<std::int32_t>(property.value));
        for (const auto& property : element.properties) {
            const auto* picture = std::get_if<PictureValue>(&property.value);
            if (!picture)
                continue;
            auto& use = m_uses[m_index.at(picture->picture)];
            // Only the first use is recorded and each later one is checked against it: a picture
            // first used without alpha (-1) and later at level 2 fails, while levels -1 and 0
            // never conflict since neither is translucent.
            if (use && levels_need_different_pixels(use->level, level))
                return SourceError{m_source.file, picture->where,
                                   "picture '" + platform::utf16_to_utf8(picture->picture) +
                                       "' is drawn here at translucency level " + std::to_string(level) +
                                       " but at level " + std::to_string(use->level) + " at " +
                                       position_text(use->where) + "; declare one picture per level"};
            if (!use)
                use = PictureUse{level, picture->where};
        }
        for (const auto& child : element.children)
            if (auto step = visit(child); !step)
                return step;
        return true;
    }

    std::vector<int> levels() const {
        std::vector<int> levels;
        for (const auto& use : m_uses)
            levels.push_back(use ? use->level : opaque_copy_level);
        return levels;
    }

private:
    const SkinSource& m_source;
    std::map<std::u16string, std::size_t> m_index;
    std::vector<std::optional<PictureUse>> m_uses;
};

// The guide points of every use of a picture must lie within its art.
SourceResult<bool> check_guides(const SkinSource& source, const SourceElement& element, const std::u16string& name,
                                int width, int height) {
    for (const auto& property : element.properties) {
        const auto* picture = std::get_if<PictureValue>(&property.value);
        // Only the last guide point, at indices 6 and 7, is checked against the art; a point
        // exactly on the right or bottom edge passes.
        if (picture && picture->picture == name && (picture->guides[6] > width || picture->guides[7] > height))
            return SourceError{source.file, picture->where,
                               "the guide points reach (" + std::to_string(picture->guides[6]) + " " +
                                   std::to_string(picture->guides[7]) + ") but the art is " + std::to_string(width) +
                                   "x" + std::to_string(height)};
    }
    for (const auto& child : element.children)
        if (auto step = check_guides(source, child, name, width, height); !step)
            return step;
    return true;
}

SourceResult<ConvertedPicture> convert_picture(const SkinSource& source, const PictureDeclaration& declaration,
                                               int level, const CompileOptions& options) {
    auto fail = [&](std::string message) { return SourceError{source.file, declaration.where, std::move(message)}; };
    if (!plain_picture_name(declaration.name))
        return fail("a picture made from art needs a plain file name, without slashes, colons, percent signs or a leading dot");
    // Art paths are taken relative to the source's folder, not the working directory.
    std::filesystem::path art = options.source.parent_path() / declaration.art;
    auto image = load_art(art, options.scale);
    if (!image)
        return fail(image.error());
    // Guides are in unscaled units, so the art size is divided by the scale: a 200x100 image at
    // scale 2 is checked as 100x50.
    for (const auto& element : source.elements)
        if (auto step = check_guides(source, element, declaration.name, image->width / options.scale,
                                     image->height / options.scale);
            !step)
            return step.error();
    std::vector<std::uint16_t> pixels = convert_image(*image, level);
    // Scale 2 records shift 1 in the bitmap's resolution fields, anything else shift 0.
    return ConvertedPicture{platform::utf16_to_utf8(declaration.name) + ".bmp",
                            encode_bitmap_565(image->width, image->height, pixels, options.scale == 2 ? 1 : 0)};
}

}  // namespace

SourceResult<std::vector<int>> picture_levels(const SkinSource& source) {
    LevelCollector collector(source);
    for (const auto& element : source.elements)
        if (auto step = collector.visit(element); !step)
            return step.error();
    return collector.levels();
}

SourceResult<CompiledSkin> compile_skin(std::string_view text, const CompileOptions& options) {
    auto source = parse_skin_source(text, options.source.string());
    if (!source)
        return source.error();
    auto levels = picture_levels(*source);
    if (!levels)
        return levels.error();
    CompiledSkin compiled;
    for (std::size_t i = 0; i < source->pictures.size(); ++i) {
        const auto& declaration = source->pictures[i];
        // No bitmap is made; the declaration is kept so compile_skin_file can warn when its bitmap
        // is missing.
        if (declaration.art.empty()) {
            compiled.without_art.push_back(declaration);
            continue;
        }
        auto picture = convert_picture(*source, declaration, (*levels)[i], options);
        if (!picture)
            return picture.error();
        compiled.pictures.push_back(std::move(*picture));
    }
    // The skin is written only after every picture has converted, so any failure above returns
    // before it.
    auto skin = write_skin(*source);
    if (!skin)
        return skin.error();
    compiled.skin = std::move(*skin);
    return compiled;
}

SourceResult<CompileReport> compile_skin_file(const CompileOptions& options) {
    std::string file = options.source.string();
    auto text = read_host_file(options.source, max_source_size);
    if (!text)
        return SourceError{file, {}, text.error()};
    auto compiled = compile_skin(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), options);
    if (!compiled)
        return compiled.error();
    std::filesystem::path folder = options.output.parent_path();
    std::error_code ignored;
    // A failure to create the folder is not reported here; the first write into it then fails with
    // its own reason.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    // Bitmaps are replaced before the skin, so a failure on one returns before any new skin file
    // is written.
    for (const auto& picture : compiled->pictures)
        if (auto written = replace_host_file(folder / picture.file_name, picture.bytes); !written)
            return SourceError{file, {}, written.error()};
    if (auto written = replace_host_file(options.output, compiled->skin); !written)
        return SourceError{file, {}, written.error()};
    CompileReport report;
    for (const auto& declaration : compiled->without_art) {
        std::string bitmap = platform::utf16_to_utf8(declaration.name) + ".bmp";
        // exists with an error code answers false on an error, so a bitmap that cannot be checked
        // also gets the warning.
        if (!std::filesystem::exists(folder / bitmap, ignored))
            report.warnings.push_back(SourceError{file, declaration.where,
                                                  "warning: picture '" + platform::utf16_to_utf8(declaration.name) +
                                                      "' has no art and there is no " + bitmap + " beside the skin"});
    }
    return report;
}

}  // namespace parlex::skinc

#include "graphics/FontFace.h"

#include <algorithm>
#include <mutex>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/Unicode.h"

namespace parlex {

namespace {

// One FreeType library for the process. It is never released: faces may be
// destroyed by static objects at exit, after any ordinary owner is gone.
FT_Library library() {
    static FT_Library instance = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0)
            created = nullptr;
        return created;
    }();
    return instance;
}

// Asks fontconfig for the installed file nearest to the request.
bool match_font(const std::string& family, bool bold, bool italic, std::string& file, int& index) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    FcConfig* config = FcConfigGetCurrent();
    if (!config && !FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

int pixels_up(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }

}  // namespace

struct FontFace::Handle {
    FT_Face face = nullptr;
    ~Handle() {
        if (face)
            FT_Done_Face(face);
    }
};

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::open(const std::u16string& family, int pixel_height, bool bold, bool italic) {
    FT_Library ft = library();
    if (!ft || pixel_height <= 0)
        return nullptr;
    std::string file;
    int index = 0;
    if (!match_font(platform::utf16_to_utf8(family), bold, italic, file, index))
        return nullptr;
    std::unique_ptr<FontFace> result(new FontFace());
    result->m_handle = std::make_unique<Handle>();
    if (FT_New_Face(ft, file.c_str(), index, &result->m_handle->face) != 0) {
        result->m_handle->face = nullptr;
        return nullptr;
    }
    FT_Face face = result->m_handle->face;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_height)) != 0)
        return nullptr;
    result->m_ascent = pixels_up(face->size->metrics.ascender);
    result->m_descent = pixels_up(-face->size->metrics.descender);
    if (FT_IS_SCALABLE(face)) {
        FT_Fixed scale = face->size->metrics.y_scale;
        result->m_underline_offset = std::max(1, pixels_up(-FT_MulFix(face->underline_position, scale)));
        result->m_underline_thickness = std::max(1, static_cast<int>(FT_MulFix(face->underline_thickness, scale) >> 6));
    }
    return result;
}

int FontFace::advance(char32_t character) const {
    FT_Face face = m_handle->face;
    if (FT_Load_Char(face, character, FT_LOAD_DEFAULT) != 0)
        return 0;
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}

Glyph FontFace::render(char32_t character) const {
    Glyph glyph;
    FT_Face face = m_handle->face;
    if (FT_Load_Char(face, character, FT_LOAD_RENDER) != 0)
        return glyph;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
        return glyph;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height));
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy(source, source + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
    }
    return glyph;
}

}  // namespace parlex

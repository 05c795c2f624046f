#include "graphics/FontFace.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <type_traits>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <unicode/uscript.h>

#include "graphics/BgraScaling.h"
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

// A language written in the code point's script, so that fontconfig
// prefers a face made for that script over one that merely has the code
// point; null for scripts of many languages or none.
const char* language_of_script(char32_t code_point) {
    struct ScriptLanguage {
        UScriptCode script;
        const char* language;
    };
    static constexpr ScriptLanguage table[] = {
        {USCRIPT_ARABIC, "ar"},     {USCRIPT_HEBREW, "he"},   {USCRIPT_DEVANAGARI, "hi"}, {USCRIPT_BENGALI, "bn"},
        {USCRIPT_TAMIL, "ta"},      {USCRIPT_TELUGU, "te"},   {USCRIPT_KANNADA, "kn"},    {USCRIPT_MALAYALAM, "ml"},
        {USCRIPT_GUJARATI, "gu"},   {USCRIPT_GURMUKHI, "pa"}, {USCRIPT_ORIYA, "or"},      {USCRIPT_SINHALA, "si"},
        {USCRIPT_THAI, "th"},       {USCRIPT_LAO, "lo"},      {USCRIPT_KHMER, "km"},      {USCRIPT_MYANMAR, "my"},
        {USCRIPT_GEORGIAN, "ka"},   {USCRIPT_ARMENIAN, "hy"}, {USCRIPT_ETHIOPIC, "am"},   {USCRIPT_TIBETAN, "bo"},
        {USCRIPT_HANGUL, "ko"},     {USCRIPT_HIRAGANA, "ja"}, {USCRIPT_KATAKANA, "ja"},   {USCRIPT_HAN, "zh-cn"},
        {USCRIPT_SYRIAC, "syr"},    {USCRIPT_THAANA, "dv"},
    };
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(static_cast<UChar32>(code_point), &status);
    if (U_FAILURE(status))
        return nullptr;
    for (const ScriptLanguage& entry : table)
        if (entry.script == script)
            return entry.language;
    return nullptr;
}

constexpr const char* fallback_family = "DejaVu Sans";

// Asks fontconfig for the installed file nearest to the request; with a
// code point, only a file that has it will do, one made for the code
// point's script first.
bool match_font(const std::string& family, bool bold, bool italic, std::optional<char32_t> code_point,
                bool colour, std::string& file, int& index) {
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
    if (code_point) {
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, *code_point);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcCharSetDestroy(wanted);
        if (const char* language = colour ? nullptr : language_of_script(*code_point))
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
        if (colour)
            FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    } else {
        // A family that is not installed ("Tahoma") falls back to the face
        // the set-up installs for it, whatever other faces the machine has,
        // so that text measures and looks the same on every machine. (A face
        // for a missing code point is chosen by its script instead.)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fallback_family));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found && code_point) {
        // The nearest file need not have the code point when none has it.
        FcCharSet* has = nullptr;
        found = FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && has &&
                FcCharSetHasChar(has, *code_point);
    }
    if (found && colour) {
        FcBool is_colour = FcFalse;
        found = FcPatternGetBool(match, FC_COLOR, 0, &is_colour) == FcResultMatch && is_colour;
    }
    if (found) {
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

// The strike of a fixed-size face to scale from: the smallest at least as
// tall as the request (scaling down keeps detail), else the tallest.
int pick_strike(FT_Face face, int pixel_height) {
    int best = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        FT_Pos ppem = face->available_sizes[i].y_ppem;
        if (best < 0) {
            best = i;
            continue;
        }
        FT_Pos chosen = face->available_sizes[best].y_ppem;
        bool tall_enough = ppem >= pixel_height * 64;
        bool chosen_tall_enough = chosen >= pixel_height * 64;
        bool smaller_but_enough = tall_enough && (!chosen_tall_enough || ppem < chosen);
        bool taller_of_too_small = !tall_enough && !chosen_tall_enough && ppem > chosen;
        if (smaller_but_enough || taller_of_too_small)
            best = i;
    }
    return best;
}

// Cuts the rows and columns of wholly transparent pixels off the edges of
// a colour glyph: a transparent pixel leaves what lies under it exactly as
// it was, and an emoji's picture is drawn with a clear margin around it
// that every drawing would otherwise blend in vain. A glyph with nothing
// visible is left empty.
void trim_clear_edges(Glyph& glyph) {
    int x0 = glyph.width, x1 = 0, y0 = glyph.height, y1 = 0;
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.bgra[(static_cast<std::size_t>(y) * glyph.width + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    if (x0 == 0 && y0 == 0 && x1 == glyph.width && y1 == glyph.height)
        return;
    if (x1 <= x0) {
        glyph = Glyph{};
        return;
    }
    auto cut = [&](auto& values, std::size_t per_pixel) {
        std::remove_reference_t<decltype(values)> kept;
        kept.reserve(static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(y1 - y0) * per_pixel);
        for (int y = y0; y < y1; ++y) {
            auto row = values.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y) * glyph.width + x0) * per_pixel);
            kept.insert(kept.end(), row, row + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(x1 - x0) * per_pixel));
        }
        values = std::move(kept);
    };
    cut(glyph.bgra, 4);
    cut(glyph.colour565, 1);
    cut(glyph.keep, 1);
    glyph.left += x0;
    glyph.top -= y0;
    glyph.width = x1 - x0;
    glyph.height = y1 - y0;
}

int pixels_up(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }

}  // namespace

struct FontFace::Handle {
    FT_Face face = nullptr;
    // Holds a reference of its own to the face, so the order of release
    // does not matter; released first all the same.
    hb_font_t* shaper = nullptr;
    // The hinted advance of each glyph of an outline face, in 1/64 pixel,
    // once FreeType has given it (unknown below zero). Getting a hinted
    // advance runs the face's hinting program over the glyph, which for
    // some faces costs more than shaping the whole text.
    std::vector<hb_position_t> advances;
    ~Handle() {
        if (shaper)
            hb_font_destroy(shaper);
        if (face)
            FT_Done_Face(face);
    }
};

namespace {

// The shaper's advances of an outline face: each glyph's asked of the
// FreeType font beneath once, then kept.
void cached_advances(hb_font_t* font, void* data, unsigned count, const hb_codepoint_t* glyphs, unsigned glyph_stride,
                     hb_position_t* advances, unsigned advance_stride, void*) {
    std::vector<hb_position_t>& known = *static_cast<std::vector<hb_position_t>*>(data);
    hb_font_t* parent = hb_font_get_parent(font);
    auto glyph_at = [&](unsigned i) {
        return *reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(glyphs) + i * glyph_stride);
    };
    auto advance_at = [&](unsigned i) -> hb_position_t& {
        return *reinterpret_cast<hb_position_t*>(reinterpret_cast<char*>(advances) + i * advance_stride);
    };
    for (unsigned i = 0; i < count; ++i) {
        hb_codepoint_t glyph = glyph_at(i);
        if (glyph >= known.size()) {
            advance_at(i) = hb_font_get_glyph_h_advance(parent, glyph);
            continue;
        }
        if (known[glyph] < 0)
            known[glyph] = hb_font_get_glyph_h_advance(parent, glyph);
        advance_at(i) = known[glyph];
    }
}

hb_font_funcs_t* cached_advance_funcs() {
    static hb_font_funcs_t* funcs = [] {
        hb_font_funcs_t* made = hb_font_funcs_create();
        hb_font_funcs_set_glyph_h_advances_func(made, cached_advances, nullptr, nullptr);
        hb_font_funcs_make_immutable(made);
        return made;
    }();
    return funcs;
}

}  // namespace

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::open(const std::u16string& family, int pixel_height, bool bold, bool italic) {
    if (!library() || pixel_height <= 0)
        return nullptr;
    std::string file;
    int index = 0;
    if (!match_font(platform::utf16_to_utf8(family), bold, italic, std::nullopt, false, file, index))
        return nullptr;
    return open_file(file, index, pixel_height);
}

std::unique_ptr<FontFace> FontFace::open_fallback(char32_t code_point, const std::u16string& family,
                                                  int pixel_height, bool bold, bool italic) {
    if (!library() || pixel_height <= 0)
        return nullptr;
    std::string file;
    int index = 0;
    if (!match_font(platform::utf16_to_utf8(family), bold, italic, code_point, false, file, index))
        return nullptr;
    return open_file(file, index, pixel_height);
}

std::unique_ptr<FontFace> FontFace::open_emoji(char32_t code_point, int pixel_height) {
    if (!library() || pixel_height <= 0)
        return nullptr;
    std::string file;
    int index = 0;
    if (!match_font("emoji", false, false, code_point, true, file, index))
        return nullptr;
    return open_file(file, index, pixel_height);
}

std::unique_ptr<FontFace> FontFace::open_file(const std::string& file, int index, int pixel_height) {
    std::unique_ptr<FontFace> result(new FontFace());
    result->m_file = file;
    result->m_index = index;
    result->m_handle = std::make_unique<Handle>();
    if (FT_New_Face(library(), file.c_str(), index, &result->m_handle->face) != 0) {
        result->m_handle->face = nullptr;
        return nullptr;
    }
    FT_Face face = result->m_handle->face;
    if (!FT_IS_SCALABLE(face) && FT_HAS_FIXED_SIZES(face)) {
        // Colour emoji come as bitmaps of a few fixed sizes.
        int strike = pick_strike(face, pixel_height);
        if (strike < 0 || FT_Select_Size(face, strike) != 0)
            return nullptr;
        result->m_colour_bitmaps = FT_HAS_COLOR(face);
        double ppem = static_cast<double>(face->available_sizes[strike].y_ppem) / 64.0;
        result->m_bitmap_scale = ppem > 0 ? pixel_height / ppem : 1.0;
        double scale = result->m_bitmap_scale;
        result->m_ascent = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0 * scale));
        result->m_descent = static_cast<int>(std::ceil(-face->size->metrics.descender / 64.0 * scale));
        if (!result->make_shaper(pixel_height))
            return nullptr;
        return result;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_height)) != 0)
        return nullptr;
    result->m_ascent = pixels_up(face->size->metrics.ascender);
    result->m_descent = pixels_up(-face->size->metrics.descender);
    if (FT_IS_SCALABLE(face)) {
        FT_Fixed scale = face->size->metrics.y_scale;
        result->m_underline_offset = std::max(1, pixels_up(-FT_MulFix(face->underline_position, scale)));
        result->m_underline_thickness = std::max(1, static_cast<int>(FT_MulFix(face->underline_thickness, scale) >> 6));
    }
    if (!result->make_shaper(pixel_height))
        return nullptr;
    return result;
}

bool FontFace::make_shaper(int pixel_height) {
    FT_Face face = m_handle->face;
    if (m_colour_bitmaps) {
        // Fixed-size bitmaps are scaled to the pixel height, so their
        // positions come from the face's own metrics at that em.
        hb_face_t* tables = hb_ft_face_create_referenced(face);
        m_handle->shaper = hb_font_create(tables);
        hb_face_destroy(tables);
        int scale = pixel_height * 64;
        hb_font_set_scale(m_handle->shaper, scale, scale);
    } else {
        // The advances FreeType hints are the ones the glyphs are drawn
        // with; a font over FreeType's remembers them, glyph by glyph.
        hb_font_t* hinted = hb_ft_font_create_referenced(face);
        hb_ft_font_set_load_flags(hinted, FT_LOAD_DEFAULT);
        m_handle->shaper = hb_font_create_sub_font(hinted);
        hb_font_destroy(hinted);
        m_handle->advances.assign(static_cast<std::size_t>(std::max<FT_Long>(face->num_glyphs, 0)), -1);
        hb_font_set_funcs(m_handle->shaper, cached_advance_funcs(), &m_handle->advances, nullptr);
    }
    return m_handle->shaper != nullptr;
}

hb_font_t* FontFace::shaper() const { return m_handle->shaper; }

void FontFace::forget_advances() { std::fill(m_handle->advances.begin(), m_handle->advances.end(), -1); }

bool FontFace::has_glyph(char32_t code_point) const { return FT_Get_Char_Index(m_handle->face, code_point) != 0; }

Glyph FontFace::render(std::uint32_t glyph_id) const {
    if (m_colour_bitmaps || FT_HAS_COLOR(m_handle->face))
        return render_colour(glyph_id);
    Glyph glyph;
    FT_Face face = m_handle->face;
    if (FT_Load_Glyph(face, glyph_id, FT_LOAD_RENDER) != 0)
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

Glyph FontFace::render_colour(std::uint32_t glyph_id) const {
    Glyph glyph;
    FT_Face face = m_handle->face;
    if (FT_Load_Glyph(face, glyph_id, FT_LOAD_RENDER | FT_LOAD_COLOR) != 0)
        return glyph;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pitch <= 0)
        return glyph;
    int width = static_cast<int>(bitmap.width);
    int height = static_cast<int>(bitmap.rows);
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // A glyph of a colour face drawn in outline only, like any text.
        glyph.left = face->glyph->bitmap_left;
        glyph.top = face->glyph->bitmap_top;
        glyph.width = width;
        glyph.height = height;
        glyph.coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            std::copy(source, source + width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * width);
        }
        return glyph;
    }
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA)
        return glyph;
    double scale = m_bitmap_scale;
    glyph.width = std::max(1, static_cast<int>(std::lround(width * scale)));
    glyph.height = std::max(1, static_cast<int>(std::lround(height * scale)));
    glyph.left = static_cast<int>(std::lround(face->glyph->bitmap_left * scale));
    glyph.top = static_cast<int>(std::lround(face->glyph->bitmap_top * scale));
    glyph.bgra = scale_bgra(bitmap.buffer, bitmap.pitch, width, height, glyph.width, glyph.height);
    std::size_t pixels = glyph.bgra.size() / 4;
    glyph.colour565.resize(pixels);
    glyph.keep.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* bgra = glyph.bgra.data() + i * 4;
        auto channel = [](unsigned value, int bits) { return std::min((value * ((1u << bits) - 1) + 127) / 255, (1u << bits) - 1); };
        glyph.colour565[i] = static_cast<std::uint16_t>((channel(bgra[2], 5) << 11) | (channel(bgra[1], 6) << 5) |
                                                        channel(bgra[0], 5));
        unsigned keep = 255u - bgra[3];
        glyph.keep[i] = static_cast<std::uint16_t>(keep + (keep >> 7));
    }
    trim_clear_edges(glyph);
    return glyph;
}

}  // namespace parlex

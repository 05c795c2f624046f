/*
 * Holds the loaded skin and the language's texts. load_skin builds a new skin and adopts it only
 * when it loaded. Each get_ method looks a name up in one section of an element and returns the
 * fallback when there is no element or the name is absent; points and pictures are scaled by the
 * skin's shift. send_reload_skin tells the registered listeners after a change, and lookup_text
 * maps keys to texts.
 */
#include "skin/Properties.h"

#include <utility>

#include "runtime/Log.h"
#include "runtime/Stopwatch.h"

namespace parlex {

bool Properties::load_skin(std::u16string_view path, const ScreenInfo& metrics) {
    log_stream() << "Properties::load_skin 1\n";
    PropertiesImpl fresh(path, metrics);
    // A skin that fails to load leaves the current one in use, and the call returns false.
    return adopt(fresh, path);
}

bool Properties::load_skin(std::u16string_view path, std::vector<std::uint8_t> bytes, const ScreenInfo& metrics) {
    log_stream() << "Properties::load_skin 1\n";
    PropertiesImpl fresh(path, std::move(bytes), metrics);
    return adopt(fresh, path);
}

// Takes the freshly built skin when it loaded; the old one leaves with
// `fresh`. Listeners and the language dictionary stay.
bool Properties::adopt(PropertiesImpl& fresh, std::u16string_view path) {
    log_stream() << "Properties::load_skin 2\n";
    if (!fresh.loaded())
        return false;
    log_stream() << "Properties::load_skin 3\n";
    m_skin.swap(fresh);
    // The path changes only together with an adopted skin.
    m_skin_path = std::u16string(path);
    return true;
}

std::int32_t Properties::get_integer(SkinElement element, std::u16string_view name, std::int32_t fallback) const {
    std::ptrdiff_t at = element ? element.find(SkinSection::Integer, name) : -1;
    return at < 0 ? fallback : element.integer_at(static_cast<std::size_t>(at));
}

std::shared_ptr<FontRep> Properties::get_font(SkinElement element, std::u16string_view name,
                                              std::shared_ptr<FontRep> fallback) const {
    std::ptrdiff_t at = element ? element.find(SkinSection::Font, name) : -1;
    if (at < 0)
        return fallback;
    // The element stores an index into the skin's font table, not the font itself.
    return m_skin.fonts()[static_cast<std::size_t>(element.font_at(static_cast<std::size_t>(at)))];
}

Point Properties::get_point(SkinElement element, std::u16string_view name, Point fallback) const {
    std::ptrdiff_t at = element ? element.find(SkinSection::Point, name) : -1;
    if (at < 0)
        return fallback;
    SkinPoint point = element.point_at(static_cast<std::size_t>(at));
    int shift = m_skin.scale_shift();
    // Scaled up by a power of two: with a shift of 1, (3, 4) becomes (6, 8).
    return Point{point.x * (1 << shift), point.y * (1 << shift)};
}

std::u16string Properties::get_string(SkinElement element, std::u16string_view name,
                                      std::u16string_view fallback) const {
    std::ptrdiff_t at = element ? element.find(SkinSection::String, name) : -1;
    if (at < 0)
        return std::u16string(fallback);
    // Strings are likewise indices into the skin's string table.
    return m_skin.strings()[element.string_at(static_cast<std::size_t>(at))];
}

Picture Properties::get_picture(SkinElement element, std::u16string_view name, Picture fallback) const {
    std::ptrdiff_t at = element ? element.find(SkinSection::Picture, name) : -1;
    if (at < 0)
        return fallback;
    SkinPictureRef ref = element.picture_at(static_cast<std::size_t>(at));
    int shift = m_skin.scale_shift();
    Picture picture;
    picture.bitmap = m_skin.bitmaps()[ref.index];
    // Each guide takes the next two coordinates, shifted like points. The size spans from the
    // first guide to the fourth: raw coordinates (0,0) first and (8,6) fourth, with shift 1, give
    // a size of 16 by 12.
    for (std::size_t i = 0; i < picture.guides.size(); ++i)
        picture.guides[i] = Point{ref.coordinates[2 * i] << shift, ref.coordinates[2 * i + 1] << shift};
    picture.scale_shift = shift;
    picture.size = Size{picture.guides[3].x - picture.guides[0].x, picture.guides[3].y - picture.guides[0].y};
    picture.flag = ref.flag;
    return picture;
}

Rgba Properties::get_colour(SkinElement element, std::u16string_view name, Rgba fallback) const {
    std::ptrdiff_t at = element ? element.find(SkinSection::Colour, name) : -1;
    if (at < 0)
        return fallback;
    SkinColour colour = element.colour_at(static_cast<std::size_t>(at));
    // Skin colours carry no alpha, so every colour found is fully opaque.
    return Rgba{colour.red, colour.green, colour.blue, 255};
}

// Duplicates are not checked, so a listener added twice reloads twice.
void Properties::add_listener(SkinListener* listener) { m_listeners.push_back(listener); }

void Properties::send_reload_skin() {
    std::uint32_t start = tick_count();
    // By index: a listener may register further listeners while it reloads;
    // they are built from the new skin already and are not called again.
    for (std::size_t i = 0, count = m_listeners.size(); i < count; ++i)
        m_listeners[i]->reload_skin(*this);
    log_stream() << "PropertiesImpl::send_reload_skin the rest time=" << tick_count() - start << "\n";
}

std::u16string Properties::lookup_text(std::u16string_view key) const {
    auto found = m_texts.find(key);
    // A missing key comes back as itself, so an untranslated name still shows.
    return found == m_texts.end() ? std::u16string(key) : found->second;
}

void Properties::set_texts(std::map<std::u16string, std::u16string, std::less<>> texts, std::u16string file) {
    // The map's transparent comparator lets find take a string_view without building a string.
    m_texts = std::move(texts);
    m_language_file = std::move(file);
}

}  // namespace parlex

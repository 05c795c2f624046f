#include "skin/file/Properties.h"

#include <algorithm>
#include <utility>

#include "runtime/Log.h"
#include "runtime/Stopwatch.h"
#include "skin/language/LanguageFile.h"

namespace parlex {

bool Properties::load_skin(std::u16string_view path, const ScreenInfo& metrics) {
    log_stream() << "Properties::load_skin 1\n";
    PropertiesImpl fresh(path, metrics);
    if (!adopt(fresh, path))
        return false;
    m_metrics = metrics;
    return true;
}

bool Properties::load_skin(std::u16string_view path, std::vector<std::uint8_t> bytes, const ScreenInfo& metrics) {
    log_stream() << "Properties::load_skin 1\n";
    PropertiesImpl fresh(path, std::move(bytes), metrics);
    if (!adopt(fresh, path))
        return false;
    m_metrics = metrics;
    return true;
}

// Takes the freshly built skin when it loaded; the old one leaves with
// `fresh`. Listeners and the language dictionary stay.
bool Properties::adopt(PropertiesImpl& fresh, std::u16string_view path) {
    log_stream() << "Properties::load_skin 2\n";
    if (!fresh.loaded())
        return false;
    log_stream() << "Properties::load_skin 3\n";
    m_skin.swap(fresh);
    m_skin_path = std::u16string(path);
    return true;
}

namespace {

// The value of the property made by `make` from its entry index, or the
// fallback when there is no element or it lacks the property.
template <typename Value, typename Make>
Value value_or(SkinElement element, SkinSection section, std::u16string_view name, Value fallback, Make make) {
    std::ptrdiff_t at = element ? element.find(section, name) : -1;
    return at < 0 ? std::move(fallback) : make(static_cast<std::size_t>(at));
}

}  // namespace

std::int32_t Properties::get_integer(SkinElement element, std::u16string_view name, std::int32_t fallback) const {
    return value_or(element, SkinSection::Integer, name, fallback,
                    [&](std::size_t at) { return element.integer_at(at); });
}

std::shared_ptr<FontRep> Properties::get_font(SkinElement element, std::u16string_view name,
                                              std::shared_ptr<FontRep> fallback) const {
    return value_or(element, SkinSection::Font, name, std::move(fallback), [&](std::size_t at) {
        return m_skin.fonts()[static_cast<std::size_t>(element.font_at(at))];
    });
}

Point Properties::get_point(SkinElement element, std::u16string_view name, Point fallback) const {
    return value_or(element, SkinSection::Point, name, fallback, [&](std::size_t at) {
        SkinPoint point = element.point_at(at);
        int scale = 1 << m_skin.scale_shift();
        return Point{point.x * scale, point.y * scale};
    });
}

std::u16string Properties::get_string(SkinElement element, std::u16string_view name,
                                      std::u16string_view fallback) const {
    return value_or(element, SkinSection::String, name, std::u16string(fallback),
                    [&](std::size_t at) { return m_skin.strings()[element.string_at(at)]; });
}

Picture Properties::get_picture(SkinElement element, std::u16string_view name, Picture fallback) const {
    return value_or(element, SkinSection::Picture, name, std::move(fallback), [&](std::size_t at) {
        SkinPictureRef ref = element.picture_at(at);
        int shift = m_skin.scale_shift();
        Picture picture;
        picture.bitmap = m_skin.bitmaps()[ref.index];
        for (std::size_t i = 0; i < picture.guides.size(); ++i)
            picture.guides[i] = Point{ref.coordinates[2 * i] << shift, ref.coordinates[2 * i + 1] << shift};
        // Guides are screen units; the pixels are read at the shift that
        // is left once the bitmap's own density is taken off, so art made
        // at twice the size is read one pixel per screen pixel, crisp.
        picture.scale_shift = std::max(0, shift - picture.bitmap->density_shift());
        picture.size = Size{picture.guides[3].x - picture.guides[0].x, picture.guides[3].y - picture.guides[0].y};
        picture.flag = ref.flag;
        return picture;
    });
}

Rgba Properties::get_colour(SkinElement element, std::u16string_view name, Rgba fallback) const {
    return value_or(element, SkinSection::Colour, name, fallback, [&](std::size_t at) {
        SkinColour colour = element.colour_at(at);
        return Rgba{colour.red, colour.green, colour.blue, 255};
    });
}

void Properties::add_listener(SkinListener* listener) { m_listeners.push_back(listener); }

void Properties::remove_listener(SkinListener* listener) {
    std::erase(m_listeners, listener);
}

void Properties::send_reload_skin() {
    std::uint32_t start = tick_count();
    // By index: a listener may register further listeners while it reloads;
    // they are built from the new skin already and are not called again.
    for (std::size_t i = 0, count = m_listeners.size(); i < count; ++i)
        m_listeners[i]->reload_skin(*this);
    log_stream() << "PropertiesImpl::send_reload_skin the rest time=" << tick_count() - start << "\n";
}

bool Properties::load_language(std::u16string_view path) {
    std::optional<LanguageTexts> texts = read_language_file(path);
    if (!texts)
        return false;
    log_stream() << u"Properties::load_language " << path << u" " << texts->size() << u"\n";
    set_texts(std::move(*texts), std::u16string(path));
    return true;
}

std::u16string Properties::lookup_text(std::u16string_view key) const {
    auto found = m_texts.find(key);
    return found == m_texts.end() ? std::u16string(key) : found->second;
}

void Properties::set_texts(std::map<std::u16string, std::u16string, std::less<>> texts, std::u16string file) {
    m_texts = std::move(texts);
    m_language_file = std::move(file);
}

}  // namespace parlex

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/FontRep.h"
#include "graphics/Picture.h"
#include "runtime/Rgba.h"
#include "runtime/ScreenInfo.h"
#include "skin/file/PropertiesImpl.h"
#include "skin/file/SkinElement.h"
#include "skin/file/SkinListener.h"

namespace parlex {

// One loaded skin and its language dictionary. Elements and their
// properties are looked up in place in the file buffer whenever a widget
// loads; only pictures, fonts and strings were made into objects when the
// skin was loaded. Points and pictures come out scaled for the screen the
// skin was loaded for; integers, colours and every default never are.
//
// Everything that points into the skin (elements, and the fonts and
// pictures it hands out as far as their identity goes) belongs to the skin
// loaded now: a successful load_skin replaces it, and send_reload_skin then
// tells the listeners to look everything up again.
class Properties {
public:
    Properties() = default;
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    // Builds a new skin from the file (a device path, macros allowed) and,
    // only when that succeeds, puts it in place of the current one. A file
    // that cannot be read whole, is no skin, is damaged or names a picture
    // that does not load leaves the current skin as it was and returns false.
    bool load_skin(std::u16string_view path, const ScreenInfo& metrics);
    // The same from the bytes of a skin file already read; `path` names it
    // in the log and its folder holds the pictures.
    bool load_skin(std::u16string_view path, std::vector<std::uint8_t> bytes, const ScreenInfo& metrics);

    bool loaded() const { return m_skin.loaded(); }
    const std::u16string& skin_path() const { return m_skin_path; }
    // The screen the skin loaded now was loaded for: another skin of the
    // same screen loads with them.
    const ScreenInfo& metrics() const { return m_metrics; }
    int scale_shift() const { return m_skin.scale_shift(); }
    const SkinFile& file() const { return m_skin.file(); }

    // A top-level element by name; none when the skin has no such element.
    SkinElement find_element(std::u16string_view name) const { return m_skin.file().find_element(name); }

    // Property values of an element, or the default when the element (or
    // the element given) lacks the property.
    std::int32_t get_integer(SkinElement element, std::u16string_view name, std::int32_t fallback) const;
    std::shared_ptr<FontRep> get_font(SkinElement element, std::u16string_view name,
                                      std::shared_ptr<FontRep> fallback) const;
    Point get_point(SkinElement element, std::u16string_view name, Point fallback) const;
    std::u16string get_string(SkinElement element, std::u16string_view name, std::u16string_view fallback) const;
    Picture get_picture(SkinElement element, std::u16string_view name, Picture fallback) const;
    Rgba get_colour(SkinElement element, std::u16string_view name, Rgba fallback) const;

    // Appends a listener; it stays registered until it is removed or this
    // object ends. A listener that ends first removes itself.
    void add_listener(SkinListener* listener);
    void remove_listener(SkinListener* listener);
    // Tells every listener, in registration order, to reload from this skin.
    void send_reload_skin();

    // Reads a language file (a device path, macros allowed) and, when it
    // can be read, puts its texts and the path as given in place of the
    // current ones; otherwise nothing changes.
    bool load_language(std::u16string_view path);
    // The language dictionary: the text for a key, or the key itself.
    std::u16string lookup_text(std::u16string_view key) const;
    // Replaces the texts, and the path of the file they came from.
    void set_texts(std::map<std::u16string, std::u16string, std::less<>> texts, std::u16string file);
    const std::u16string& language_file() const { return m_language_file; }

private:
    bool adopt(PropertiesImpl& fresh, std::u16string_view path);

    PropertiesImpl m_skin;
    ScreenInfo m_metrics;
    std::u16string m_skin_path;
    std::vector<SkinListener*> m_listeners;
    std::map<std::u16string, std::u16string, std::less<>> m_texts;
    std::u16string m_language_file;
};

}  // namespace parlex

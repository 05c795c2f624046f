/*
 * Switches between the light and dark skins. Each look maps to a menu name and to main and alert
 * skin files. The stored registry value is the main skin's file name, which stored_skin_look reads
 * back. on_look_menu fills the "Appearance" level with the current look checked, and on an
 * "Appearance#" command loads that look's main skin and stores its name. The current look is
 * judged from the loaded skin's path, not from the registry.
 */
#include "skin/look/SkinLook.h"

#include <array>

#include "runtime/Log.h"
#include "runtime/RegistryAccess.h"

namespace parlex {

namespace {

constexpr std::u16string_view registry_value = u"Skin";
constexpr std::u16string_view menu_name = u"Appearance";
constexpr std::u16string_view menu_prefix = u"Appearance#";

struct LookFiles {
    SkinLook look;
    std::u16string_view name;        // the menu command's tail and the text's key
    std::u16string_view main_skin;   // the stored value: the main skin's file name
    std::u16string_view alert_skin;
};

constexpr std::array<LookFiles, 2> looks{{
    {SkinLook::Light, u"Light", u"default", u"default_alert"},
    {SkinLook::Dark, u"Dark", u"dark", u"dark_alert"},
}};

// Any look other than Dark gets the light files.
const LookFiles& files_of(SkinLook look) { return look == SkinLook::Dark ? looks[1] : looks[0]; }

std::u16string skin_file(std::u16string_view name) { return u"%app_path%/skins/bin/" + std::u16string(name) + u".skin"; }

std::u16string application_key(std::u16string_view application_name) {
    return std::u16string(vendor_key) + u"\\" + std::u16string(application_name);
}

}  // namespace

SkinLook stored_skin_look(std::u16string_view application_name) {
    std::u16string stored;
    reg_read_string(application_key(application_name), registry_value, stored);
    for (const LookFiles& files : looks)
        if (stored == files.main_skin)
            return files.look;
    // A stored value that names no main skin gives the light look.
    return SkinLook::Light;
}

std::u16string main_skin_path(SkinLook look) { return skin_file(files_of(look).main_skin); }

std::u16string alert_skin_path(SkinLook look) { return skin_file(files_of(look).alert_skin); }

SkinLook skin_look_of(const Properties& properties) {
    // Only an exact match with the dark main skin's path counts as dark; any other path counts as
    // light.
    return properties.skin_path() == main_skin_path(SkinLook::Dark) ? SkinLook::Dark : SkinLook::Light;
}

bool on_look_menu(Properties& properties, std::u16string_view application_name, std::u16string_view command,
                  std::vector<MenuEntry>& items, std::u16string_view element_name) {
    SkinLook current = skin_look_of(properties);
    if (command == menu_name) {
        for (const LookFiles& files : looks) {
            MenuEntry entry;
            entry.name = std::u16string(menu_prefix) + std::u16string(files.name);
            entry.text = properties.lookup_text(files.name);
            entry.checked = files.look == current ? 1 : 0;
            items.push_back(std::move(entry));
        }
        MenuEntry cancel;
        cancel.name = u"Cancel";
        cancel.style = std::u16string(element_name);
        items.push_back(std::move(cancel));
        // Filling the level loads nothing, so it returns false.
        return false;
    }
    if (!command.starts_with(menu_prefix))
        return false;
    std::u16string_view name = command.substr(menu_prefix.size());
    for (const LookFiles& files : looks) {
        if (name != files.name)
            continue;
        // Choosing the look already shown, or a skin that fails to load, changes and stores
        // nothing; the new skin keeps the current metrics.
        if (files.look == current || !properties.load_skin(skin_file(files.main_skin), properties.metrics()))
            return false;
        reg_write_string(application_key(application_name), registry_value, std::u16string(files.main_skin));
        log_stream() << u"on_look_menu: " << std::u16string(files.main_skin) << u"\n";
        return true;
    }
    return false;
}

}  // namespace parlex

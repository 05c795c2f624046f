#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "skin/file/Properties.h"
#include "skin/forms/MenuEntry.h"

namespace parlex {

// The program's two looks: the light skins and the dark ones made from the
// same sources. The user's choice is kept in the registry beside the
// language ("Skin": the main skin's file name).
enum class SkinLook { Light, Dark };

// The stored look; Light when none is stored or the stored one is unknown.
SkinLook stored_skin_look(std::u16string_view application_name);
// The files of a look: the screens' skin and the alert's.
std::u16string main_skin_path(SkinLook look);
std::u16string alert_skin_path(SkinLook look);
// The look of the skin the properties hold now.
SkinLook skin_look_of(const Properties& properties);

// Fills the "Appearance" menu level (each look, the current one checked,
// then "Cancel" in the element's style), and loads and stores the look of
// an "Appearance#Light" or "Appearance#Dark" command on the screen the
// present skin was loaded for. True when a new look was loaded; the caller
// then reloads the skin.
bool on_look_menu(Properties& properties, std::u16string_view application_name, std::u16string_view command,
                  std::vector<MenuEntry>& items, std::u16string_view element_name);

}  // namespace parlex

#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "skin/file/Properties.h"
#include "skin/forms/MenuEntry.h"

namespace parlex {

// Upper-case English names of languages by primary language identifier
// (0 to 98); empty where the program knows no file name for one.
extern const std::array<std::u16string_view, 99> LanguageNameTable;

// The device's default language identifier (the user locale's language).
unsigned device_language_id();
// The name looked up for a language identifier: the table's entry for its
// primary language, or empty.
std::u16string language_name(unsigned language_id);

// Every ".lng" file of the program's folder, in the order found.
std::vector<std::u16string> find_language_files();

// The start-up choice: the language stored by the menu, then the device's
// language, then English, then any file that loads. Never stores anything.
bool select_language(Properties& properties, std::u16string_view application_name);
bool select_language(Properties& properties, std::u16string_view application_name, unsigned device_language);

// Whether there is more than one language to choose from.
bool has_languages();

// Fills the "Language" menu level, and loads and stores the language of a
// "Language#" command. True when a new language was loaded; the caller
// then reloads the skin.
bool on_language_menu(Properties& properties, std::u16string_view application_name, std::u16string_view command,
                      std::vector<MenuEntry>& items, std::u16string_view element_name);

}  // namespace parlex

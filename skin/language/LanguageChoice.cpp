/*
 * Chooses and switches the skin's language file. select_language tries the stored name, then the
 * device language's table name, then English, then every ".lng" file found, stopping at the first
 * that Properties loads. on_language_menu builds the "Language" menu level from the files found,
 * each labelled with the name its file gives itself. On a "Language#" command it loads that file
 * and stores its name under the application's registry key. Language names come from a table
 * indexed by the low ten bits of a language identifier.
 */
#include "skin/language/LanguageChoice.h"

#include <algorithm>

#include "platform/Unicode.h"
#include "runtime/FileSearch.h"
#include "runtime/Log.h"
#include "runtime/RegistryAccess.h"
#include "runtime/TextUtils.h"
#include "skin/language/LanguageFile.h"

namespace parlex {

namespace {

constexpr std::u16string_view registry_value = u"Language";
constexpr std::u16string_view menu_prefix = u"Language#";

// The application's own key below the vendor's.
std::u16string application_key(std::u16string_view application_name) {
    return std::u16string(vendor_key) + u"\\" + std::u16string(application_name);
}

struct NamedLanguage {
    unsigned id;
    std::u16string_view name;
    std::string_view code;  // ISO 639 code of the host locale
};

constexpr NamedLanguage named_languages[] = {
    {1, u"ARABIC", "ar"},      {2, u"BULGARIAN", "bg"},   {3, u"CATALAN", "ca"},     {4, u"CHINESE", "zh"},
    {5, u"CZECH", "cs"},       {6, u"DANISH", "da"},      {7, u"GERMAN", "de"},      {8, u"GREEK", "el"},
    {9, u"ENGLISH", "en"},     {10, u"SPANISH", "es"},    {11, u"FINNISH", "fi"},    {12, u"FRENCH", "fr"},
    {13, u"HEBREW", "he"},     {14, u"HUNGARIAN", "hu"},  {15, u"ICELANDIC", "is"},  {16, u"ITALIAN", "it"},
    {17, u"JAPANESE", "ja"},   {18, u"KOREAN", "ko"},     {19, u"DUTCH", "nl"},      {20, u"NORWEGIAN", "nb"},
    {21, u"POLISH", "pl"},     {22, u"PORTUGUESE", "pt"}, {24, u"ROMANIAN", "ro"},   {25, u"RUSSIAN", "ru"},
    {26, u"CROATIAN", "hr"},   {27, u"SLOVAK", "sk"},     {28, u"ALBANIAN", "sq"},   {29, u"SWEDISH", "sv"},
    {30, u"THAI", "th"},       {31, u"TURKISH", "tr"},    {32, u"URDU", "ur"},       {33, u"INDONESIAN", "id"},
    {34, u"UKRAINIAN", "uk"},  {35, u"BYELORUSSIAN", "be"}, {36, u"SLOVENIAN", "sl"}, {37, u"ESTONIAN", "et"},
    {38, u"LATVIAN", "lv"},    {39, u"LITHUANIAN", "lt"}, {41, u"PERSIAN", "fa"},    {42, u"VIETNAMESE", "vi"},
    {43, u"ARMENIAN", "hy"},   {44, u"AZERBAIJANI", "az"}, {45, u"BASQUE", "eu"},    {47, u"MACEDONIAN", "mk"},
    {54, u"AFRIKAANS", "af"},  {55, u"GEORGIAN", "ka"},   {56, u"FAROESE", "fo"},    {57, u"HINDI", "hi"},
    {62, u"MALAY", "ms"},      {63, u"KAZAKH", "kk"},     {65, u"SWAHILI", "sw"},    {67, u"UZBEK", "uz"},
    {68, u"TATAR", "tt"},      {69, u"BENGALI", "bn"},    {70, u"PUNJABI", "pa"},    {71, u"GUJARATI", "gu"},
    {72, u"ORIYA", "or"},      {73, u"TAMIL", "ta"},      {74, u"TELUGU", "te"},     {75, u"KANNADA", "kn"},
    {76, u"MALAYALAM", "ml"},  {77, u"ASSAMESE", "as"},   {78, u"MARATHI", "mr"},    {79, u"SANSKRIT", "sa"},
    {89, u"SINDHI", "sd"},     {96, u"KASHMIRI", "ks"},   {97, u"NEPALI", "ne"},
};

// Slots whose identifier the list lacks stay empty; every listed identifier is below 99, so each
// fits.
constexpr std::array<std::u16string_view, 99> make_name_table() {
    std::array<std::u16string_view, 99> table{};
    for (const auto& language : named_languages)
        table[language.id] = language.name;
    return table;
}

// The file name without folder and without its last extension.
std::u16string base_name(std::u16string_view path) {
    // Both slash kinds count as folder separators: "a/b.c.lng" gives "b.c", and a name without a
    // dot is kept whole.
    std::size_t slash = path.find_last_of(u"\\/");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind(u'.');
    return std::u16string(dot == std::u16string_view::npos ? name : name.substr(0, dot));
}

// What the menu calls a language: the name its file gives itself, in its
// own language ("LanguageName"), else the file's base name.
std::u16string own_name(std::u16string_view path, std::u16string_view base) {
    // Each call reads and parses the whole file, once per entry as the menu is built; a file that
    // cannot be read falls back to the base name.
    if (auto texts = read_language_file(path)) {
        auto found = texts->find(std::u16string_view(u"LanguageName"));
        if (found != texts->end() && !found->second.empty())
            return found->second;
    }
    return std::u16string(base);
}

std::u16string language_path(std::u16string_view name) { return u"%app_path%/" + std::u16string(name) + u".lng"; }

// A language is a file of the program's folder: a stored or chosen name
// that reaches into another folder names no language.
bool is_plain_name(std::u16string_view name) { return name.find_first_of(u"\\/") == std::u16string_view::npos; }

}  // namespace

const std::array<std::u16string_view, 99> LanguageNameTable = make_name_table();

unsigned device_language_id() {
    std::string code = platform::default_language_code();
    // The table lists Norwegian under "nb", so the other two codes map to it.
    if (code == "no" || code == "nn")
        code = "nb";
    for (const auto& language : named_languages)
        if (language.code == code)
            return language.id | (1u << 10);  // the default sublanguage
    // A locale missing from the table gives 0, whose slot in the name table is empty.
    return 0;
}

std::u16string language_name(unsigned language_id) {
    // Only the low ten bits are the primary language: English from the device, 9 | 1 << 10 = 1033,
    // gives 1033 & 0x3FF = 9 and so "ENGLISH".
    unsigned primary = language_id & 0x3FF;
    return primary < LanguageNameTable.size() ? std::u16string(LanguageNameTable[primary]) : std::u16string();
}

std::vector<std::u16string> find_language_files() {
    return find_files(u"%app_path%", u"*.lng", u"do_not_search", false);
}

bool select_language(Properties& properties, std::u16string_view application_name) {
    return select_language(properties, application_name, device_language_id());
}

bool select_language(Properties& properties, std::u16string_view application_name, unsigned device_language) {
    std::u16string stored;
    reg_read_string(application_key(application_name), registry_value, stored);
    // The || stops at the first file that loads; a stored name with a slash is never tried.
    if ((is_plain_name(stored) && properties.load_language(language_path(stored))) ||
        properties.load_language(language_path(language_name(device_language))) ||
        properties.load_language(language_path(u"english")))
        return true;
    // As a last resort, every file found is tried in the order find_files gives them.
    for (const auto& path : find_language_files())
        if (properties.load_language(path))
            return true;
    log_stream() << u"select_language: no language file loads\n";
    return false;
}

// A single file offers no choice, so it counts as none.
bool has_languages() { return find_language_files().size() > 1; }

bool on_language_menu(Properties& properties, std::u16string_view application_name, std::u16string_view command,
                      std::vector<MenuEntry>& items, std::u16string_view element_name) {
    if (command == u"Language") {
        std::vector<std::u16string> paths = find_language_files();
        // Sorted so that the menu order does not depend on the order in which files are found.
        std::sort(paths.begin(), paths.end());
        // Compared in upper case, so a file whose name differs from the loaded one only in case is
        // still marked.
        std::u16string current = upper_case_copy(base_name(properties.language_file()));
        for (const auto& path : paths) {
            std::u16string name = base_name(path);
            MenuEntry entry;
            entry.name = std::u16string(menu_prefix) + name;
            entry.text = own_name(path, name);
            entry.checked = upper_case_copy(name) == current ? 1 : 0;
            items.push_back(std::move(entry));
        }
        MenuEntry cancel;
        cancel.name = u"Cancel";
        cancel.style = std::u16string(element_name);
        items.push_back(std::move(cancel));
    }
    // The "Language" command itself lacks the "#", so after filling the list it returns false
    // here.
    if (!command.starts_with(menu_prefix))
        return false;
    std::u16string name(command.substr(menu_prefix.size()));
    std::u16string path = language_path(name);
    // A name reaching into another folder, the file already loaded, or one that fails to load
    // changes and stores nothing.
    if (!is_plain_name(name) || path == properties.language_file() || !properties.load_language(path))
        return false;
    // The bare name, not the path, is stored; select_language turns it back into a path at the
    // next start.
    reg_write_string(application_key(application_name), registry_value, name);
    log_stream() << u"on_language_menu: language " << name << u"\n";
    return true;
}

}  // namespace parlex

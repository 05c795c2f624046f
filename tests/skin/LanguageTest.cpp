/*
 * Exercises language files: parsing lines into key and text, decoding bytes as UTF-16 or 8-bit,
 * loading them into Properties, finding them on the device, choosing one at start-up and switching
 * through the language menu. The fixture writes files into the program folder and the shipped data
 * folder, and SetUp removes every language file and the stored choice so each test starts from
 * nothing. Start-up choice and menu switching both read or write the stored base name under
 * app_key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/FileSearch.h"
#include "runtime/RegistryAccess.h"
#include "skin/file/Properties.h"
#include "skin/language/LanguageChoice.h"
#include "skin/language/LanguageFile.h"
#include "tests/graphics/TestDevice.h"

namespace parlex {
namespace {

namespace fs = std::filesystem;

// Registry key whose Language value holds the base name of the chosen file.
constexpr std::u16string_view app_key = u"HKEY_CURRENT_USER\\Software\\Korva\\Parlex";
// Device language codes passed to select_language; language_name maps russian to RUSSIAN, and no
// test file matches japanese, so it forces the fallbacks.
constexpr unsigned russian = 25 | (1u << 10);
constexpr unsigned japanese = 17;

// Builds little-endian UTF-16 behind an FF FE mark, low byte first for each character.
std::vector<std::uint8_t> utf16_with_mark(std::u16string_view text) {
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Language files written into the device's program folder (or the shipped
// data folder behind it), removed again after each test.
class LanguageTest : public ::testing::Test {
protected:
    // Deleting the stored value here means no earlier test's menu choice steers the start-up
    // choice.
    void SetUp() override {
        clear();
        reg_delete_value(app_key, u"Language");
    }
    void TearDown() override { clear(); }

    static fs::path app_folder() { return test::device().device().root() / "Program Files" / "Parlex"; }
    static fs::path data_folder() { return test::device().device().data_dir(); }

    static void clear() {
        for (const auto& folder : {app_folder(), data_folder()}) {
            // The error_code overload makes a folder that does not exist yet iterate as empty
            // instead of throwing.
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(folder, error))
                if (entry.path().extension() == ".lng")
                    fs::remove(entry.path());
        }
    }

    static void write(const fs::path& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
        fs::create_directories(folder);
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the code under test reads the file.
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static void write(const std::string& name, std::string_view text) { write(app_folder(), name, bytes_of(text)); }

    Properties properties;
};

TEST_F(LanguageTest, EntriesFollowTheLineRule) {
    struct Case {
        std::u16string_view line;
        std::u16string_view key;
        std::u16string_view text;
    };
    // The key ends at the first '=' or blank; leading blanks are skipped, blanks after a blank
    // separator are skipped, but text after '=' is kept as written, so "Cancel = Word" keeps "=
    // Word" and trailing blanks stay.
    const Case cases[] = {
        {u"Cancel=Word", u"Cancel", u"Word"},
        {u"Cancel Word", u"Cancel", u"Word"},
        {u"  Cancel\t  Two words  ", u"Cancel", u"Two words  "},
        {u"Cancel = Word", u"Cancel", u"= Word"},
        {u"Cancel= kept blanks ", u"Cancel", u" kept blanks "},
        {u"Help_link=", u"Help_link", u""},
        {u"Help_link", u"Help_link", u""},
        {u"Key=a=b", u"Key", u"a=b"},
    };
    for (const auto& c : cases) {
        LanguageTexts texts = parse_language_text(c.line);
        ASSERT_EQ(texts.size(), 1u) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(texts.begin()->first, c.key);
        EXPECT_EQ(texts.begin()->second, c.text);
    }
}

TEST_F(LanguageTest, LinesEndAtEitherBreakAndLaterKeysWin) {
    // CR LF, lone CR and lone LF each end a line; blank lines and lines with an empty key are
    // dropped, and the later A replaces the earlier one, leaving two entries.
    LanguageTexts texts = parse_language_text(u"=ignored\r\n\r\nA=1\rB=2\n\n  \nA=3\n=x");
    EXPECT_EQ(texts, (LanguageTexts{{u"A", u"3"}, {u"B", u"2"}}));
}

TEST_F(LanguageTest, MarkSelectsUtf16AndOddSizeIsBytes) {
    std::u16string russian_line = u"Cancel=\u041E\u0442\u043C\u0435\u043D\u0430";
    // An even-sized file starting FF FE is read as UTF-16 with the mark dropped; the mark alone
    // decodes to an empty string.
    EXPECT_EQ(decode_language_file(utf16_with_mark(russian_line)), russian_line);
    // The same bytes without the mark are read one byte per character.
    std::vector<std::uint8_t> unmarked = utf16_with_mark(u"A=b");
    unmarked.erase(unmarked.begin(), unmarked.begin() + 2);
    EXPECT_EQ(decode_language_file(unmarked), (std::u16string{u'A', 0, u'=', 0, u'b', 0}));
    // An odd size is 8-bit text even after FF FE.
    EXPECT_EQ(decode_language_file(std::vector<std::uint8_t>{0xFF, 0xFE, 'x'}), (std::u16string{0xFF, 0xFE, u'x'}));
    EXPECT_EQ(decode_language_file(std::vector<std::uint8_t>{0xFF, 0xFE}), u"");
}

TEST_F(LanguageTest, LoadReplacesTextsOnlyOnSuccess) {
    write(app_folder(), "russian.lng", utf16_with_mark(u"Cancel=\u041E\u0442\u043C\u0435\u043D\u0430\r\nCopy=\u041A"));
    // A lookup with no entry returns its own key, as the Missing check shows.
    ASSERT_TRUE(properties.load_language(u"%app_path%/russian.lng"));
    EXPECT_EQ(properties.lookup_text(u"Cancel"), u"\u041E\u0442\u043C\u0435\u043D\u0430");
    EXPECT_EQ(properties.lookup_text(u"Missing"), u"Missing");
    EXPECT_EQ(properties.language_file(), u"%app_path%/russian.lng");

    EXPECT_FALSE(properties.load_language(u"%app_path%/gone.lng"));
    // A file past the size bound is refused unread.
    write(app_folder(), "huge.lng", std::vector<std::uint8_t>(max_language_file_size + 1, 'x'));
    EXPECT_FALSE(properties.load_language(u"%app_path%/huge.lng"));
    EXPECT_EQ(properties.lookup_text(u"Copy"), u"\u041A");
    EXPECT_EQ(properties.language_file(), u"%app_path%/russian.lng");

    // An empty file loads successfully and replaces the texts with none, so Copy falls back to its
    // key.
    write("empty.lng", "");
    EXPECT_TRUE(properties.load_language(u"%app_path%/empty.lng"));
    EXPECT_EQ(properties.lookup_text(u"Copy"), u"Copy");
}

TEST_F(LanguageTest, StartChoiceFallsBackInOrder) {
    struct Case {
        std::vector<std::string> files;
        std::u16string stored;
        unsigned device;
        std::u16string_view chosen;
    };
    // Order of choice: the stored base name if its file exists, then the file named by
    // language_name for the device code, matched in any case, then english.lng, then any found
    // file. Paths built from a name use '/' and take language_name's spelling, while a file taken
    // from the search keeps its backslash form.
    const Case cases[] = {
        {{"english.lng", "russian.lng", "zulu.lng"}, u"zulu", russian, u"%app_path%/zulu.lng"},
        // The stored file was deleted: the device's language, in any letter case.
        {{"english.lng", "Russian.lng"}, u"deleted", russian, u"%app_path%/RUSSIAN.lng"},
        {{"english.lng", "zulu.lng"}, u"deleted", russian, u"%app_path%/english.lng"},
        {{"zulu.lng"}, u"", japanese, u"%app_path%\\zulu.lng"},
        {{"english.lng"}, u"", 0x3FF, u"%app_path%/english.lng"},
        // A stored value reaching out of the program's folder names no language.
        {{"english.lng"}, u"../Parlex/english", japanese, u"%app_path%/english.lng"},
    };
    for (const auto& c : cases) {
        clear();
        for (const auto& file : c.files)
            write(file, "Key=" + file);
        // Writing the stored value for every case, even an empty one, keeps cases from leaking
        // into each other.
        reg_write_string(app_key, u"Language", c.stored);
        Properties chosen;
        EXPECT_TRUE(select_language(chosen, u"Parlex", c.device));
        EXPECT_EQ(chosen.language_file(), c.chosen);
        std::u16string stored;
        reg_read_string(app_key, u"Language", stored);
        EXPECT_EQ(stored, c.stored) << "the start-up choice never stores";
    }
}

TEST_F(LanguageTest, NoLoadableFileLeavesKeysAsTexts) {
    // With no file anywhere the choice fails and Properties keeps no texts, so lookups echo their
    // keys.
    EXPECT_FALSE(select_language(properties, u"Parlex", russian));
    EXPECT_FALSE(has_languages());
    EXPECT_EQ(properties.lookup_text(u"Cancel"), u"Cancel");
}

TEST_F(LanguageTest, SearchSeesShippedFilesBehindTheDevicesOwn) {
    write("english.lng", "Cancel=Own");
    write(data_folder(), "english.lng", bytes_of("Cancel=Shipped"));
    write(data_folder(), "russian.lng", bytes_of("Cancel=Ru"));
    write(data_folder(), "notes.txt", bytes_of("x"));
    fs::create_directories(app_folder() / "folder.lng");
    // Both folders are searched and a name found in each appears once; notes.txt and the directory
    // named folder.lng are left out. The result is sorted because only its contents are compared.
    std::vector<std::u16string> found = find_language_files();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::u16string>{u"%app_path%\\english.lng", u"%app_path%\\russian.lng"}));
    EXPECT_TRUE(has_languages());
    // The program folder's copy of a shared name is the one loaded.
    ASSERT_TRUE(properties.load_language(u"%app_path%\\english.lng"));
    EXPECT_EQ(properties.lookup_text(u"Cancel"), u"Own");
    fs::remove(app_folder() / "folder.lng");
}

TEST_F(LanguageTest, PatternsIgnoreCase) {
    // Patterns match the whole name ignoring case; '*' spans dots, '?' takes one character, and
    // the literal ".lng" must be present, so "lng" alone fails.
    EXPECT_TRUE(matches_pattern(u"Russian.LNG", u"*.lng"));
    EXPECT_TRUE(matches_pattern(u"a.b.lng", u"*.lng"));
    EXPECT_TRUE(matches_pattern(u"ab", u"a?"));
    EXPECT_FALSE(matches_pattern(u"russian.lng.bak", u"*.lng"));
    EXPECT_FALSE(matches_pattern(u"lng", u"*.lng"));
}

TEST_F(LanguageTest, MenuListsSortedChecksCurrentAndSwitches) {
    write("russian.lng", "LanguageName=Russkij\nCancel=Otmena");
    write("english.lng", "Cancel=Cancel");
    ASSERT_TRUE(select_language(properties, u"Parlex", japanese));  // english, the fallback

    std::vector<MenuEntry> items;
    // Asked with the menu's own name, it fills items and returns false: one entry per language
    // sorted by base name, named "Language#" plus that name, checked when in use, and a last entry
    // named Cancel carrying the given style.
    EXPECT_FALSE(on_language_menu(properties, u"Parlex", u"Language", items, u"MenuElement"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, u"Language#english");
    EXPECT_EQ(items[0].text, u"english") << "a file without its own name goes by its base name";
    EXPECT_EQ(items[0].checked, 1);
    EXPECT_EQ(items[1].name, u"Language#russian");
    EXPECT_EQ(items[1].text, u"Russkij") << "a language goes by the name its file gives itself";
    EXPECT_EQ(items[1].checked, 0);
    EXPECT_EQ(items[2].name, u"Cancel");
    EXPECT_EQ(items[2].style, u"MenuElement");

    std::vector<MenuEntry> none;
    // The language in use, by the same path: nothing happens.
    EXPECT_FALSE(on_language_menu(properties, u"Parlex", u"Language#english", none, u"MenuElement"));
    EXPECT_FALSE(on_language_menu(properties, u"Parlex", u"Language#gone", none, u"MenuElement"));
    EXPECT_FALSE(on_language_menu(properties, u"Parlex", u"Templates", none, u"MenuElement"));
    EXPECT_FALSE(on_language_menu(properties, u"Parlex", u"Language#..\\Parlex\\russian", none, u"MenuElement"));
    std::u16string stored;
    // Passes when no value was stored or the stored value is empty.
    EXPECT_FALSE(reg_read_string(app_key, u"Language", stored) && !stored.empty());

    // The caller's reload then shows every listener the new texts.
    struct Reader : SkinListener {
        std::u16string seen;
        void reload_skin(Properties& reloaded) override { seen = reloaded.lookup_text(u"Cancel"); }
    } reader;
    properties.add_listener(&reader);
    // Choosing another language returns true, loads it and stores its base name, without adding
    // menu items.
    EXPECT_TRUE(on_language_menu(properties, u"Parlex", u"Language#russian", none, u"MenuElement"));
    EXPECT_TRUE(none.empty());
    // Listeners see the new texts only once the caller sends the reload.
    properties.send_reload_skin();
    EXPECT_EQ(reader.seen, u"Otmena");
    ASSERT_TRUE(reg_read_string(app_key, u"Language", stored));
    EXPECT_EQ(stored, u"russian");
}

TEST_F(LanguageTest, DeviceLanguageNames) {
    // Names come out in upper case; a code with no name, such as 23, 99 or 0x3FF, gives an empty
    // string.
    EXPECT_EQ(language_name(russian), u"RUSSIAN");
    EXPECT_EQ(language_name(9), u"ENGLISH");
    EXPECT_EQ(language_name(23), u"");
    EXPECT_EQ(language_name(99), u"");
    EXPECT_EQ(language_name(0x3FF), u"");
}

}  // namespace
}  // namespace parlex

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Unicode.h"
#include "runtime/File.h"
#include "runtime/Paths.h"
#include "skin/file/Properties.h"
#include "skin/file/SkinFile.h"
#include "skin/language/LanguageChoice.h"
#include "skin/language/LanguageFile.h"
#include "tests/support/TestDevice.h"
#include "tools/skinc/SkinDumper.h"

namespace parlex {
namespace {

namespace fs = std::filesystem;

const fs::path shipped = PARLEX_SHIPPED_DATA_DIR;

// A fresh device whose program folder shows the shipped data folder, as
// the program built from this tree sees it.
class ShippedLanguagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = new fs::path(testing::make_temp_dir("parlex-shipped"));
        auto options = platform::PlatformOptions::virtual_headless(*s_root, {});
        options.data_dir = shipped;
        auto platform = platform::Platform::open(options);
        ASSERT_TRUE(platform) << platform.error();
        s_platform = platform->release();
    }
    static void TearDownTestSuite() {
        delete s_platform;
        std::error_code error;
        fs::remove_all(*s_root, error);
        delete s_root;
    }

    static std::string utf8(std::u16string_view text) { return platform::utf16_to_utf8(text); }

    // The keys of the key list, in its order.
    static std::vector<std::u16string> listed_keys() {
        std::ifstream in(shipped / "languages" / "keys.txt");
        std::vector<std::u16string> keys;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] != '#')
                keys.push_back(platform::widen_utf8(line));
        }
        return keys;
    }

    // Every language file the program's language search finds, with its texts.
    static std::vector<std::pair<std::u16string, LanguageTexts>> shipped_languages() {
        std::vector<std::pair<std::u16string, LanguageTexts>> languages;
        for (const auto& path : find_language_files()) {
            auto texts = read_language_file(path);
            EXPECT_TRUE(texts) << utf8(path);
            if (texts)
                languages.emplace_back(path, std::move(*texts));
        }
        return languages;
    }

    static bool device_file_exists(std::u16string_view path) { return file_status(path).attributes != -1; }

    static fs::path* s_root;
    static platform::Platform* s_platform;
};

fs::path* ShippedLanguagesTest::s_root = nullptr;
platform::Platform* ShippedLanguagesTest::s_platform = nullptr;

TEST_F(ShippedLanguagesTest, EveryLanguageGivesEveryListedKeyAText) {
    auto keys = listed_keys();
    ASSERT_GT(keys.size(), 40u);
    std::set<std::u16string> listed(keys.begin(), keys.end());
    EXPECT_EQ(listed.size(), keys.size()) << "a key is listed twice";

    auto languages = shipped_languages();
    std::set<std::u16string> names;
    for (const auto& [path, texts] : languages)
        names.insert(path.substr(path.rfind(u'\\') + 1));
    EXPECT_EQ(names, (std::set<std::u16string>{u"english.lng", u"russian.lng"}));

    for (const auto& [path, texts] : languages) {
        SCOPED_TRACE(utf8(path));
        for (const auto& key : keys) {
            auto it = texts.find(key);
            if (it == texts.end())
                ADD_FAILURE() << "missing key " << utf8(key);
            else if (it->second.empty())
                ADD_FAILURE() << "empty text for " << utf8(key);
        }
        // A key only the file knows is one the key list has lost.
        for (const auto& [key, text] : texts)
            EXPECT_TRUE(listed.count(key)) << "unlisted key " << utf8(key);
    }
}

// Every text a compiled skin shows is a key of the key list, so that every
// language gives it a text: a skin value outside the list would be shown as
// it is written, untranslated.
TEST_F(ShippedLanguagesTest, EveryTextOfTheShippedSkinsIsAListedKey) {
    auto keys = listed_keys();
    std::set<std::u16string> listed(keys.begin(), keys.end());
    // The skins as their sources read: one property a line.
    const std::regex text_property(R"re((?:^|\s)text = (?:"((?:[^"\\]|\\.)*)"|(\S+)))re");
    int skins = 0;
    int texts = 0;
    for (const auto& entry : fs::directory_iterator(shipped / "skins" / "bin")) {
        if (entry.path().extension() != ".skin")
            continue;
        ++skins;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SkinFile file(std::move(bytes));
        ASSERT_TRUE(file.valid());
        std::string source = skinc::dump_skin(file);
        for (auto it = std::sregex_iterator(source.begin(), source.end(), text_property); it != std::sregex_iterator();
             ++it) {
            std::string value = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
            ++texts;
            EXPECT_TRUE(listed.count(platform::widen_utf8(value))) << "a skin text that is no key: " << value;
        }
    }
    EXPECT_EQ(skins, 5) << "default, splash, default_alert, dark and dark_alert";
    EXPECT_GT(texts, 5);
}

TEST_F(ShippedLanguagesTest, EachFileIsReadInItsOwnEncoding) {
    struct Case {
        std::u16string_view device_language_name;
        unsigned device_language;
        std::u16string_view file;
        std::u16string_view name;
        std::u16string_view cancel;
    };
    const Case cases[] = {
        // The device's language by its upper-case name finds the lower-case file.
        {u"Russian", 25 | (1u << 10), u"%app_path%/RUSSIAN.lng", u"Русский", u"Отмена"},
        {u"English", 9 | (1u << 10), u"%app_path%/ENGLISH.lng", u"English", u"Cancel"},
        {u"Japanese, no file: English", 17, u"%app_path%/english.lng", u"English", u"Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.device_language_name));
        Properties properties;
        ASSERT_TRUE(select_language(properties, u"Parlex", c.device_language));
        EXPECT_EQ(properties.language_file(), c.file);
        EXPECT_EQ(properties.lookup_text(u"LanguageName"), c.name);
        EXPECT_EQ(properties.lookup_text(u"Cancel"), c.cancel);
    }
    EXPECT_TRUE(has_languages());

    // The 8-bit file holds ASCII only: any other byte would be read as a
    // Latin-1 character, never as the UTF-8 it was typed in.
    std::ifstream english(shipped / "english.lng", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(english)), {});
    for (unsigned char c : bytes)
        ASSERT_LT(c, 0x80) << "non-ASCII byte in english.lng";
}

TEST_F(ShippedLanguagesTest, HelpAndCompanionLinksNameShippedPages) {
    for (const auto& [path, texts] : shipped_languages()) {
        SCOPED_TRACE(utf8(path));
        // "Help" opens the help folder followed by the language's start page.
        EXPECT_TRUE(device_file_exists(u"%app_path%/help/" + texts.at(u"Help_link")));
        for (const auto* key : {u"InstallGlimroLink", u"AboutGlimroLink"})
            EXPECT_TRUE(device_file_exists(texts.at(key))) << utf8(key);
    }
}

TEST_F(ShippedLanguagesTest, HelpPagesLinkOnlyToPagesThatExist) {
    const std::regex reference(R"re((?:href|src)="([^"#:]+)(?:#[^"]*)?")re");
    std::set<std::string> page_sets[2];
    int language = 0;
    for (const char* folder : {"en", "ru"}) {
        int pages = 0;
        for (const auto& entry : fs::directory_iterator(shipped / "help" / folder)) {
            if (entry.path().extension() != ".html")
                continue;
            ++pages;
            page_sets[language].insert(entry.path().filename().string());
            std::ifstream in(entry.path());
            std::string html((std::istreambuf_iterator<char>(in)), {});
            EXPECT_NE(html.find("<title>"), std::string::npos) << entry.path();
            for (std::sregex_iterator it(html.begin(), html.end(), reference), end; it != end; ++it)
                EXPECT_TRUE(fs::exists(entry.path().parent_path() / (*it)[1].str()))
                    << entry.path() << " links to " << (*it)[1];
        }
        EXPECT_GE(pages, 8) << folder;
        ++language;
    }
    // Every page is there in both languages.
    EXPECT_EQ(page_sets[0], page_sets[1]);
}

}  // namespace
}  // namespace parlex

// Body text stands out from its ground by at least 4.5:1 (WCAG AA) in both
// looks, read from the colours of the shipped skins themselves.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "skin/file/SkinFile.h"
#include "tools/skinc/SkinDumper.h"

namespace parlex {
namespace {

namespace fs = std::filesystem;

// The skin as its source reads, one property a line.
std::string dumped_skin(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SkinFile file(std::move(bytes));
    EXPECT_TRUE(file.valid()) << path;
    return file.valid() ? skinc::dump_skin(file) : std::string();
}

// The text of the first block that opens with the header, to its brace.
std::string block(const std::string& text, const std::string& header) {
    std::size_t start = text.find(header);
    if (start == std::string::npos)
        return {};
    int depth = 0;
    for (std::size_t i = text.find('{', start); i < text.size(); ++i) {
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        if (depth == 0)
            return text.substr(start, i + 1 - start);
    }
    return {};
}

// The block's own colour property ("color" or "background_color").
std::string colour_of(const std::string& block_text, const std::string& property = "color") {
    std::smatch found;
    std::regex line("\\n\\s*" + property + " = (#[0-9a-f]{6})");
    return std::regex_search(block_text, found, line) ? found[1].str() : std::string();
}

// WCAG relative luminance of an sRGB colour "#rrggbb".
double luminance(const std::string& colour) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        double c = std::stoi(colour.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
        c = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        sum += weights[i] * c;
    }
    return sum;
}

double contrast(const std::string& a, const std::string& b) {
    double la = luminance(a);
    double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(SkinContrast, BodyTextOnItsGroundReachesAaInBothLooks) {
    struct Pair {
        const char* element;  // a top-level element of the skin
        const char* ground;   // the child the text stands on
        const char* text;     // the text child
    };
    const Pair pairs[] = {
        {"ChatItem:", "#vlist_normal", "title"},   {"ChatItem:", "#vlist_normal", "body"},
        {"ContactItem:", "#vlist_normal", "title"}, {"ContactItem:", "#vlist_normal", "number"},
        {"TemplateItem:", "#vlist_normal", "text"}, {"MenuElement:", "#vlist_normal", "#text"},
        {"MenuElementRed:", "#vlist_normal", "#text"},
    };
    for (const char* skin : {"default.skin", "dark.skin"}) {
        SCOPED_TRACE(skin);
        std::string source = dumped_skin(fs::path(PARLEX_SHIPPED_DATA_DIR) / "skins" / "bin" / skin);
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(std::string(pair.element) + " " + pair.text);
            std::string element = block(source, pair.element);
            ASSERT_FALSE(element.empty());
            std::string ground = colour_of(block(element, std::string(" ") + pair.ground + " {"));
            std::string text = colour_of(block(element, std::string(" ") + pair.text + " {"));
            ASSERT_FALSE(ground.empty());
            ASSERT_FALSE(text.empty());
            EXPECT_GE(contrast(text, ground), 4.5) << text << " on " << ground;
        }
        // The edits write on their own ground.
        for (const char* element_name : {"FormChat:", "FormContacts:", "FormTemplates:"}) {
            SCOPED_TRACE(element_name);
            std::string edit = block(block(source, element_name), " edit {");
            ASSERT_FALSE(edit.empty());
            EXPECT_GE(contrast(colour_of(edit), colour_of(edit, "background_color")), 4.5);
        }
    }
}

}  // namespace
}  // namespace parlex

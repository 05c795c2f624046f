#include "messaging/store/SafePartName.h"

#include <algorithm>
#include <array>

#include "platform/Unicode.h"

namespace parlex {

namespace {

// The longest stem kept, in UTF-16 units: a name fits any file system's
// limit with its number and extension.
constexpr std::size_t max_stem = 64;

// Extensions that open as what they say: pictures, sounds, films, cards,
// calendars and plain documents. Anything else (a program, a script, a
// desktop entry) is dropped, so that the opener never starts it.
constexpr std::array<std::u16string_view, 34> plain_extensions = {
    u"3g2", u"3gp",  u"3gpp", u"aac", u"amr", u"avi",  u"awb",  u"bmp",  u"gif", u"heic", u"heif", u"ics",
    u"jpeg", u"jpg", u"m4a",  u"m4v", u"mid", u"midi", u"mkv",  u"mov",  u"mp3", u"mp4",  u"oga",  u"ogg",
    u"opus", u"pdf", u"png",  u"tif", u"tiff", u"txt", u"vcf",  u"vcs",  u"wav", u"webp",
};

// The extension a content type stands for when the name gives none.
struct TypeExtension {
    std::u16string_view type;
    std::u16string_view extension;
};
constexpr std::array<TypeExtension, 12> type_extensions = {{
    {u"image/jpeg", u"jpg"}, {u"image/jpg", u"jpg"},   {u"image/png", u"png"},    {u"image/gif", u"gif"},
    {u"audio/amr", u"amr"},  {u"audio/mpeg", u"mp3"},  {u"audio/ogg", u"ogg"},    {u"video/3gpp", u"3gp"},
    {u"video/mp4", u"mp4"},  {u"text/x-vcard", u"vcf"}, {u"text/vcard", u"vcf"}, {u"text/plain", u"txt"},
}};

// Names the handheld's file system keeps for its devices, at any case and
// with any extension.
constexpr std::array<std::u16string_view, 23> device_names = {
    u"con",  u"prn",  u"aux",  u"nul",  u"clock$", u"com1", u"com2", u"com3", u"com4", u"com5", u"com6", u"com7",
    u"com8", u"com9", u"lpt1", u"lpt2", u"lpt3",   u"lpt4", u"lpt5", u"lpt6", u"lpt7", u"lpt8", u"lpt9",
};

bool is_separator(char16_t c) { return c == u'/' || c == u'\\'; }

// Characters that never go into a name: controls, the file systems'
// reserved ones, and the direction marks that would make "gpj.exe" read as
// "exe.jpg".
bool unwanted(char16_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    if (c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF)
        return true;
    return std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos;
}

bool plain_extension(std::u16string_view extension) {
    return std::find(plain_extensions.begin(), plain_extensions.end(), extension) != plain_extensions.end();
}

std::u16string extension_of_type(std::u16string_view content_type) {
    std::u16string type = platform::to_lower(content_type.substr(0, content_type.find(u';')));
    for (const TypeExtension& row : type_extensions)
        if (row.type == type)
            return std::u16string(row.extension);
    return {};
}

// Cuts the text to at most `size` units without splitting a surrogate pair.
void cut(std::u16string& text, std::size_t size) {
    if (text.size() <= size)
        return;
    if (size > 0 && text[size - 1] >= 0xD800 && text[size - 1] <= 0xDBFF)
        --size;
    text.resize(size);
}

void trim(std::u16string& text, std::u16string_view leading, std::u16string_view trailing) {
    std::size_t from = text.find_first_not_of(leading);
    text.erase(0, from == std::u16string::npos ? text.size() : from);
    std::size_t to = text.find_last_not_of(trailing);
    text.erase(to == std::u16string::npos ? 0 : to + 1);
}

}  // namespace

std::string safe_part_name(std::u16string_view name, std::u16string_view content_type) {
    auto last = std::find_if(name.rbegin(), name.rend(), is_separator);
    std::u16string words;
    for (char16_t c : name.substr(static_cast<std::size_t>(name.rend() - last)))
        if (!unwanted(c))
            words.push_back(c);

    std::u16string extension;
    if (std::size_t dot = words.rfind(u'.'); dot != std::u16string::npos) {
        std::u16string given = platform::to_lower(std::u16string_view(words).substr(dot + 1));
        words.erase(dot);
        if (plain_extension(given))
            extension = given;
    }
    if (extension.empty())
        extension = extension_of_type(content_type);

    // Dots left in the stem would make another extension of it.
    std::replace(words.begin(), words.end(), u'.', u'_');
    trim(words, u" _-", u" _");
    cut(words, max_stem);
    trim(words, u"", u" ");
    if (words.empty())
        words = u"attachment";
    std::u16string lower = platform::to_lower(words);
    if (std::find(device_names.begin(), device_names.end(), lower) != device_names.end())
        words.insert(0, u"_");
    if (!extension.empty())
        words += u"." + extension;
    return platform::utf16_to_utf8(words);
}

std::string numbered_part_name(const std::string& safe_name, int n) {
    std::string number = " (" + std::to_string(n) + ")";
    std::size_t dot = safe_name.rfind('.');
    if (dot == std::string::npos)
        return safe_name + number;
    return safe_name.substr(0, dot) + number + safe_name.substr(dot);
}

}  // namespace parlex

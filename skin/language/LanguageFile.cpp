/*
 * Reads a language file into a sorted map of keys to texts. read_language_file opens the file,
 * retrying with a case-insensitive match in its folder, and refuses it when it is over the limit.
 * It reads all the bytes, decode_language_file turns them into characters, and parse_language_text
 * splits those into lines for parse_line.
 */
#include "skin/language/LanguageFile.h"

#include <vector>

#include "runtime/File.h"
#include "runtime/FileSearch.h"
#include "runtime/Log.h"
#include "runtime/TextUtils.h"

namespace parlex {

namespace {

bool is_line_end(char16_t c) { return c == u'\r' || c == u'\n'; }

void parse_line(std::u16string_view line, LanguageTexts& texts) {
    TextIterator at = skip_white_space(line.begin(), line.end());
    TextIterator key_end = at;
    // The key ends at "=" or where skip_white_space would move, that is, at the first white-space
    // character.
    while (key_end != line.end() && *key_end != u'=' && skip_white_space(key_end, line.end()) == key_end)
        ++key_end;
    if (key_end == at)
        return;  // no key
    std::u16string key(at, key_end);
    TextIterator text = key_end;
    // Only an "=" right after the key is dropped: "Exit=Quit" and "Exit Quit" both give "Quit",
    // while "Exit= Quit" keeps the space, " Quit".
    if (text != line.end() && *text == u'=')
        ++text;
    else
        text = skip_white_space(text, line.end());
    texts.insert_or_assign(std::move(key), std::u16string(text, line.end()));
}

// The file as given, or the one of its folder whose name differs only in
// letter case: the device's file names ignore case.
bool open_ignoring_case(File& file, std::u16string_view path) {
    if (file.open(path, FileMode::Read))
        return true;
    std::size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string_view::npos)
        return false;
    std::u16string_view name = path.substr(slash + 1);
    // An empty name or one with wildcards is refused, since find_files takes the name as a
    // pattern.
    if (name.empty() || name.find_first_of(u"*?") != std::u16string_view::npos)
        return false;
    for (const auto& found : find_files(path.substr(0, slash), name, u"", false))
        if (file.open(found, FileMode::Read))
            return true;
    return false;
}

}  // namespace

std::u16string decode_language_file(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // The marker's two bytes carry no character: six bytes give two characters.
        text.reserve(bytes.size() / 2 - 1);
        for (std::size_t i = 2; i < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    } else {
        // An odd size, or no marker, widens each byte to one character.
        text.assign(bytes.begin(), bytes.end());
    }
    return text;
}

LanguageTexts parse_language_text(std::u16string_view text) {
    LanguageTexts texts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !is_line_end(text[end]))
            ++end;
        // CR LF leaves an empty line between its two characters, which is skipped like any blank
        // line.
        if (end > start)
            parse_line(text.substr(start, end - start), texts);
        start = end + 1;
    }
    return texts;
}

std::optional<LanguageTexts> read_language_file(std::u16string_view path) {
    File file;
    if (!open_ignoring_case(file, path)) {
        log_stream() << u"Properties::load_language cannot open " << path << u"\n";
        return std::nullopt;
    }
    std::uint32_t size = file.size();
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > max_language_file_size) {
        log_stream() << u"Properties::load_language too big " << path << u" " << size << u"\n";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(size);
    if (file.read(bytes.data(), size) != size) {
        log_stream() << u"Properties::load_language cannot read " << path << u"\n";
        return std::nullopt;
    }
    return parse_language_text(decode_language_file(bytes));
}

}  // namespace parlex

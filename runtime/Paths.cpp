/*
 * Resolves the executable's path and expands path macros for other device paths. The executable's
 * path is split once into full name, directory and file name. expand_path replaces a leading macro
 * with one of those or with a shell special folder, then converts the remaining separators.
 */
#include "runtime/Paths.h"

#include <array>

#include "platform/DeviceDirectory.h"
#include "runtime/Log.h"

namespace parlex {

namespace {

struct AppStrings {
    std::u16string full_name;
    std::u16string directory;
    std::u16string file_name;
};

const AppStrings& app_strings() {
    // Built on first use only and kept for the process. The split is at the last backslash or
    // slash, so "\Apps\Foo\foo.exe" gives directory "\Apps\Foo" and file name "foo.exe"; a path
    // without separators is all file name, with an empty directory.
    static const AppStrings strings = [] {
        AppStrings s;
        s.full_name = get_app_path();
        std::size_t cut = s.full_name.find_last_of(u"\\/");
        if (cut == std::u16string::npos) {
            s.file_name = s.full_name;
        } else {
            s.directory = s.full_name.substr(0, cut);
            s.file_name = s.full_name.substr(cut + 1);
        }
        return s;
    }();
    return strings;
}

}  // namespace

std::u16string get_app_path() {
    std::u16string path(platform::DeviceDirectory::app_path);
    // A path of 1024 characters or more ends the process through fatal_error.
    if (path.size() >= 1024)
        fatal_error("get_app_path()", "path is more then MAX_PATH long");
    return path;
}

std::u16string special_folder(int folder) { return platform::DeviceDirectory::special_folder(folder); }

std::u16string expand_path(std::u16string_view text) {
    const AppStrings& app = app_strings();
    struct Macro {
        std::u16string_view name;
        int folder;  // 0: one of the application strings
        const std::u16string* value;
    };
    const std::array<Macro, 9> macros = {{
        {u"%app_full_name%", 0, &app.full_name},
        {u"%app_path%", 0, &app.directory},
        {u"%app_name%", 0, &app.file_name},
        {u"%my_documents%", 5, nullptr},
        {u"%windows%", 36, nullptr},
        {u"%startup%", 7, nullptr},
        {u"%programs%", 2, nullptr},
        {u"%start_menu%", 11, nullptr},
        {u"%program_files%", 38, nullptr},
    }};
    std::u16string result;
    std::size_t position = 0;
    // Only a macro at the very start counts, and the first match in table order wins; text with no
    // macro is copied whole.
    for (const Macro& macro : macros) {
        if (text.substr(0, macro.name.size()) != macro.name)
            continue;
        // The macro's value goes in unchanged; only the characters after it have '/' turned into
        // '\', so "%windows%/iexplore.exe" becomes the %windows% folder followed by
        // "\iexplore.exe".
        result += macro.value ? *macro.value : special_folder(macro.folder);
        position = macro.name.size();
        break;
    }
    for (std::size_t i = position; i < text.size(); ++i)
        result.push_back(text[i] == u'/' ? u'\\' : text[i]);
    return result;
}

}  // namespace parlex

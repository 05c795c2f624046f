// Language files are outside input: any bytes must load as a dictionary
// whose every text can be looked up, or be refused with the previous texts
// kept, never crash. A dictionary holds no line break and no empty key.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz/messaging/FuzzDevice.h"
#include "runtime/File.h"
#include "skin/file/Properties.h"
#include "skin/language/LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parlex::fuzzing::FuzzDevice::platform();
    std::string host = parlex::host_path_of(u"\\Temp\\fuzz\\fuzz.lng", true);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    parlex::Properties properties;
    properties.set_texts({{u"Before", u"kept"}}, u"before.lng");
    bool loaded = properties.load_language(u"\\Temp\\fuzz\\fuzz.lng");
    if (loaded != (size <= parlex::max_language_file_size))
        std::abort();
    if (!loaded) {
        if (properties.lookup_text(u"Before") != u"kept" || properties.language_file() != u"before.lng")
            std::abort();
        return 0;
    }
    parlex::LanguageTexts texts = parlex::parse_language_text(parlex::decode_language_file({data, size}));
    for (const auto& [key, text] : texts) {
        if (key.empty() || key.find_first_of(u"\r\n=") != std::u16string::npos ||
            text.find_first_of(u"\r\n") != std::u16string::npos || properties.lookup_text(key) != text)
            std::abort();
    }
    return 0;
}

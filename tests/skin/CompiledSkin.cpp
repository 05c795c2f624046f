/*
 * Loads a compiled test skin file into Properties once per path and keeps it for the rest of the
 * program, so every test asking for the same path shares one object.
 */
#include "tests/skin/CompiledSkin.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

#include "tests/graphics/TestDevice.h"

namespace parlex::test {

const Properties& compiled_skin(const std::string& host_path) {
    // The unique_ptr entries keep each Properties at one address, so references already returned
    // stay valid as more paths are added.
    static std::map<std::string, std::unique_ptr<Properties>> loaded;
    auto found = loaded.find(host_path);
    if (found != loaded.end())
        return *found->second;
    device();
    std::ifstream file(host_path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto properties = std::make_unique<Properties>();
    ScreenInfo screen;
    screen.dpi = 96;
    // An unreadable file gives empty bytes. Any load failure throws with the path in its message,
    // and the skin loads for a 96-dpi screen.
    if (!properties->load_skin(u"\\Temp\\test.skin", std::move(bytes), screen))
        throw std::runtime_error("the compiled test skin " + host_path + " does not load");
    return *loaded.emplace(host_path, std::move(properties)).first->second;
}

}  // namespace parlex::test

// Skins are files a user can replace: any bytes must load as a skin whose
// every element and property can then be read, or be refused with the
// previous skin kept, never read outside the file or crash.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/messaging/FuzzDevice.h"
#include "runtime/File.h"
#include "skin/file/Properties.h"

namespace {

// A 2 x 2 bitmap "p" beside the skin, so that skins naming it load.
void write_picture() {
    static const std::uint8_t bitmap[] = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 16, 0,
        0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
    };
    std::string host = parlex::host_path_of(u"\\Temp\\fuzz\\p.bmp", true);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bitmap), sizeof bitmap);
}

// Reads every property of the element and its subtree, checking what the
// getters promise.
void read_element(const parlex::Properties& skin, parlex::SkinElement element, int depth) {
    using parlex::SkinSection;
    if (depth > parlex::SkinFile::max_depth)
        std::abort();
    const parlex::SkinFile& file = skin.file();
    for (int s = 0; s < parlex::skin_section_count; ++s) {
        auto section = static_cast<SkinSection>(s);
        for (std::size_t i = 0; i < element.entry_count(section); ++i) {
            std::u16string name = file.text_at(element.name_offset(section, i));
            skin.get_integer(element, name, 0);
            skin.get_string(element, name, u"");
            skin.get_colour(element, name, {});
            if (section == SkinSection::Font && !skin.get_font(element, name, nullptr))
                std::abort();
            parlex::Point point = skin.get_point(element, name, parlex::Point{1, 1});
            if (section == SkinSection::Point && (point.x % (1 << skin.scale_shift())) != 0)
                std::abort();
            if (section == SkinSection::Picture && !skin.get_picture(element, name, {}).bitmap)
                std::abort();
        }
    }
    for (std::size_t i = 0; i < element.child_count(); ++i)
        read_element(skin, element.child(i), depth + 1);
}

// Every element of the name tree; a tree entry takes at least 12 bytes, so
// a file of n bytes has fewer than n entries (the tree was checked to have
// no cycle).
void read_tree(const parlex::Properties& skin, std::size_t size) {
    std::vector<std::int32_t> pending{skin.file().header().root_offset};
    for (std::size_t visits = 0; !pending.empty(); ++visits) {
        std::int32_t offset = pending.back();
        pending.pop_back();
        if (offset == -1)
            continue;
        parlex::SkinTreeEntry entry = skin.file().tree_entry(offset);
        if (!entry.element || visits > size)
            std::abort();
        read_element(skin, entry.element, 1);
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parlex::fuzzing::FuzzDevice::platform();
    static bool pictures = (write_picture(), true);
    (void)pictures;
    parlex::ScreenInfo screen;
    screen.dpi = size % 2 == 0 ? 96 : 192;  // both scales, chosen by the input
    // An empty skin first, which a failed load must leave in place.
    std::vector<std::uint8_t> empty(92, 0);
    const std::uint8_t head[] = {0x21, 0x04, 0x3A, 0x04, 0x38, 0x04, 0x3D, 0x04};
    std::copy(std::begin(head), std::end(head), empty.begin());
    std::fill(empty.begin() + 72, empty.begin() + 76, 0xFF);
    parlex::Properties skin;
    if (!skin.load_skin(u"\\Temp\\fuzz\\empty.skin", empty, screen))
        std::abort();
    bool loaded = skin.load_skin(u"\\Temp\\fuzz\\fuzz.skin", std::vector<std::uint8_t>(data, data + size), screen);
    if (!skin.loaded() || (skin.skin_path() == u"\\Temp\\fuzz\\fuzz.skin") != loaded)
        std::abort();
    if (loaded)
        read_tree(skin, size);
    return 0;
}

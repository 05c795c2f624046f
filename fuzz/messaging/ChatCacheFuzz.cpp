// The chat cache file is read back at every start, and whatever lies in the
// device's folder may have been cut off or damaged: any bytes must load
// cleanly or be refused as a whole. An accepted file must survive a save
// and a load unchanged in what it holds.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "fuzz/messaging/FuzzDevice.h"
#include "messaging/model/ChatModel.h"
#include "runtime/File.h"

namespace {

struct Shape {
    int chats = 0;
    std::size_t records = 0;
    bool operator==(const Shape&) const = default;
};

Shape shape_of(const parlex::ChatModel& model) {
    Shape shape{model.chat_count(), 0};
    for (int i = 0; i < model.chat_count(); ++i)
        shape.records += model.chat(i).messages.size();
    return shape;
}

std::string read_cache() {
    std::ifstream in(parlex::host_path_of(u"%app_path%/cache", false), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_cache(const std::uint8_t* data, std::size_t size) {
    parlex::File file(u"%app_path%/cache", parlex::FileMode::Write);
    if (!file.is_open() || file.write(data, static_cast<std::uint32_t>(size)) != size)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parlex::fuzzing::FuzzDevice::platform();
    static auto model = std::make_unique<parlex::ChatModel>(parlex::fuzzing::FuzzDevice::platform().database());
    model->clear_chats();
    write_cache(data, size);
    if (!model->load_cache()) {
        model->clear_chats();
        return 0;
    }
    // An accepted file holds what a save could have written: one chat per
    // key, no more unread messages than messages.
    std::set<std::u16string> keys;
    for (int i = 0; i < model->chat_count(); ++i) {
        const parlex::Chat& chat = model->chat(i);
        if (chat.key.empty() || chat.messages.empty() || !keys.insert(chat.key).second || chat.unread < 0 ||
            static_cast<std::size_t>(chat.unread) > chat.messages.size())
            std::abort();
        for (auto& record : chat.messages)
            if (record.id.empty())
                std::abort();
    }
    std::size_t known = 0;
    for (parlex::FolderKind kind : parlex::all_folders)
        known += model->known_ids(kind).size();
    Shape loaded = shape_of(*model);
    if (known != loaded.records)
        std::abort();
    // The saved file loads again to the same chats, and saving those
    // (copied from the file's bytes this time) writes the same file.
    model->save_cache();
    std::string saved = read_cache();
    model->clear_chats();
    if (loaded.chats > 0) {
        if (!model->load_cache() || !(shape_of(*model) == loaded))
            std::abort();
        model->save_cache();
        if (read_cache() != saved)
            std::abort();
    }
    model->clear_chats();
    return 0;
}

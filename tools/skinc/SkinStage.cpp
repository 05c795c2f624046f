/*
 * Brings up a headless platform rooted in a fresh temporary directory, builds an application with
 * its form stack on it, and loads a compiled skin whose bitmaps are first copied into a device
 * folder. `open` runs these steps in order, and any failure comes back as a message, after which
 * the half-built stage is destroyed. Forms that `show` builds are owned by `m_forms` until the
 * stage is destroyed. Input methods only post events; `frame` dispatches them, advances the
 * virtual clock and steps the engine. The destructor releases forms, application and platform in
 * that order, then deletes the directory.
 */
#include "tools/skinc/SkinStage.h"

#include <stdexcept>
#include <cstdlib>
#include <exception>

#include "platform/MessageIds.h"
#include "platform/Unicode.h"
#include "runtime/File.h"
#include "skin/file/SkinFile.h"
#include "tools/skinc/ToolFiles.h"

namespace parlex::skinc {

namespace {

namespace wm = platform::wm;
using platform::Failure;

// The device folder the skin and its bitmaps are copied to: the loader
// reads pictures from the skin's own folder on the device.
constexpr const char16_t* stage_folder = u"\\Temp\\Stage";
constexpr const char16_t* stage_skin = u"\\Temp\\Stage\\stage.skin";

// `mkdtemp` replaces the trailing XXXXXX in the buffer itself, so the same string becomes the new
// directory's path.
Expected<std::filesystem::path> make_device_root() {
    std::string pattern = (std::filesystem::temp_directory_path() / "parlex-stage-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return Failure{"cannot make a temporary device directory"};
    return std::filesystem::path(pattern);
}

}  // namespace

SkinStage::SkinStage(std::filesystem::path root) : m_root(std::move(root)) {}

// Forms go first because they use the stack that the application owns, and the application is
// released before the platform. The directory goes last.
SkinStage::~SkinStage() {
    m_forms.clear();
    m_application.reset();
    m_platform.reset();
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_root, error);
}

Expected<std::unique_ptr<SkinStage>> SkinStage::open(const std::filesystem::path& skin,
                                                               const platform::ScreenProfile& screen) {
    auto root = make_device_root();
    if (!root)
        return Failure{root.error()};
    // The constructor is private, so `make_unique` cannot reach it; if any later step fails, this
    // pointer's destruction removes the directory just made.
    std::unique_ptr<SkinStage> stage(new SkinStage(*root));
    auto platform = platform::Platform::open(platform::PlatformOptions::virtual_headless(*root, screen));
    if (!platform)
        return Failure{"cannot open a temporary device: " + platform.error()};
    stage->m_platform = std::move(*platform);
    stage->m_application = std::make_unique<Application>(u"Parlex");
    // `m_stack` does not own the stack; it stays valid only while `m_application` lives.
    stage->m_stack = &install_form_stack(*stage->m_application);
    stage->m_application->set_direct_mode(0);
    if (auto loaded = stage->load(skin); !loaded)
        return Failure{loaded.error()};
    return stage;
}

Expected<void> SkinStage::load(const std::filesystem::path& skin) {
    auto bytes = read_host_file(skin, max_skin_file_size);
    if (!bytes)
        return Failure{bytes.error()};
    SkinFile file(*bytes);
    if (!file.valid())
        return Failure{skin.string() + " is not a skin file or is damaged: " + file.problem()};
    // The pictures are files beside the skin; their names are plain file
    // names (the reader made sure), so each is copied by name.
    create_directory(stage_folder);
    // Each picture named in the header is copied by name. For a picture named bar, the skin's
    // folder/bar.bmp goes to the host file that stands for \Temp\Stage\bar.bmp.
    for (std::size_t i = 0; i < file.header().picture_count; ++i) {
        std::string name = platform::utf16_to_utf8(file.picture_name(i)) + ".bmp";
        std::filesystem::path from = skin.parent_path() / name;
        std::string to = host_path_of(std::u16string(stage_folder) + u"\\" + file.picture_name(i) + u".bmp", true);
        std::error_code error;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return Failure{"the bitmap " + from.string() + " of the skin cannot be read: " + error.message()};
    }
    // The metrics given to the skin combine the application's client area with the device screen's
    // DPI.
    ScreenInfo metrics = m_application->client_area();
    metrics.dpi = m_platform->windows().screen().dpi;
    if (!m_properties.load_skin(stage_skin, std::move(*bytes), metrics))
        return Failure{skin.string() + " does not load: a bitmap beside it is damaged or made for another screen density"};
    return {};
}

// Any exception thrown while building the form, such as for a missing element or widget, becomes a
// Failure naming the element. The returned pointer stays valid until the stage is destroyed.
Expected<ElementForm*> SkinStage::show(const std::string& element, Layer layer) {
    try {
        auto name = platform::utf8_to_utf16(element);
        if (!name)
            return Failure{"the element name " + element + " is not UTF-8"};
        auto form = std::make_unique<ElementForm>(*m_stack, m_properties, std::move(*name));
        m_stack->show_form(*form, layer == Layer::Popup);
        m_forms.push_back(std::move(form));
        return m_forms.back().get();
    } catch (const std::exception& error) {
        return Failure{"cannot build " + element + ": " + error.what()};
    }
}

// An empty stack is left alone. The closed form stays owned by `m_forms`.
void SkinStage::close_top() {
    if (Form* top = m_stack->top())
        m_stack->close_form(*top);
}

// Both events are queued before any frame runs, so they are delivered together at the next
// `frame`.
void SkinStage::tap(int x, int y) {
    press(x, y);
    release(x, y);
}

void SkinStage::press(int x, int y) { m_platform->windows().input_pointer(wm::left_button_down, x, y); }
void SkinStage::drag_to(int x, int y) { m_platform->windows().input_pointer(wm::mouse_move, x, y); }
void SkinStage::release(int x, int y) { m_platform->windows().input_pointer(wm::left_button_up, x, y); }

void SkinStage::key_down(std::uint32_t virtual_key) { m_platform->windows().input_key(wm::key_down, virtual_key, false); }
void SkinStage::key_up(std::uint32_t virtual_key) { m_platform->windows().input_key(wm::key_up, virtual_key, false); }

void SkinStage::type(std::u16string_view text) {
    for (char16_t character : text)
        m_platform->windows().input_character(character);
}

// Queued input is dispatched before the clock moves, so the frame step already sees its effects. A
// frame counts as shown when the backend's shown-frame count changed across the step.
bool SkinStage::frame(std::uint32_t milliseconds) {
    m_application->engine().dispatch_queued_messages();
    platform::HeadlessBackend& backend = *m_platform->headless();
    int before = backend.frames_shown();
    m_platform->virtual_clock()->advance(milliseconds);
    m_application->engine().frame_step(false);
    // The miss count is checked after every step, so the first frame that under-draws stops the
    // run with an exception.
    if (m_stack->damage_misses() > 0)
        throw std::logic_error("a frame drew less than what changed on the screen; the log says where");
    return backend.frames_shown() != before;
}

// Stops at the first frame that shows nothing, or after `limit` frames. If an animation shows 5
// frames, the 6th call returns false and the result is 5.
int SkinStage::settle(int limit) {
    int shown = 0;
    for (int i = 0; i < limit && frame(); ++i)
        ++shown;
    return shown;
}

const platform::Surface& SkinStage::screen() const { return m_platform->headless()->last_screen(); }

}  // namespace parlex::skinc

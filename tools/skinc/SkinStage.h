#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Expected.h"
#include "platform/Platform.h"
#include "platform/ScreenProfile.h"
#include "runtime/Application.h"
#include "skin/file/Properties.h"
#include "skin/forms/FormStack.h"
#include "tools/skinc/ElementForm.h"

namespace parlex::skinc {

// A compiled skin shown by the real framework on a temporary headless
// device: the application, its form stack, the widget kinds, a virtual
// clock. Forms are the skin's elements as they stand. The skin compiler's
// render command draws one frame with it, and scenario tests drive it with
// stylus and key input through the platform's queue.
//
// The platform and the application exist once per process, so one stage
// lives at a time. The temporary device is removed with the stage.
class SkinStage {
public:
    // Loads the skin file (its bitmaps lie beside it) for the screen. The
    // failure names the device or the skin's load.
    static platform::Expected<std::unique_ptr<SkinStage>> open(const std::filesystem::path& skin,
                                                               const platform::ScreenProfile& screen);
    ~SkinStage();
    SkinStage(const SkinStage&) = delete;
    SkinStage& operator=(const SkinStage&) = delete;

    // Shows the named element as a form on top of the stack (a popup over
    // a dimmed picture of the screen beneath when asked). Fails with the
    // reason when the skin lacks the element or a widget in it.
    enum class Layer { FullScreen, Popup };
    platform::Expected<ElementForm*> show(const std::string& element, Layer layer = Layer::FullScreen);
    // Closes the top form.
    void close_top();

    // Input through the platform's queue, as the window system routes it,
    // in screen coordinates; delivered at the next frame.
    void tap(int x, int y);
    void press(int x, int y);
    void drag_to(int x, int y);
    void release(int x, int y);
    void key_down(std::uint32_t virtual_key);
    void key_up(std::uint32_t virtual_key);
    // Characters as the keyboard or the input panel types them.
    void type(std::u16string_view text);

    // Delivers the queued input, moves the clock on by the milliseconds and
    // runs one frame step; true when a frame was shown. With the check on,
    // a frame that drew less than what changed on the screen throws.
    bool frame(std::uint32_t milliseconds = 16);
    void check_frames() { m_stack->set_damage_check(true); }
    // Frames until nothing changes any more (animations ended), at most
    // the limit; the number of frames shown.
    int settle(int limit = 200);

    // What the device screen shows now.
    const platform::Surface& screen() const;
    const Properties& properties() const { return m_properties; }
    // For screen code that binds further roots (a menu) to the skin.
    Properties& properties() { return m_properties; }
    FormStack& forms() { return *m_stack; }

private:
    explicit SkinStage(std::filesystem::path root);
    platform::Expected<void> load(const std::filesystem::path& skin);

    std::filesystem::path m_root;
    std::unique_ptr<platform::Platform> m_platform;
    std::unique_ptr<Application> m_application;
    FormStack* m_stack = nullptr;
    Properties m_properties;
    std::vector<std::unique_ptr<ElementForm>> m_forms;
};

}  // namespace parlex::skinc

#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "skin/tree/Widget.h"
#include "tests/graphics/TestDevice.h"
#include "tests/skin/CompiledSkin.h"
#include "tests/skin/TestWidgets.h"

namespace parlex::test {

// The skin's pictures are read from the folder of the device path it is
// loaded under, so the bitmaps the build wrote beside it are put there first.
inline const Properties& widgets_skin() {
    static const bool pictures_in_place = [] {
        namespace fs = std::filesystem;
        fs::path built = fs::path(PARLEX_TEST_WIDGETS_SKIN).parent_path();
        fs::path folder = device().device().root() / "Temp";
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(built))
            if (entry.path().extension() == ".bmp")
                fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
        return true;
    }();
    (void)pictures_in_place;
    return compiled_skin(PARLEX_TEST_WIDGETS_SKIN);
}

// A visible root built from an element of the widgets skin and placed at
// (0, 0) with the size given.
struct BoundRoot {
    BoundRoot(std::u16string_view element, int width, int height) {
        EXPECT_TRUE(root.bind(widgets_skin(), element));
        root.set_visible(true);
        place(root, 0, 0, width, height);
    }
    // The widget of that id, as the kind the skin made it.
    template <typename Kind>
    Kind& get(std::u16string_view id) {
        auto* found = dynamic_cast<Kind*>(root.find_child(id));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    Widget root{nullptr};
};

inline PointerEvent stylus(int x, int y, bool pressed, bool cancelled = false, std::uint32_t time = 0) {
    PointerEvent event;
    event.x = x;
    event.y = y;
    event.time = time;
    event.pressed = pressed ? 1 : 0;
    event.cancelled = cancelled ? 1 : 0;
    return event;
}

}  // namespace parlex::test

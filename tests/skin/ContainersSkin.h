#pragma once

#include "tests/skin/CompiledSkin.h"
#include "tests/skin/TestWidgets.h"

namespace parlex::test {

inline const Properties& containers_skin() { return compiled_skin(PARLEX_TEST_CONTAINERS_SKIN); }

// A visible root built from an element of the containers skin.
inline void bind_container(Widget& root, std::u16string_view element, int width, int height) {
    EXPECT_TRUE(root.bind(containers_skin(), element));
    root.set_visible(true);
    place(root, 0, 0, width, height);
}

}  // namespace parlex::test

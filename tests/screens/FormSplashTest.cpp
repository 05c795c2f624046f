#include <gtest/gtest.h>

#include "screens/FormSplash.h"
#include "tests/screens/ScreenTestContext.h"

namespace parlex {
namespace {

using testing::ScreenTestContext;

// The load's progress moves the splash's line, kept between none and all,
// and asks for a frame only when the line moved.
TEST(FormSplashTest, TheLineFollowsTheLoadWithinItsEndsAndSaysWhenItMoved) {
    ScreenTestContext world;
    Properties skin;
    ScreenTestContext::load_skin(skin, u"%app_path%/skins/bin/splash.skin");
    FormSplash splash(world.forms(), skin);
    struct Step {
        double fraction;
        bool moved;
        double shown;
    };
    const Step steps[] = {{0.5, true, 0.5}, {0.5, false, 0.5}, {1.5, true, 1.0}, {2.0, false, 1.0}, {-1.0, true, 0.0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fraction);
        EXPECT_EQ(splash.set_progress(step.fraction), step.moved);
        EXPECT_EQ(splash.progress().fraction(), step.shown);
    }
}

}  // namespace
}  // namespace parlex

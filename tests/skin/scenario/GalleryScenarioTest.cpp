/*
 * Runs the gallery form under each profile's skin and screen and compares the stage's screen with
 * reference frames recorded per profile. SetUp opens a SkinStage, calls check_frames, shows
 * "Gallery", fills the "loading" progress line to one half and settles, so every test starts from
 * the same still picture. The tests then drive the stage through stylus presses, drags, releases,
 * taps and the Enter key, stepping frames between inputs, and read the button's pressed flag and
 * the checkbox state.
 */
#include <gtest/gtest.h>

#include "platform/MessageIds.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/CheckboxWidget.h"
#include "skin/widgets/ProgressWidget.h"
#include "tests/skin/scenario/ReferenceFrames.h"
#include "tests/skin/scenario/ScenarioProfiles.h"
#include "tools/skinc/SkinStage.h"

namespace parlex {
namespace {

using skinc::SkinStage;

using test::Profile;

// The gallery shown as a form, its progress line half full, frames settled.
class GalleryScenario : public ::testing::TestWithParam<Profile> {
protected:
    // An ASSERT failing inside SetUp stops the test before its body runs; the fraction is set
    // before settle so the reference frame shows the line half full.
    void SetUp() override {
        auto opened = SkinStage::open(GetParam().skin, GetParam().screen);
        ASSERT_TRUE(opened) << opened.error();
        stage = std::move(*opened);
        stage->check_frames();
        auto shown = stage->show("Gallery");
        ASSERT_TRUE(shown) << shown.error();
        form = *shown;
        dynamic_cast<ProgressWidget&>(form->find_required_child(u"loading")).set_fraction(0.5);
        stage->settle();
    }
    // Joins the prefix, the profile's name and the state: state "-checked" gives
    // "gallery-<name>-checked", and an empty state names the plain frame.
    std::string frame_name(const std::string& state) const { return std::string("gallery-") + GetParam().name + state; }
    Widget& child(const char16_t* id) const { return form->find_required_child(id); }
    Point centre(const Widget& widget) const { return test::centre_of(widget); }

    std::unique_ptr<SkinStage> stage;
    Form* form = nullptr;
};

TEST_P(GalleryScenario, EveryKindAndAnchorDrawsAsTheReference) {
    EXPECT_TRUE(test::ReferenceFrames::of_build().matches(stage->screen(), frame_name("")));
}

TEST_P(GalleryScenario, TheStylusPressesTheButtonAndTogglesTheCheckbox) {
    auto& send = dynamic_cast<ButtonWidget&>(child(u"send"));
    auto& option = dynamic_cast<CheckboxWidget&>(child(u"option"));
    Point button = centre(send);
    Point box = centre(option);
    stage->press(button.x, button.y);
    stage->frame();
    EXPECT_TRUE(send.pressed());
    // Sliding off the button and letting go there releases it; the
    // checkbox, never pressed, stays as it was.
    stage->drag_to(box.x, box.y);
    stage->release(box.x, box.y);
    stage->frame();
    EXPECT_FALSE(send.pressed());
    EXPECT_EQ(option.state(), 0);

    stage->tap(box.x, box.y);
    stage->settle();
    EXPECT_EQ(option.state(), 1);
    EXPECT_TRUE(test::ReferenceFrames::of_build().matches(stage->screen(), frame_name("-checked")));
}

TEST_P(GalleryScenario, TheBoundKeyPressesTheButtonUntilItIsReleased) {
    auto& send = dynamic_cast<ButtonWidget&>(child(u"send"));
    stage->key_down(platform::vk::enter);
    stage->frame();
    EXPECT_TRUE(send.pressed());
    stage->key_up(platform::vk::enter);
    stage->frame();
    EXPECT_FALSE(send.pressed());
}

// Each instance takes its test name from the profile's test_name field.
INSTANTIATE_TEST_SUITE_P(Profiles, GalleryScenario, ::testing::ValuesIn(test::gallery_profiles),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace parlex

// The gallery's other screens driven as a user would: the list dragged and
// left to coast, text typed into the edits, the menu popped up over the
// dimmed screen, and the visibility animations caught halfway.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageIds.h"
#include "skin/animation/TransitionAnimation.h"
#include "skin/animation/VisibilityAnimation.h"
#include "skin/file/SkinFile.h"
#include "skin/forms/Menu.h"
#include "skin/forms/MenuEntryWidget.h"
#include "skin/text/EditWidget.h"
#include "skin/text/LabelEditWidget.h"
#include "skin/widgets/AlphabetRuler.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/ListAdapter.h"
#include "skin/widgets/ListItem.h"
#include "skin/widgets/VlistWidget.h"
#include "tests/skin/scenario/ReferenceFrames.h"
#include "tests/skin/scenario/ScenarioProfiles.h"
#include "tools/skinc/SkinCompiler.h"
#include "tools/skinc/SkinDumper.h"
#include "tools/skinc/SkinStage.h"

namespace parlex {
namespace {

using skinc::SkinStage;
using test::Profile;

// Fifty names in alphabetical order, as a contact list would show them.
const std::array<const char16_t*, 50> names = {
    u"Abigail", u"Adrian",  u"Agnes",  u"Albert",  u"Alice",   u"Amber",  u"Bernard", u"Bianca", u"Boris",
    u"Bruno",   u"Camille", u"Carla",  u"Cedric",  u"Clara",   u"Dalia",  u"Daniel",  u"Denise", u"Edgar",
    u"Elena",   u"Emil",    u"Fabian", u"Felix",   u"Flora",   u"Gavin",  u"Greta",   u"Hanna",  u"Hugo",
    u"Ida",     u"Ingrid",  u"Ivan",   u"Jasper",  u"Julia",   u"Karl",   u"Klara",   u"Lena",   u"Lukas",
    u"Marta",   u"Milan",   u"Nadia",  u"Nora",    u"Oskar",   u"Paula",  u"Quentin", u"Rosa",   u"Simon",
    u"Tilda",   u"Ulrich",  u"Vera",   u"Walter",  u"Zoe"};

// The screen's side of the list: a row per name; a tap selects the row.
class NameAdapter final : public ListAdapter {
public:
    explicit NameAdapter(const Properties& properties) : m_properties(properties) {}
    void item_clicked(VlistWidget& list, int index) override {
        clicks.push_back(index);
        list.set_selected(index);
    }
    ListItem* make_item(VlistWidget& list, int index) override {
        auto* item = new ListItem(&list);
        item->bind_required(m_properties, u"GalleryRow");
        item->set_text_by_id(u"#text", names.at(static_cast<std::size_t>(index)));
        return item;
    }
    std::vector<int> clicks;

private:
    const Properties& m_properties;
};

// The screen's side of the menu: one list of commands; picking one closes it.
class MessageMenuOwner final : public MenuOwner, public ButtonListener {
public:
    void on_menu(const std::u16string& command, std::u16string&, std::vector<MenuEntry>& items) override {
        asked.push_back(command);
        if (command != u"Message")
            return;
        auto entry = [](const char16_t* name) {
            MenuEntry made;
            made.name = name;
            return made;
        };
        items = {entry(u"Reply"), entry(u"Forward"), entry(u"Copy text"), entry(u"Show details"), entry(u"Delete")};
        items[1].separator = 1;
        items[3].checked = 1;
        items[4].enabled = 0;
    }
    // The gallery's "Menu" button opens the menu.
    void clicked(ButtonWidget&, Point) override { menu->open(u"Message", u"", true); }

    Menu* menu = nullptr;
    std::vector<std::u16string> asked;
};

class GalleryScreen : public ::testing::TestWithParam<Profile> {
protected:
    void show(const char* element) {
        auto opened = SkinStage::open(GetParam().skin, GetParam().screen);
        ASSERT_TRUE(opened) << opened.error();
        stage = std::move(*opened);
        stage->check_frames();
        auto shown = stage->show(element);
        ASSERT_TRUE(shown) << shown.error();
        form = *shown;
    }
    std::string frame_name(const std::string& state) const { return "gallery-" + state + "-" + GetParam().name; }
    ::testing::AssertionResult matches_reference(const std::string& state) const {
        return test::ReferenceFrames::of_build().matches(stage->screen(), frame_name(state));
    }
    template <typename Kind>
    Kind& child(const char16_t* id) const {
        return dynamic_cast<Kind&>(form->find_required_child(id));
    }
    void tap(const Widget& widget) {
        Point at = test::centre_of(widget);
        stage->tap(at.x, at.y);
        stage->frame();
    }

    std::unique_ptr<SkinStage> stage;
    Form* form = nullptr;
};

// Dragged up by half its height in a tenth of a second, the list coasts on
// and comes to rest well down the names, rows made only for what is in
// view; a tap then selects the row under the stylus.
TEST_P(GalleryScreen, TheListCoastsAfterADragAndSettlesWithRowsInView) {
    show("GalleryLists");
    auto& list = child<VlistWidget>(u"list");
    NameAdapter adapter(stage->properties());
    list.set_adapter(&adapter);
    list.reset(static_cast<int>(names.size()));
    AlphabetRuler ruler;
    ruler.attach(form->find_required_child(u"ruler"), stage->properties(), u"GalleryLetter",
                 u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    stage->settle();
    EXPECT_EQ(ruler.shown_letters().front(), u'A');

    Point from = test::centre_of(list);
    int distance = list.size().height / 2;
    stage->press(from.x, from.y);
    stage->frame();
    for (int step = 1; step <= 6; ++step) {
        stage->drag_to(from.x, from.y - distance * step / 6);
        stage->frame();
    }
    stage->release(from.x, from.y - distance);
    stage->frame();
    EXPECT_LT(list.velocity(), 0) << "the content coasts on up, the way the stylus went";
    stage->settle(400);
    ASSERT_EQ(list.velocity(), 0);
    EXPECT_GT(list.first_index(), 10) << "offset " << list.offset();
    EXPECT_LT(list.items().size(), 14u) << "only the rows in view are widgets";
    const ListItem& last = *list.items().back();
    EXPECT_GE(last.position().y + last.size().height, list.position().y + list.size().height)
        << "no gap below the rows";

    const ListItem& row = *list.items().at(2);
    int index = row.index();
    tap(row);
    stage->settle();
    EXPECT_EQ(adapter.clicks, std::vector<int>{index});
    EXPECT_TRUE(matches_reference("lists"));
}

// Typed characters go to the edit the stylus activated; the field's hint
// steps aside once it holds text, and Enter starts a new line.
TEST_P(GalleryScreen, TypedTextFillsTheFieldAndTheWrappedMessage) {
    show("GalleryEdit");
    stage->settle();
    auto& search = child<LabelEditWidget>(u"search");
    auto& message = child<EditWidget>(u"message");
    EXPECT_TRUE(search.label().visible());

    tap(search.edit());
    stage->type(u"Alice");
    stage->frame();
    EXPECT_EQ(search.edit().text(), u"Alice");
    EXPECT_FALSE(search.label().visible());

    tap(message);
    ASSERT_TRUE(message.active());
    EXPECT_FALSE(search.edit().active());
    stage->type(u"See you at eight?");
    stage->key_down(platform::vk::enter);
    stage->key_up(platform::vk::enter);
    stage->type(u"The words wrap to the next line once they reach the edge of the box.");
    stage->settle();
    EXPECT_EQ(message.text(),
              u"See you at eight?\nThe words wrap to the next line once they reach the edge of the box.");
    EXPECT_GE(message.flow().lines().size(), 3u);
    EXPECT_TRUE(message.caret_shown());
    EXPECT_TRUE(matches_reference("edit"));
}

// The "Menu" button pops the menu up over a dimmed picture of the screen;
// its entries show their separator, check mark and disabled look.
TEST_P(GalleryScreen, TheMenuPopsUpOverTheDimmedScreen) {
    show("GalleryEdit");
    MessageMenuOwner owner;
    Menu menu(stage->forms(), owner, stage->properties(), u"GalleryMenu", u"GalleryMenuEntry");
    owner.menu = &menu;
    auto& button = child<ButtonWidget>(u"menu");
    button.set_button_listener(&owner);
    stage->settle();

    tap(button);
    ASSERT_EQ(stage->forms().top(), &menu);
    EXPECT_TRUE(menu.panel().visibility_animation()->running()) << "the panel pops up";
    stage->settle();
    EXPECT_FALSE(menu.panel().visibility_animation()->running());
    EXPECT_EQ(menu.caption(), u"Message");
    EXPECT_EQ(menu.entry_widget(4)->bound_element(), u"GalleryMenuEntryDisabled");
    EXPECT_TRUE(matches_reference("menu"));

    tap(*menu.entry_widget(0));
    stage->settle();
    EXPECT_EQ(owner.asked, (std::vector<std::u16string>{u"Message", u"Reply"}));
    EXPECT_EQ(stage->forms().top(), form) << "an empty answer closes the menu";
}

// Every kind of visibility animation caught in one frame: the slides,
// "scale" and "flip" 0.96 s after they started (progress 0.6), "pop"
// started 0.21 s before the frame and grown past its size.
TEST_P(GalleryScreen, VisibilityAnimationsHalfwayThrough) {
    show("GalleryEdit");
    stage->settle();
    const char16_t* const kinds[] = {u"scale", u"pop", u"flip", u"right", u"bottom", u"left", u"top"};
    std::vector<Widget*> chips;
    for (const char16_t* id : kinds) {
        chips.push_back(&form->find_required_child(id));
        chips.back()->set_visible(false);
    }
    stage->frame();
    Widget& pop = form->find_required_child(u"pop");
    for (Widget* chip : chips)
        if (chip != &pop)
            chip->set_visible_animated(true);
    for (int i = 0; i < 47; ++i)
        stage->frame();
    pop.set_visible_animated(true);
    for (int i = 0; i < 13; ++i)
        stage->frame();
    for (Widget* chip : chips) {
        ASSERT_NE(chip->visibility_animation(), nullptr);
        EXPECT_TRUE(chip->visibility_animation()->running());
    }
    auto progress = [](const Widget& chip) {
        return dynamic_cast<const TransitionAnimation&>(*chip.visibility_animation()).progress();
    };
    EXPECT_NEAR(progress(*chips[0]), 0.6, 1e-9);
    EXPECT_NEAR(progress(pop), 0.52, 1e-9);
    EXPECT_TRUE(matches_reference("animations"));
    stage->settle();
    for (Widget* chip : chips)
        EXPECT_FALSE(chip->visibility_animation()->running());
}

INSTANTIATE_TEST_SUITE_P(Profiles, GalleryScreen, ::testing::ValuesIn(test::gallery_profiles),
                         [](const auto& info) { return std::string(info.param.test_name); });

// The compiled gallery dumps to a source that compiles back to the same
// bytes, every screen of it included.
TEST(GallerySkin, DumpCompilesBackToTheSameBytes) {
    std::ifstream in(PARLEX_GALLERY_SKIN, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SkinFile file(bytes);
    ASSERT_TRUE(file.valid()) << file.problem();
    for (const char16_t* element : {u"Gallery", u"GalleryLists", u"GalleryEdit", u"GalleryMenu"})
        EXPECT_TRUE(file.find_element(element)) << "the gallery lacks a screen";
    std::string dumped = skinc::dump_skin(file);
    auto again = skinc::compile_skin(dumped, skinc::CompileOptions{"gallery.src", "gallery.skin", 1});
    ASSERT_TRUE(again.ok()) << again.error().text();
    EXPECT_EQ(again->skin, bytes);
}

}  // namespace
}  // namespace parlex

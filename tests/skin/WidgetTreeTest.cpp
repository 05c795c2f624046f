/*
 * Checks how a Widget tree is built from the compiled tree skin and how it behaves afterwards:
 * child lookup order and its errors, binding and rebinding, reading common properties, inherited
 * visibility and enabled state, teardown, the type registries and the debug dump. Every skin-bound
 * test reads the same compiled skin through skin(). Several tests take Widget::live_count() before
 * acting and compare after, so that counter is state shared by the whole suite; each comparison
 * holds only if every widget made in between is accounted for.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/OpaqueCopyMode.h"
#include "graphics/PictureModes.h"
#include "skin/file/PropertyTable.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/tree/Widget.h"
#include "skin/tree/WidgetTypeRegistry.h"
#include "skin/tree/WidgetTypes.h"
#include "tests/graphics/TestDevice.h"
#include "tests/skin/CompiledSkin.h"
#include "tests/skin/TestWidgets.h"

namespace parlex {
namespace {

const Properties& skin() { return test::compiled_skin(PARLEX_TEST_TREE_SKIN); }

// A failed bind is only reported through EXPECT_TRUE; the root is still returned, so later checks
// run against an unbound widget.
std::unique_ptr<Widget> bound(std::u16string_view element) {
    auto root = std::make_unique<Widget>(nullptr);
    EXPECT_TRUE(root->bind(skin(), element));
    return root;
}

// The element holds widgets that share an id at different depths; the design width each case
// expects shows which of them the search returned.
TEST(WidgetTree, FindChildPrefersDirectChildrenThenEarliestSubtree) {
    auto root = bound(u"FindOrder");
    struct Case {
        std::u16string_view id;
        int design_x;  // tells the same-named widgets apart
    };
    for (Case c : {Case{u"target", 2}, Case{u"deep", 1}}) {
        Widget* found = root->find_child(c.id);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->design_size().x, c.design_x);
    }
    EXPECT_EQ(root->find_child(u"missing"), nullptr);
    EXPECT_EQ(root->find_child(u"root"), nullptr);  // never the widget itself
    // On success find_required_child gives the same widget as find_child; on a miss it throws
    // NodeNotFound naming both the widget searched from, "root", and the id wanted.
    EXPECT_EQ(&root->find_required_child(u"target"), root->find_child(u"target"));
    try {
        root->find_required_child(u"missing");
        ADD_FAILURE() << "no NodeNotFound";
    } catch (const vessik::NodeNotFound& error) {
        EXPECT_EQ(error.searched_id(), u"root");
        EXPECT_EQ(error.wanted_id(), u"missing");
    }
}

TEST(WidgetTree, ElementWithoutTypeFailsTheBindAndLeavesNoHalfBuiltChild) {
    // The first call to skin() is made here so that whatever it does happens before live_before is
    // read inside the loop.
    skin();
    struct Case {
        std::u16string_view element;
        std::vector<std::u16string_view> surviving;  // children kept from before the failure
    };
    for (const Case& c : {Case{u"Untyped", {u"good"}}, Case{u"DeepUntyped", {u"good"}}}) {
        int live_before = Widget::live_count();
        Widget root(nullptr);
        try {
            root.bind(skin(), c.element);
            ADD_FAILURE() << "bind did not throw";
        } catch (const vessik::NodeNotRegistered& error) {
            EXPECT_EQ(error.type(), u"");
        }
        ASSERT_EQ(root.children().size(), c.surviving.size());
        for (std::size_t i = 0; i < c.surviving.size(); ++i)
            EXPECT_EQ(root.children()[i]->id(), c.surviving[i]);
        // One for the root plus one per surviving child: the widget whose element lacked a type
        // leaves nothing alive behind it.
        EXPECT_EQ(Widget::live_count(), live_before + 1 + static_cast<int>(c.surviving.size()));
    }
}

TEST(WidgetTree, BindToMissingElementKeepsTheTreeAndRebindReplacesIt) {
    auto root = bound(u"FindOrder");
    Widget* first = root->children().front();
    int live = Widget::live_count();
    // bind reports a missing element by returning false and bind_required by throwing; either way
    // the existing children stay untouched.
    EXPECT_FALSE(root->bind(skin(), u"NoSuchElement"));
    EXPECT_EQ(root->children().front(), first);
    try {
        root->bind_required(skin(), u"NoSuchElement");
        ADD_FAILURE() << "no NodeNotFoundInSkin";
    } catch (const vessik::NodeNotFoundInSkin& error) {
        EXPECT_EQ(error.element(), u"NoSuchElement");
    }
    EXPECT_EQ(root->children().front(), first);

    // Laying the root out first clears needs_layout, so the rebind below is seen setting it again.
    test::place(*root, 0, 0, 10, 10);
    ASSERT_FALSE(root->needs_layout());
    EXPECT_TRUE(root->bind(skin(), u"FindOrder"));
    // Rebinding to the same element destroys the old children and builds as many new ones, so the
    // live count ends where it was.
    EXPECT_EQ(Widget::live_count(), live);
    EXPECT_TRUE(root->needs_layout());
    EXPECT_EQ(root->find_child(u"target")->parent(), root.get());
}

TEST(WidgetTree, LoadReadsTheCommonProperties) {
    auto root = bound(u"Cached");
    EXPECT_EQ(root->id(), u"panel");
    EXPECT_EQ(root->anchor_x(), AnchorMode::Center);
    EXPECT_EQ(root->anchor_y(), AnchorMode::MaxSideNoSize);
    EXPECT_EQ(root->border_min().x, 1);
    EXPECT_EQ(root->border_min().y, 2);
    EXPECT_EQ(root->design_size().x, 3);
    EXPECT_EQ(root->design_size().y, 4);
    EXPECT_EQ(root->border_max().x, 5);
    EXPECT_EQ(root->border_max().y, 6);
    EXPECT_EQ(root->table_ratio(), 3);
    EXPECT_TRUE(root->cache());
    ASSERT_NE(root->cache_draw_mode(), nullptr);
}

TEST(WidgetTree, ElementsWithoutIntegersOrPointsKeepWhatTheyDoNotState) {
    auto widget = bound(u"Cached");
    const DrawMode* mode = widget->cache_draw_mode();

    // Plain states no integers or points, so design size, borders, cache, its draw mode and table
    // ratio survive from Cached, while its id replaces the old one and anchor_y falls back to its
    // default.
    widget->load(skin(), skin().find_element(u"Plain"));
    EXPECT_EQ(widget->id(), u"plain");
    EXPECT_EQ(widget->anchor_x(), AnchorMode::MinSide);
    EXPECT_EQ(widget->anchor_y(), AnchorMode::BothSide);  // absent: the default again
    EXPECT_EQ(widget->design_size().x, 3);
    EXPECT_EQ(widget->border_max().y, 6);
    EXPECT_TRUE(widget->cache());
    EXPECT_EQ(widget->cache_draw_mode(), mode);
    EXPECT_EQ(widget->table_ratio(), 3);

    widget->load(skin(), skin().find_element(u"Uncached"));
    EXPECT_FALSE(widget->cache());
    EXPECT_EQ(widget->table_ratio(), 0);
}

TEST(WidgetTree, RootStartsHiddenAndChildrenInheritVisibilityAndEnabled) {
    Widget root(nullptr);
    Widget child(&root);
    Widget grandchild(&child);
    EXPECT_FALSE(root.effectively_visible());
    EXPECT_TRUE(child.visible());
    // A new child's own flag is visible, but the root starts hidden, so nothing below it is
    // visible until the root is shown.
    EXPECT_FALSE(grandchild.visible_inherited());
    EXPECT_EQ(grandchild.root(), &root);
    EXPECT_EQ(root.root(), &root);

    root.set_visible(true);
    EXPECT_TRUE(grandchild.effectively_visible());

    test::place(root, 0, 0, 10, 10);
    EXPECT_FALSE(root.needs_layout());
    child.set_visible(false);
    EXPECT_FALSE(grandchild.effectively_visible());
    EXPECT_TRUE(grandchild.visible());
    EXPECT_TRUE(root.needs_layout());  // measure stale upward
    // Hiding a child resets the root's cached horizontal measure to {0, 0} along with marking it
    // for layout.
    EXPECT_TRUE(root.cached_measure_horizontal() == (MeasurePair{0, 0}));

    child.set_enabled(false);
    EXPECT_FALSE(grandchild.effectively_enabled());
    EXPECT_TRUE(root.effectively_enabled());
    // A child added under a disabled parent is disabled through inheritance and re-enabled when
    // the parent is.
    Widget late(&child);
    EXPECT_FALSE(late.effectively_enabled());
    child.set_enabled(true);
    EXPECT_TRUE(late.effectively_enabled());
}

TEST(WidgetTree, DestroyingAChildDetachesItAndCountsDown) {
    int live_before = Widget::live_count();
    {
        Widget root(nullptr);
        auto* child = new Widget(&root);
        new Widget(child);
        EXPECT_EQ(Widget::live_count(), live_before + 3);
        // Deleting the child also removes its own child: three live widgets drop to one and the
        // root forgets it.
        delete child;
        EXPECT_TRUE(root.children().empty());
        EXPECT_EQ(Widget::live_count(), live_before + 1);
        // This child is left to the root, whose destruction at the end of the block brings the
        // count back to live_before.
        new Widget(&root);
    }
    EXPECT_EQ(Widget::live_count(), live_before);
}

// The same type name may be registered only once; create attaches the new widget under the given
// parent; an unknown name throws NodeNotRegistered.
TEST(WidgetTypeRegistry, RegisteringTwiceAndCreatingUnknownTypesThrow) {
    WidgetTypeRegistry registry;
    registry.register_type(u"node", widget_factory<Widget>());
    try {
        registry.register_type(u"node", widget_factory<Widget>());
        ADD_FAILURE() << "second registration did not throw";
    } catch (const vessik::NodeAlreadyRegistered& error) {
        EXPECT_EQ(error.type(), u"node");
    }
    Widget root(nullptr);
    Widget* made = registry.create(u"node", root);
    EXPECT_EQ(made->parent(), &root);
    EXPECT_EQ(root.children().size(), 1u);
    EXPECT_THROW(registry.create(u"text2", root), vessik::NodeNotRegistered);
}

TEST(WidgetTypeRegistry, TheFrameworksTableHoldsEveryNamedKindOnce) {
    const WidgetTypeRegistry& framework = framework_widget_types();
    Widget root(nullptr);
    for (std::u16string_view name : widget_type_names()) {
        ASSERT_TRUE(framework.contains(name));
        EXPECT_EQ(framework.create(name, root)->parent(), &root);
    }
    // framework_widget_types hands back the same registry on every call, whereas
    // register_widget_types fills any registry given and throws if run twice on it.
    EXPECT_EQ(&framework_widget_types(), &framework) << "made once";
    WidgetTypeRegistry registry;
    register_widget_types(registry);
    EXPECT_TRUE(registry.contains(widget_type::node));
    EXPECT_THROW(register_widget_types(registry), vessik::NodeAlreadyRegistered);
}

TEST(WidgetTree, DumpWritesOneLinePerWidgetIndentedByDepth) {
    auto root = bound(u"Cached");
    Widget child(root.get());
    child.set_id(u"inner");
    test::place(*root, 1, 2, 30, 40);
    // Logging is switched on just around the dump and its text is read before switching it off, so
    // only this dump is checked.
    test::set_log(true);
    root->dump(0);
    std::string log = test::log_text();
    test::set_log(false);
    // The root's line carries its id in braces and its placed position and size; the child's line
    // starts with one tab for its depth.
    EXPECT_NE(log.find("{panel} position=(1, 2) size=(30, 40) design_size=(3, 4) rs.size=(0, 0)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\t{inner} position="), std::string::npos) << log;
}

}  // namespace
}  // namespace parlex

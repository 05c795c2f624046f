/*
 * Checks the what() text of four vessik exception types, including an empty name and a non-Latin
 * name. It also checks the two ids that NodeNotFound keeps.
 */
#include <gtest/gtest.h>

#include "skin/tree/VessikExceptions.h"

namespace parlex {
namespace {

TEST(VessikExceptionsTest, WhatNamesTheMissingThing) {
    struct Case {
        std::function<void()> raise;
        const char* what;
    };
    const Case cases[] = {
        {[] { throw vessik::NodeNotFoundInSkin(u"FormMain"); }, "the skin has no element \"FormMain\""},
        {[] { throw vessik::NodeNotFound(u"main", u"ok_button"); },
         "no widget with id \"ok_button\" below the widget \"main\""},
        {[] { throw vessik::NodeNotRegistered(u""); }, "no widget type \"\" is registered"},
        {[] { throw vessik::NodeAlreadyRegistered(u"текст"); },
         "the widget type \"текст\" is registered twice"},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            // Reached only when raise returns instead of throwing.
            ADD_FAILURE() << "nothing thrown for " << c.what;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.what);
        }
    }
    // Built directly to read its accessors, without being thrown.
    vessik::NodeNotFound error(u"main", u"ok");
    EXPECT_EQ(error.searched_id(), u"main");
    EXPECT_EQ(error.wanted_id(), u"ok");
}

}  // namespace
}  // namespace parlex

#include <gtest/gtest.h>

#include <filesystem>

#include "app/MainController.h"
#include "messaging/model/ChatModel.h"
#include "messaging/store/MessageSearch.h"
#include "platform/DatabaseLock.h"
#include "testkit/ProgramStage.h"
#include "tests/support/SearchIndexCheck.h"

namespace parlex {
namespace {

using testkit::ProgramStage;

// A store made before the search index existed: the program shows its
// chats at once and indexes the older messages in batches afterwards, as
// the device tool does before its first search.
TEST(OlderStoreScenario, TheProgramIndexesAStoreOlderThanTheSearchIndexAfterItsStart) {
    constexpr int messages = 5000;  // a few batches
    std::filesystem::path older;
    {
        ProgramStage made;
        made.seed(3, messages);
        testing::make_older_than_search_index(made.platform().database().sqlite());
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        made.keep_directory();
        older = made.root();
    }
    ProgramStage stage({240, 320, 96, false, 0}, older);
    std::filesystem::remove_all(older);
    platform::SqliteDatabase& db = stage.platform().database().sqlite();
    EXPECT_EQ(MessageSearch(db).unindexed(), static_cast<std::size_t>(messages));

    stage.start();
    stage.run_for(600);
    ASSERT_NE(stage.controller().main_form(), nullptr);
    EXPECT_EQ(stage.controller().model()->chat_count(), 3);
    EXPECT_GT(MessageSearch(db).unindexed(), 0u) << "the start does not wait for the index";

    // A batch a poll, a poll a second.
    stage.run_for(5000);
    platform::DatabaseLock lock(stage.platform().database());
    EXPECT_EQ(MessageSearch(db).unindexed(), 0u);
    testing::expect_index_in_step(db);
}

}  // namespace
}  // namespace parlex

// The harness draws the window when a test reads it: frames run undrawn, and a read draws what the
// last frame shows, once. Drawn every frame, its walks to the main menu and into a play still run
// undrawn and draw once where they end.
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "screens/GS_Menu.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"

#include <Ogre.h>
#include <gtest/gtest.h>

using testsupport::GameHarness;
using testsupport::Screenshot;

namespace {

struct DrawCounter : Ogre::RenderTargetListener {
    int draws = 0;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { ++draws; }
};

}  // namespace

TEST(HarnessWalk, FramesRunUndrawnAndAReadDrawsTheLastFrameOnce)
{
    DrawCounter counter;  // outlives the window it listens to
    GameHarness game;
    game.window()->addListener(&counter);
    ASSERT_TRUE(game.enterMainMenu());
    EXPECT_EQ(counter.draws, 0);
    EXPECT_TRUE(game.lastFrameDrawn());
    ASSERT_EQ(game.session()->menuPhase, static_cast<uint32_t>(MENU_MAIN));
    const Screenshot walked = game.screenshot();
    EXPECT_EQ(counter.draws, 1);
    testsupport::keepShot(walked, "harness_walk_main_menu");
    game.screenshot();
    EXPECT_EQ(counter.draws, 1) << "the same frame drawn twice";

    // The read shows the menu's scene in the lower right corner, where a picture of an earlier
    // frame would show the black splash. One frame later the scene stands still, and the next
    // read draws it again.
    const int w = walked.width(), h = walked.height();
    const auto lit = [](const testsupport::Rgb& c) { return c.r + c.g + c.b > 150; };
    ASSERT_GT(walked.countWhere(w - 315, h - 152, 265, 102, lit), 2000) << "nothing to compare";
    game.frame();
    EXPECT_EQ(counter.draws, 1);
    const Screenshot next = game.screenshot();
    EXPECT_EQ(counter.draws, 2);
    game.window()->removeListener(&counter);
    EXPECT_LT(next.countChanged(walked, w - 182, h - 101, 50, 24), 50);
}

TEST(HarnessWalk, DrawnEveryFrameTheWalkDrawsOnlyTheMenuItEndsOn)
{
    DrawCounter counter;  // outlives the window it listens to
    testsupport::HarnessOptions options;
    options.drawEvery = 1;
    GameHarness game(options);
    game.window()->addListener(&counter);
    ASSERT_TRUE(game.enterMainMenu());
    EXPECT_EQ(counter.draws, 1);
    EXPECT_TRUE(game.lastFrameDrawn());
    const Screenshot walked = game.screenshot();
    game.frame();
    EXPECT_EQ(counter.draws, 2);
    const Screenshot next = game.screenshot();
    EXPECT_EQ(counter.draws, 2) << "a read drew a frame already drawn";
    game.window()->removeListener(&counter);
    const int w = next.width(), h = next.height();
    const auto lit = [](const testsupport::Rgb& c) { return c.r + c.g + c.b > 150; };
    ASSERT_GT(next.countWhere(w - 315, h - 152, 265, 102, lit), 2000) << "nothing to compare";
    EXPECT_LT(next.countChanged(walked, w - 182, h - 101, 50, 24), 50);
}

TEST(HarnessWalk, AFreePlayStartsUndrawnAndShowsItsFirstFrameOfPlay)
{
    DrawCounter counter;  // outlives the window it listens to
    GameHarness game;
    game.window()->addListener(&counter);
    GS_PlayOnly* play = testsupport::startFreePlay(game);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(counter.draws, 0);
    const Screenshot shot = game.screenshot();
    EXPECT_EQ(counter.draws, 1);
    game.window()->removeListener(&counter);
    testsupport::keepShot(shot, "harness_walk_free_play");
    const auto lit = [](const testsupport::Rgb& c) { return c.r + c.g + c.b > 60; };
    EXPECT_GT(shot.countWhere(0, 0, shot.width(), shot.height(), lit), shot.width() * shot.height() / 4);
}

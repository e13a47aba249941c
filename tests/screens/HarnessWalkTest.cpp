// The harness's walks to the main menu and into a play: their frames run undrawn, and the window
// is drawn once, with where they end, for the callers that read it next.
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

TEST(HarnessWalk, TheWalkToTheMainMenuDrawsOnlyTheMenuItEndsOn)
{
    DrawCounter counter;  // outlives the window it listens to
    GameHarness game;
    game.window()->addListener(&counter);
    ASSERT_TRUE(game.enterMainMenu());
    EXPECT_EQ(counter.draws, 1);
    EXPECT_TRUE(game.lastFrameDrawn());
    ASSERT_EQ(game.session()->menuPhase, static_cast<uint32_t>(MENU_MAIN));
    const Screenshot walked = game.screenshot();
    testsupport::keepShot(walked, "harness_walk_main_menu");

    // One frame later, drawn as any: the scene in the lower right corner stands still, so the
    // walk's picture shows it as a drawn frame does (a stale one would be the black splash).
    game.frame();
    EXPECT_EQ(counter.draws, 2);
    game.window()->removeListener(&counter);
    const Screenshot next = game.screenshot();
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
    // The nested walks (the menu's, the play's start) draw once, at the end of the outer one.
    EXPECT_EQ(counter.draws, 1);
    EXPECT_TRUE(game.lastFrameDrawn());
    game.window()->removeListener(&counter);
    const Screenshot shot = game.screenshot();
    testsupport::keepShot(shot, "harness_walk_free_play");
    const auto lit = [](const testsupport::Rgb& c) { return c.r + c.g + c.b > 60; };
    EXPECT_GT(shot.countWhere(0, 0, shot.width(), shot.height(), lit), shot.width() * shot.height() / 4);
}

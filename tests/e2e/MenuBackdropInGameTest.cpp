// The menus show the town by day behind them, whatever map the last play was on: a play on
// another map (Hot Metal, in the foundry), left through the pause panel's Quit and the list's
// Escape, comes back to the main menu over the same town as before the play.
#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/scene/SceneCreator.h"

#include <Ogre.h>
#include <gtest/gtest.h>

namespace menu_backdrop_in_game {

using testsupport::GameHarness;
using testsupport::Rgb;

namespace {

// The main menu once its fade-in is over: the map behind it, through the menu camera.
testsupport::Screenshot menuView(GameHarness& game)
{
    game.runFrames(70);
    EXPECT_EQ(game.window()->getViewport(0)->getCamera()->getName(), "BreaCam");
    return game.screenshot();
}

}  // namespace

TEST(MenuBackdropInGame, TheTownIsBackBehindTheMenuAfterAPlayOnAnotherMap)
{
    GameHarness game;
    ASSERT_TRUE(game.enterMainMenu());
    ASSERT_NE(game.stateAs<GS_Menu>(), nullptr);
    const testsupport::Screenshot before = menuView(game);
    ASSERT_EQ(game.state()->sceneCreator->currentMap(), "Town");

    CampaignData* campaign = testsupport::openWholeCampaign(game);
    ASSERT_NE(campaign, nullptr);
    ASSERT_EQ(campaign->getChallengeName(1, 0), "Ch2_HotMetal");
    GS_PlayOnly* play = testsupport::playChallenge(game, 1, 0);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->sceneCreator->currentMap(), "Foundry");
    testsupport::keepShot(game.screenshot(), "menu_backdrop_play");
    const Ogre::ColourValue foundrySky = game.window()->getViewport(0)->getBackgroundColour();

    // Escape, then the pause panel's Quit: back to the challenge list; Escape there: the title.
    game.tapKey(OIS::KC_ESCAPE);
    ASSERT_EQ(play->paused, 1);
    game.tapKey(OIS::KC_DOWN);
    game.tapKey(OIS::KC_DOWN);
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 300));
    game.runFrames(2);
    game.tapKey(OIS::KC_ESCAPE);
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_Menu>() != nullptr; }, 90));

    EXPECT_EQ(game.state()->sceneCreator->currentMap(), "Town");
    EXPECT_NE(game.window()->getViewport(0)->getBackgroundColour(), foundrySky);
    // The same picture behind the menu as before the play: its sky and its square, pixel for
    // pixel within a little (the menu's own widgets are where they were).
    const testsupport::Screenshot after = menuView(game);
    testsupport::keepShot(before, "menu_backdrop_before");
    testsupport::keepShot(after, "menu_backdrop_after");
    int alike = 0, looked = 0;
    for (int y = 10; y < after.height(); y += 40)
        for (int x = 10; x < after.width(); x += 40) {
            ++looked;
            alike += after.at(x, y).near(before.at(x, y), 10) ? 1 : 0;
        }
    EXPECT_GT(alike, looked * 9 / 10) << alike << " of " << looked << " points alike";
}

}  // namespace menu_backdrop_in_game

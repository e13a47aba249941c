// The end of a free play in the running game after the player made the window larger during the
// play: the end panel, built when the play began, shows laid out for the new size.
#include "core/GamePlayData.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "play/RecordListManager.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/WindowClose.h"
#include "world/objects/GroundVehicle.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

namespace end_panel_after_resize {

using testsupport::GameHarness;
using testsupport::Screenshot;

TEST(EndPanelAfterResize, AWindowMadeLargerDuringAPlayShowsTheEndPanelLaidOutForItsNewSize)
{
    testsupport::HarnessOptions options;
    options.width = 320;
    options.height = 240;
    options.frameTime = 1.0f / 30.0f;
    GameHarness game(options);
    GS_PlayOnly* play = testsupport::startFreePlay(game, "Pilot");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->endMenu, nullptr);
    // Built for the small window: its strip of buttons inside 320 x 240.
    ASSERT_LT(play->endMenu->retryButton()->getAbsoluteLeft(), 320);

    unsigned long window = 0;
    game.window()->getCustomAttribute("WINDOW", &window);
    ASSERT_TRUE(testsupport::resizeWindow(window, 800, 600));
    ASSERT_TRUE(game.runUntil([&] { return game.window()->getWidth() == 800 && game.window()->getHeight() == 600; },
                              120));

    // The last life lost.
    GamePlayData* d = play->playData;
    GroundVehicle* player = play->playerVehicle();
    ASSERT_NE(player, nullptr);
    d->NumLives = 0;
    player->addDamage(1.0e6f);
    ASSERT_TRUE(game.runUntil([&] { return play->endStage == 2; }, 600));
    game.runFrames(5);
    const Screenshot endView = game.screenshot();
    ASSERT_TRUE(game.runUntil([&] { return play->endStage == 3; }, 600));
    game.runFrames(40);  // the panel fades in
    const Screenshot shown = game.screenshot();
    testsupport::keepShot(shown, "end_panel_after_resize_800x600");

    // Where the panel built at 800 x 600 puts them: the strip centred 148 above the bottom, the
    // boxes centred, the dimmer over the whole view, the record list at the right.
    Priget_EndPlayMenu* end = play->endMenu;
    const MyGUI::IntCoord strip = end->menuPanel->getAbsoluteCoord();
    EXPECT_EQ(strip.left, (800 - strip.width) / 2);
    EXPECT_EQ(strip.top, 600 - 148);
    EXPECT_EQ(end->retryButton()->getAbsoluteLeft(), strip.left + 8);
    EXPECT_EQ(end->resultBox->getAbsoluteCoord(), MyGUI::IntCoord((800 - 300) / 2, 100, 300, 90));
    EXPECT_EQ(end->background->getAbsoluteCoord(), MyGUI::IntCoord(0, 0, 800, 600));
    ASSERT_NE(play->recordList, nullptr);
    EXPECT_EQ(play->recordList->panel->getAbsoluteLeft(), 800 - 488);

    // And they are drawn there: the Retry button shows over the end view where it now lies.
    const MyGUI::IntCoord retry = end->retryButton()->getAbsoluteCoord();
    EXPECT_GT(shown.countChanged(endView, retry.left + retry.width / 2, retry.top + retry.height / 2, 12), 50);
    // The pointer picks it there: a click on Retry leaves for a new play.
    ZV_GameState* ended = game.state();
    game.clickWidget(end->retryButton());
    EXPECT_TRUE(game.runUntil([&] { return game.state() != ended; }, 120));
}

}  // namespace end_panel_after_resize

// Later challenges in the whole game, their start and end as the player sees them: the briefing a
// challenge started from the list opens on, Last Light left alone until its beacon's light is
// out, whose HUD bar reads "Light" and whose end panel says why the play was lost, and Meltdown
// ended by the tank's last life, whose end panel says so.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "play/Priget_EndPlayMenu.h"
#include "play/Priget_GameHUD.h"
#include "play/Priget_PlayMissInfo.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_LCH_SelTier.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "support/GameHarness.h"
#include "support/LayoutCheck.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GroundVehicle.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace challenge_ends_in_game {

using testsupport::GameHarness;
using testsupport::HarnessOptions;
using testsupport::keepShot;

namespace {

std::string caption(const MyGUI::TextBox* text) { return text->getCaption().asUTF8(); }


}  // namespace

// 2-3 started from the challenge list, by clicks on tier 2's tab, its third row and Start, opens
// on its briefing as a challenge reached by Continue does; Return goes on to the countdown.
TEST(ChallengeEndsInGame, ColourFurnaceStartedFromTheListOpensOnItsBriefing)
{
    HarnessOptions options;
    options.frameTime = 1.0f / 15.0f;
    GameHarness game(options);
    ASSERT_TRUE(game.enterMainMenu());
    game.runFramesDrawingLast(20);  // the menu's intro
    game.clickWidget(game.stateAs<GS_Menu>()->mainMenu->item(6));  // "Challenge Mode"
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 5));
    Priget_LCH_SelTier* tiers = game.stateAs<GS_ListChall>()->tierPanel;
    CampaignData* campaign = testsupport::openWholeCampaign(game);
    ASSERT_NE(campaign, nullptr);
    game.moveMouseTo(5, 5);
    game.runFramesDrawingLast(20);  // the fade from black
    ASSERT_GE(tiers->tierTabs.size(), 2u);
    game.clickWidget(tiers->tierTabs[1].overlay);
    ASSERT_EQ(tiers->selectedTier, 2u);
    ASSERT_GE(tiers->rows.size(), 3u);
    game.clickWidget(tiers->rows[2].overlay);
    ASSERT_EQ(tiers->selectedChallenge, 3u);
    ASSERT_TRUE(tiers->startButton->getEnabled());
    game.clickWidget(tiers->startButton);

    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_PlayOnly>() != nullptr; }, 30));
    GS_PlayOnly* play = game.stateAs<GS_PlayOnly>();
    EXPECT_EQ(game.session()->getLevelName(), "Ch2_ColourFurnace");
    game.moveMouseTo(5, 5);
    ASSERT_TRUE(game.runUntil([&] { return play->playData->playPhase == PLAYPHASE_MISSION_INFO; }, 30));
    game.runFramesDrawingLast(15);  // the fade from black
    EXPECT_TRUE(play->missionInfo->infoBox->getVisible());
    EXPECT_EQ(caption(play->missionInfo->challengeText), "Challenge: 2 - 3");
    EXPECT_EQ(caption(play->missionInfo->titleText), campaign->getChallengeTitle(1, 2, 0));
    keepShot(game.screenshot(), "briefing_2-3");
    game.tapKey(OIS::KC_RETURN);
    EXPECT_FALSE(play->missionInfo->infoBox->getVisible());
    EXPECT_EQ(play->playData->playPhase, static_cast<uint32_t>(PLAYPHASE_INTRO));
}

// Last Light with nobody at the controls, at 15 frames a second: the beacon's light runs out
// long before the dawn and the play is lost; the bar that showed the light said "Light", and the
// end panel names the loss.
TEST(ChallengeEndsInGame, LastLightLostInTheDarkSaysWhy)
{
    HarnessOptions options;
    options.frameTime = 1.0f / 15.0f;
    GameHarness game(options);
    ASSERT_TRUE(game.enterMainMenu());
    ASSERT_NE(testsupport::openWholeCampaign(game), nullptr);
    ASSERT_EQ(game.session()->campaign->getChallengeName(2, 2), "Ch3_LastLight");
    GS_PlayOnly* play = testsupport::playChallenge(game, 2, 2);
    ASSERT_NE(play, nullptr);
    Priget_GameHUD* hud = play->rules->hud.get();
    ASSERT_NE(hud, nullptr);
    game.runFramesDrawingLast(30);
    EXPECT_TRUE(hud->waveBarPanel->getVisible());
    EXPECT_EQ(caption(hud->waveBarLabel), "Light");
    keepShot(game.screenshot(), "last_light_hud");

    // A minute and more of nobody at the controls, which nobody watches: a frame drawn each second.
    game.setDrawEvery(15);
    ASSERT_TRUE(game.runUntil([&] { return play->playData->playPhase != PLAYPHASE_PLAYING; }, 15 * 90));
    EXPECT_EQ(play->playData->playPhase, static_cast<uint32_t>(PLAYPHASE_LOST));
    EXPECT_GT(play->playData->getMechaValue(1), 0.0f) << "lost before the dawn";
    ASSERT_TRUE(game.runUntil([&] { return play->endStage >= 3; }, 15 * 15));
    game.setDrawEvery(1);
    game.runFramesDrawingLast(20);  // the panel fades in
    EXPECT_TRUE(play->endMenu->resultBox->getVisible());
    EXPECT_EQ(caption(play->endMenu->resultValue), "Beacon Lost");
    keepShot(game.screenshot(), "last_light_lost");
    // At 800 x 600 nothing of the end (the boxes, the HUD, the banners) lies over its buttons.
    ASSERT_EQ(game.window()->getWidth(), 800u);
    const std::vector<std::string> covered = testsupport::coveredButtons();
    EXPECT_TRUE(covered.empty()) << covered.front();
}

// Meltdown at 15 frames a second, its tank wrecked each time it stands (as hits would wreck it)
// until the lives are spent, long before the countdown ends: the banner and the end panel say the
// tank was destroyed, not that the mothership got away.
TEST(ChallengeEndsInGame, MeltdownLostByDestructionSaysTheTankWasDestroyed)
{
    HarnessOptions options;
    options.frameTime = 1.0f / 15.0f;
    options.adjustSettings = [](GameSettings& s) { s.Language = 0; };
    GameHarness game(options);
    ASSERT_TRUE(game.enterMainMenu());
    ASSERT_NE(testsupport::openWholeCampaign(game), nullptr);
    ASSERT_EQ(game.session()->campaign->getChallengeName(1, 3), "Ch2_Meltdown");
    GS_PlayOnly* play = testsupport::playChallenge(game, 1, 3);
    ASSERT_NE(play, nullptr);

    game.runFrames(15);
    // The lives spent and the end, which nobody watches but for a look: a frame drawn each second.
    game.setDrawEvery(15);
    for (int frame = 0; frame < 15 * 60 && play->playData->playPhase == PLAYPHASE_PLAYING; ++frame) {
        GroundVehicle* tank = play->playerVehicle();
        if (tank && tank->getHP() > 0.0f)
            tank->addDamage(1.0e6f);
        game.frame();
    }
    EXPECT_EQ(play->playData->playPhase, static_cast<uint32_t>(PLAYPHASE_LOST));
    EXPECT_GT(play->playData->getMechaValue(1), 0.0f) << "lost before the countdown ended";
    EXPECT_EQ(play->playData->NumLives, 0u);
    ASSERT_TRUE(game.runUntil([&] { return play->endStage == 1 && play->endTimer < 0.5f; }, 15 * 10));
    EXPECT_EQ(caption(play->endCaption), "Tank Destroyed");
    game.setDrawEvery(1);
    game.frame();  // the banner, still up, drawn for a look
    keepShot(game.screenshot(), "meltdown_destroyed_banner");
    game.setDrawEvery(15);
    ASSERT_TRUE(game.runUntil([&] { return play->endStage >= 3; }, 15 * 15));
    game.setDrawEvery(1);
    game.runFramesDrawingLast(20);  // the panel fades in
    EXPECT_TRUE(play->endMenu->resultBox->getVisible());
    EXPECT_EQ(caption(play->endMenu->resultValue), "Tank Destroyed");
    keepShot(game.screenshot(), "meltdown_destroyed_end_panel");
}

}  // namespace challenge_ends_in_game

// At the smallest window the game opens (800 x 600), nothing on screen lies over a button of the
// pause panel: not the challenge's briefing box that shows with the pause. Keys alone drive the
// play, at 15 frames a second. (The end panel's buttons are looked at where the end of a challenge
// and of a free play are: ChallengeEndsInGame and EndOfPlayWholeGame.)
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_PlayMissInfo.h"
#include "play/Priget_PlayPause.h"
#include "support/GameHarness.h"
#include "support/LayoutCheck.h"
#include "support/PlayTestSupport.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace panels_clear_of_buttons {

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

std::string lines(const std::vector<std::string>& faults)
{
    std::string out;
    for (const std::string& f : faults)
        out += f + "\n";
    return out;
}

}  // namespace

TEST(PanelsClearOfButtons, NothingLiesOverThePauseButtonsAt800x600)
{
    HarnessOptions options;
    options.width = 800;
    options.height = 600;
    options.frameTime = 1.0f / 15.0f;
    GameHarness game(options);
    ASSERT_TRUE(game.enterMainMenu());
    ASSERT_NE(testsupport::openWholeCampaign(game), nullptr);
    ASSERT_EQ(game.session()->campaign->getChallengeName(2, 2), "Ch3_LastLight");
    GS_PlayOnly* play = testsupport::playChallenge(game, 2, 2);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(game.window()->getWidth(), 800u);
    game.runFrames(5);

    // The challenge's briefing shows with the pause panel, and the panel's three buttons.
    game.tapKey(OIS::KC_ESCAPE);
    ASSERT_EQ(play->paused, 1);
    ASSERT_TRUE(game.runUntil([&] { return play->pausePanel->fadeTime == 0.0f; }, 60));
    game.runFrames(2);
    testsupport::keepShot(game.screenshot(), "pause_800x600");
    ASSERT_TRUE(play->missionInfo->infoBox->getVisible());
    for (const MyGUI::Button* b : {play->pausePanel->resumeButton(), play->pausePanel->retryButton(),
                                   play->pausePanel->quitButton()})
        ASSERT_TRUE(b->getInheritedVisible());
    const std::vector<std::string> covered = testsupport::coveredButtons();
    EXPECT_TRUE(covered.empty()) << lines(covered);
}

}  // namespace panels_clear_of_buttons

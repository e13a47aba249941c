// At the smallest window the game opens (800 x 600), nothing on screen lies over a button of the
// pause panel: not the challenge's briefing box that shows with the pause. Nor does that box lie
// over anything the HUD shows, as the challenge opens and in the pause (every other window size:
// MissionBoxClearOfTheHud). Keys alone drive the play, at 15 frames a second. (The end panel's buttons are looked at where the end of a challenge
// and of a free play are: ChallengeEndsInGame and EndOfPlayWholeGame.)
#include "core/GameSession.h"
#include "core/GamePlayData.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "play/Priget_GameHUD.h"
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

bool overlap(const MyGUI::IntCoord& a, const MyGUI::IntCoord& b)
{
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

// The HUD's widgets under `w` that draw something (its widgets keep an alpha of their own) and
// that `box` lies over. Backdrops over the whole view are none of them.
void collectCovered(const MyGUI::Widget* w, const MyGUI::IntCoord& box, std::vector<std::string>& out, int& drawn)
{
    if (!w->getInheritedVisible())
        return;
    const MyGUI::IntCoord r = w->getAbsoluteCoord();
    if (w->getAlpha() > 0.0f && r.width > 0 && r.height > 0 && !(r.width >= 800 && r.height >= 600)) {
        ++drawn;
        if (overlap(box, r)) {
            const auto* text = const_cast<MyGUI::Widget*>(w)->castType<MyGUI::TextBox>(false);
            out.push_back(w->getTypeName() + " \"" + (text ? text->getCaption().asUTF8() : "") + "\" at " +
                          std::to_string(r.left) + ", " + std::to_string(r.top) + " (" + std::to_string(r.width) +
                          " x " + std::to_string(r.height) + ")");
        }
    }
    for (size_t i = 0; i < w->getChildCount(); ++i)
        collectCovered(w->getChildAt(i), box, out, drawn);
}

// What of the HUD the mission box lies over; `drawn` counts what the HUD shows at all.
std::vector<std::string> hudUnderTheBox(GS_PlayOnly* play, int& drawn)
{
    std::vector<std::string> out;
    drawn = 0;
    const Priget_GameHUD* hud = play->rules->hud.get();
    const MyGUI::IntCoord box = play->missionInfo->infoBox->getAbsoluteCoord();
    for (const MyGUI::Widget* root : {hud->hudRoot, hud->bonusOverlayPanel, hud->waveClearOverlayPanel})
        collectCovered(root, box, out, drawn);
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
    // The challenge opens on its briefing over the HUD.
    ASSERT_NE(testsupport::enterChallenge(game, 2, 2, false), nullptr);
    auto* play = game.stateAs<GS_PlayOnly>();
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(game.window()->getWidth(), 800u);
    ASSERT_TRUE(game.runUntil([&] { return play->rules && play->playData->playPhase == PLAYPHASE_MISSION_INFO; }, 60));
    game.runFrames(20);
    testsupport::keepShot(game.screenshot(), "mission_info_800x600");
    ASSERT_TRUE(play->missionInfo->infoBox->getVisible());
    int drawn = 0;
    const std::vector<std::string> underAtStart = hudUnderTheBox(play, drawn);
    EXPECT_TRUE(underAtStart.empty()) << lines(underAtStart);
    // The HUD shows its medal targets with the briefing (its other rows fade in with the play).
    EXPECT_GE(drawn, 15);
    const Priget_GameHUD* hud = play->rules->hud.get();
    for (const HudStatRow* row : {&hud->goldRow, &hud->silverRow, &hud->bronzeRow})
        EXPECT_TRUE(row->value->getInheritedVisible() && row->value->getAlpha() > 0.0f);

    ASSERT_EQ(testsupport::playUntilPlaying(game), play);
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
    const std::vector<std::string> underInPause = hudUnderTheBox(play, drawn);
    EXPECT_TRUE(underInPause.empty()) << lines(underInPause);
}

}  // namespace panels_clear_of_buttons

// The panels over a play answer a player's mouse and quick key taps: every button of the pause
// column, of the free-play record screen (with its Local and World tabs) and of the challenge end
// panel is clicked where it shows, through the GUI's own picking, at two window sizes and at a
// low and a usual frame rate. Keys are tapped down and up again within one frame.
// Only the frames of a click and those before a kept picture are drawn: the waits run the game's
// whole frame (input, rules, the panels' own fades and slides) without drawing it
// (GameHarness::UndrawnWalk).
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "play/Priget_PlayPause.h"
#include "play/RecordListManager.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GroundVehicle.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace end_screens_input {

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

struct ScreenCase {
    unsigned width;
    unsigned height;
    int fps;
    // Press and release within one frame, or each in a frame of its own.
    bool quickClick;
};

std::ostream& operator<<(std::ostream& out, const ScreenCase& s)
{
    return out << s.width << "x" << s.height << "@" << s.fps << (s.quickClick ? " quick" : " held");
}

std::string setupName(const testing::TestParamInfo<ScreenCase>& info)
{
    const ScreenCase& s = info.param;
    return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" + std::to_string(s.fps) + "fps";
}

HarnessOptions optionsFor(const ScreenCase& s)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    HarnessOptions options;
    options.width = s.width;
    options.height = s.height;
    options.frameTime = 1.0f / static_cast<float>(s.fps);
    return options;
}

int framesFor(float seconds, float frameTime)
{
    return static_cast<int>(std::ceil(seconds / frameTime)) + 1;
}

// A click where the widget shows on screen, as a player makes it: the pointer moves there, then
// the left button goes down and up. Its frames are drawn, as the GUI picks the widget under the
// pointer where it shows.
void clickOn(GameHarness& game, const MyGUI::Widget* widget, bool quick)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->getVisible());
    const MyGUI::IntCoord c = widget->getAbsoluteCoord();
    game.moveMouseTo(c.left + c.width / 2, c.top + c.height / 2);
    game.frame();
    if (quick) {
        game.mouse().tap(OIS::MB_Left);
        game.frame();
    } else {
        game.mouseDown();
        game.frame();
        game.mouseUp();
        game.frame();
    }
}

// The last frame drawn, kept for a look by eye (read back only when pictures are kept).
void keep(GameHarness& game, const ScreenCase& s, const std::string& what)
{
    if (!std::getenv("VANTOREL_SHOT_DIR"))
        return;
    testsupport::keepShot(game.screenshot(), "end_screens_" + what + "_" + std::to_string(s.width) + "x" +
                                                 std::to_string(s.height));
}

// Ends the play as its rules would: the phase set, the result given.
void endPlay(GS_PlayOnly* play, uint32_t phase, float value)
{
    GamePlayData* d = play->playData;
    d->resultValue = value;
    d->playPhase = phase;
}

// The free play's last life lost with a score: the rules end the play.
void loseLastLife(GS_PlayOnly* play)
{
    GamePlayData* d = play->playData;
    d->mechaVars[0].value = 1250.0f;
    d->NumLives = 0;
    if (GroundVehicle* player = play->playerVehicle())
        player->addDamage(1.0e6f);
}

// Frames until the end panel is up and faded in, the last one drawn; false when it never came.
bool awaitEndPanel(GameHarness& game, GS_PlayOnly* play, float frameTime)
{
    {
        GameHarness::UndrawnWalk walk(game);
        if (!game.runUntil([&] { return play->endStage == 3; }, framesFor(20.0f, frameTime)))
            return false;
        game.moveMouseTo(5, 5);
    }
    game.runFramesDrawingLast(framesFor(1.2f, frameTime));
    return play->endMenu->fadeTime == 0.0f;
}

// Paused with a tap of Escape, the column slid in and its last frame drawn.
bool pauseWithEscape(GameHarness& game, GS_PlayOnly* play, float frameTime)
{
    {
        GameHarness::UndrawnWalk walk(game);
        game.moveMouseTo(5, 5);
        game.keyboard().tap(OIS::KC_ESCAPE);
        game.frame();
        if (!play->paused)
            return false;
    }
    game.runFramesDrawingLast(framesFor(1.2f, frameTime));  // the column slides in
    return play->pausePanel->fadeTime == 0.0f;
}

// The play the harness runs, into its Playing phase and past the second in which the intro's
// cogs fade out (they stand still behind a pause).
GS_PlayOnly* playOn(GameHarness& game, float frameTime)
{
    GameHarness::UndrawnWalk walk(game);
    GS_PlayOnly* play = testsupport::playUntilPlaying(game);
    if (play)
        game.runFrames(framesFor(1.5f, frameTime));
    return play;
}

// The play the harness runs is no longer `old`: a new one began, or another state runs.
bool leftPlay(GameHarness& game, const GS_PlayOnly* old)
{
    return game.state() != old || old->done;
}

}  // namespace

class EndScreensMouse : public testing::TestWithParam<ScreenCase> {};

// The pause column: Resume, Retry, then Quit back to the title.
TEST_P(EndScreensMouse, PauseColumnTakesClicks)
{
    const ScreenCase s = GetParam();
    const float frameTime = 1.0f / static_cast<float>(s.fps);
    GameHarness game(optionsFor(s));
    ASSERT_NE(testsupport::startFreePlay(game, "Pilot"), nullptr);
    GS_PlayOnly* play = playOn(game, frameTime);
    ASSERT_NE(play, nullptr);

    ASSERT_TRUE(pauseWithEscape(game, play, frameTime));
    keep(game, s, "pause");
    clickOn(game, play->pausePanel->resumeButton(), s.quickClick);
    ASSERT_EQ(game.stateAs<GS_PlayOnly>(), play);
    EXPECT_EQ(play->paused, 0);
    {
        GameHarness::UndrawnWalk walk(game);
        game.runFrames(framesFor(1.2f, frameTime));  // the column fades out during play
    }
    EXPECT_EQ(play->playData->playPhase, PLAYPHASE_PLAYING);

    // Retry: the same mode begins again.
    ASSERT_TRUE(pauseWithEscape(game, play, frameTime));
    clickOn(game, play->pausePanel->retryButton(), s.quickClick);
    ASSERT_TRUE(leftPlay(game, play));
    play = playOn(game, frameTime);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(game.session()->challengeMode, 0);

    ASSERT_TRUE(pauseWithEscape(game, play, frameTime));
    clickOn(game, play->pausePanel->quitButton(), s.quickClick);
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_Menu>() != nullptr; }, 5));
}

// The free-play record screen: World (no score server: "World table unavailable"), Local, a
// pointer resting on a tab changes nothing, Retry; then Quit on the next play's screen.
TEST_P(EndScreensMouse, RecordScreenTakesClicks)
{
    const ScreenCase s = GetParam();
    const float frameTime = 1.0f / static_cast<float>(s.fps);
    GameHarness game(optionsFor(s));
    ASSERT_NE(testsupport::startFreePlay(game, "Pilot"), nullptr);
    GS_PlayOnly* play = playOn(game, frameTime);
    ASSERT_NE(play, nullptr);

    loseLastLife(play);
    ASSERT_TRUE(awaitEndPanel(game, play, frameTime));
    RecordListManager* list = play->recordList;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->panel->getVisible());
    ASSERT_TRUE(list->localOnShow());
    keep(game, s, "record_local");

    clickOn(game, list->worldButton, s.quickClick);
    EXPECT_FALSE(list->localOnShow());
    // No score server: the query gives up and the box says so.
    {
        GameHarness::UndrawnWalk walk(game);
        ASSERT_TRUE(game.runUntil(
            [&] { return list->connectingText->getCaption().asUTF8() == "World table unavailable"; },
            framesFor(15.0f, frameTime)));
    }
    // The walk's end drew the reply, for the picture kept.
    EXPECT_TRUE(list->connectingBox->getVisible());
    EXPECT_FALSE(list->localOnShow());
    keep(game, s, "record_world");

    clickOn(game, list->localButton, s.quickClick);
    EXPECT_TRUE(list->localOnShow());
    EXPECT_FALSE(list->connectingBox->getVisible());
    // The pointer resting on the World tab for a while is no click.
    const MyGUI::IntCoord world = list->worldButton->getAbsoluteCoord();
    game.moveMouseTo(world.left + world.width / 2, world.top + world.height / 2);
    game.frame();  // drawn: the GUI picks the tab under the pointer
    {
        GameHarness::UndrawnWalk walk(game);
        game.runFrames(framesFor(0.6f, frameTime) - 1);
    }
    EXPECT_TRUE(list->localOnShow());

    clickOn(game, play->endMenu->retryButton(), s.quickClick);
    ASSERT_TRUE(leftPlay(game, play));
    play = playOn(game, frameTime);
    ASSERT_NE(play, nullptr);

    loseLastLife(play);
    ASSERT_TRUE(awaitEndPanel(game, play, frameTime));
    clickOn(game, play->endMenu->quitButton(), s.quickClick);
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_Menu>() != nullptr; }, 5));
}

// The challenge end panel: Retry and Quit after a lost challenge (which shows why it was lost), Continue
// after a cleared one with the next challenge open.
TEST_P(EndScreensMouse, ChallengeEndPanelTakesClicks)
{
    const ScreenCase s = GetParam();
    const float frameTime = 1.0f / static_cast<float>(s.fps);
    GameHarness game(optionsFor(s));
    GameSession* session = game.session();
    ASSERT_NE(testsupport::startFirstChallenge(game), nullptr);
    GS_PlayOnly* play = playOn(game, frameTime);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(session->challengeMode, 1);
    const uint32_t tier = session->selectedTier;
    const uint32_t challenge = session->selectedChallenge;

    play->playData->setResultCaption("Failed");
    endPlay(play, PLAYPHASE_LOST, 0.0f);
    ASSERT_TRUE(awaitEndPanel(game, play, frameTime));
    // A lost challenge says why it ended.
    EXPECT_TRUE(play->endMenu->resultBox->getVisible());
    EXPECT_EQ(play->endMenu->resultValue->getCaption().asUTF8(), "Failed");
    EXPECT_TRUE(play->endMenu->continueButton()->getVisible());
    keep(game, s, "challenge_lost");
    clickOn(game, play->endMenu->retryButton(), s.quickClick);
    ASSERT_TRUE(leftPlay(game, play));
    play = playOn(game, frameTime);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(session->selectedTier, tier);
    EXPECT_EQ(session->selectedChallenge, challenge);

    // Cleared, with every challenge open: Continue leads to the next one.
    CampaignData* campaign = session->campaign;
    ASSERT_NE(campaign, nullptr);
    campaign->pointsEarned = 1000;
    campaign->stepReached = 99;
    for (uint32_t t = 0; t < campaign->getTierCount(); ++t)
        for (uint32_t i = 0; i < campaign->getChallengeCount(t); ++i)
            campaign->getChallenge(t, i)->requiredPoints = 0;
    endPlay(play, PLAYPHASE_CLEARED, 5000.0f);
    ASSERT_TRUE(awaitEndPanel(game, play, frameTime));
    ASSERT_TRUE(play->endMenu->continueButton()->getEnabled());
    keep(game, s, "challenge_cleared");
    clickOn(game, play->endMenu->continueButton(), s.quickClick);
    ASSERT_TRUE(leftPlay(game, play));
    EXPECT_EQ(session->selectedChallenge, challenge + 1);

    // Through the next challenge's story (if any) into its play, lost there: Quit to the list.
    {
        GameHarness::UndrawnWalk walk(game);
        ASSERT_TRUE(game.runUntil(
            [&] {
                if (game.stateAs<GS_PlayOnly>())
                    return true;
                game.tapKey(OIS::KC_RETURN);
                return false;
            },
            framesFor(60.0f, frameTime)));
    }
    play = playOn(game, frameTime);
    ASSERT_NE(play, nullptr);
    endPlay(play, PLAYPHASE_LOST, 0.0f);
    ASSERT_TRUE(awaitEndPanel(game, play, frameTime));
    clickOn(game, play->endMenu->quitButton(), s.quickClick);
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 5));
}

INSTANTIATE_TEST_SUITE_P(SizesAndRates, EndScreensMouse,
                         testing::Values(ScreenCase{800, 600, 10, true}, ScreenCase{800, 600, 20, false},
                                         ScreenCase{1280, 1024, 10, true}, ScreenCase{1280, 1024, 20, false}),
                         setupName);

class EndScreensTaps : public testing::TestWithParam<int> {};

// Keys tapped down and up within one frame, each counted once: on the pause column and on the
// record screen, the pointer away from every button.
TEST_P(EndScreensTaps, EachTapCountsOnce)
{
    const ScreenCase s{800, 600, GetParam(), true};
    const float frameTime = 1.0f / static_cast<float>(s.fps);
    GameHarness game(optionsFor(s));
    GameSession* session = game.session();
    GS_PlayOnly* play = testsupport::startFreePlay(game, "Pilot");
    ASSERT_NE(play, nullptr);
    // No picture is read and no click made: nothing is drawn.
    GameHarness::UndrawnWalk walk(game);
    auto tap = [&](OIS::KeyCode key) {
        game.keyboard().tap(key);
        game.frame();
    };

    ASSERT_TRUE(pauseWithEscape(game, play, frameTime));
    tap(OIS::KC_DOWN);
    EXPECT_EQ(session->selectedIndex, 1u);
    tap(OIS::KC_DOWN);
    EXPECT_EQ(session->selectedIndex, 2u);
    tap(OIS::KC_UP);
    EXPECT_EQ(session->selectedIndex, 1u);
    tap(OIS::KC_ESCAPE);
    EXPECT_EQ(play->paused, 0);
    ASSERT_EQ(game.stateAs<GS_PlayOnly>(), play);

    loseLastLife(play);
    ASSERT_TRUE(awaitEndPanel(game, play, frameTime));
    RecordListManager* list = play->recordList;
    ASSERT_EQ(session->selectedIndex, 0u);
    // Continue is off in free play: one step down is Quit, a second one back to Retry.
    tap(OIS::KC_DOWN);
    EXPECT_EQ(session->selectedIndex, 1u);
    tap(OIS::KC_UP);
    EXPECT_EQ(session->selectedIndex, 0u);
    tap(OIS::KC_RIGHT);
    EXPECT_EQ(session->selectedIndex, 1u);
    tap(OIS::KC_TAB);
    EXPECT_FALSE(list->localOnShow());
    tap(OIS::KC_TAB);
    EXPECT_TRUE(list->localOnShow());
    tap(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_Menu>() != nullptr; }, 5));
}

// The panels' first frames: a tap made then counts, a key held into a panel waits for its
// release.
TEST_P(EndScreensTaps, FirstFrameTapsCountHeldKeysWait)
{
    const ScreenCase s{800, 600, GetParam(), true};
    const float frameTime = 1.0f / static_cast<float>(s.fps);
    GameHarness game(optionsFor(s));
    GameSession* session = game.session();
    GS_PlayOnly* play = testsupport::startFreePlay(game, "Pilot");
    ASSERT_NE(play, nullptr);
    // No picture is read and no click made.
    GameHarness::UndrawnWalk walk(game);

    // Down held while the play pauses: no step until it is pressed again.
    game.press(OIS::KC_DOWN);
    game.frame();
    game.keyboard().tap(OIS::KC_ESCAPE);
    game.frame();
    ASSERT_EQ(play->paused, 1);
    game.runFrames(3);
    EXPECT_EQ(session->selectedIndex, 0u);
    game.release(OIS::KC_DOWN);
    game.frame();
    game.keyboard().tap(OIS::KC_DOWN);
    game.frame();
    EXPECT_EQ(session->selectedIndex, 1u);
    game.keyboard().tap(OIS::KC_ESCAPE);
    game.frame();
    ASSERT_EQ(play->paused, 0);

    // A tap in the first paused frame.
    game.runFrames(3);
    game.keyboard().tap(OIS::KC_ESCAPE);
    game.frame();
    ASSERT_EQ(play->paused, 1);
    game.keyboard().tap(OIS::KC_DOWN);
    game.frame();
    EXPECT_EQ(session->selectedIndex, 1u);
    game.keyboard().tap(OIS::KC_ESCAPE);
    game.frame();
    ASSERT_EQ(play->paused, 0);

    // Return held through the end sequence into the end panel chooses nothing; Down and Tab
    // tapped in the panel's first frame each count once.
    loseLastLife(play);
    ASSERT_TRUE(game.runUntil([&] { return play->endStage == 2; }, framesFor(20.0f, frameTime)));
    game.press(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return play->endStage == 3; }, framesFor(20.0f, frameTime)));
    game.keyboard().tap(OIS::KC_DOWN);
    game.keyboard().tap(OIS::KC_TAB);
    game.frame();
    ASSERT_EQ(game.stateAs<GS_PlayOnly>(), play) << "the held Return chose";
    EXPECT_EQ(session->selectedIndex, 1u);
    EXPECT_FALSE(play->recordList->localOnShow());
    game.runFrames(3);
    ASSERT_EQ(game.stateAs<GS_PlayOnly>(), play);
    game.release(OIS::KC_RETURN);
    game.frame();
    ASSERT_EQ(game.stateAs<GS_PlayOnly>(), play);
    game.keyboard().tap(OIS::KC_RETURN);
    game.frame();
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_Menu>() != nullptr; }, 5));
}

INSTANTIATE_TEST_SUITE_P(Rates, EndScreensTaps, testing::Values(10, 60),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "fps"; });

}  // namespace end_screens_input

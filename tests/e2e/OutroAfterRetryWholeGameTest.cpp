// The ending is never lost to a Retry. A player with "Skip Previous Story" ticked wins Hold the
// Line, whose ending is a story scene, presses Retry and wins again: the ending shows on screen
// after the first medal, before the second try, which opens without the briefing read before the
// first. Quit after the second medal goes straight to the challenge list: the story seen is
// skipped. The last challenge's ending brings the credits, and Retry after its first medal still
// comes after them. At 15 frames a second, by keys and the mouse only (the sight player plays; the
// campaign is opened up front so that the challenge can be chosen).
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "play/Priget_PlayPause.h"
#include "screens/GS_ListChall.h"
#include "screens/Priget_LCH_SelTier.h"
#include "support/BeginnerTry.h"
#include "support/CampaignWalker.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/SightPlayer.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

namespace outro_after_retry {

using testsupport::CampaignWalker;
using testsupport::GameHarness;

namespace {

constexpr float kFrameTime = 1.0f / 15.0f;
constexpr uint32_t kTier = 0, kHoldTheLine = 2;
constexpr uint32_t kLastTier = 2, kLastLight = 2;

// Plays one try to its end panel, shown and faded in; whether the campaign booked a medal.
bool playForAMedal(GameHarness& game, GS_PlayOnly* play)
{
    // The player reads the world through the play camera: a frame drawn each second will do.
    game.setDrawEvery(15);
    testsupport::SightPlayer player(game, play, kFrameTime, 10.0f, 25.0f);
    for (float t = 0.0f; play->playData->playPhase == PLAYPHASE_PLAYING && t < 300.0f; t += kFrameTime) {
        player.decide();
        if (!game.frame())
            return false;
    }
    player.letGo();
    game.setDrawEvery(4);
    return game.runUntil([&] { return play->endStage == 3; }, static_cast<int>(30.0f / kFrameTime)) &&
           game.runUntil([&] { return play->endMenu->fadeTime == 0.0f; }, static_cast<int>(3.0f / kFrameTime)) &&
           play->medalWon != 0;
}

// Plays until a medal, with Retry after a try without one; false after three such tries, or when
// Retry leads to no new play.
bool winInThreeTries(GameHarness& game, CampaignWalker& walker, GS_PlayOnly*& play)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (playForAMedal(game, play))
            return true;
        if (attempt < 3 &&
            (!walker.clickEndButton(play, CampaignWalker::kRetry) || !(play = walker.passStoryToPlay()))) {
            ADD_FAILURE() << "Retry after try " << attempt << " led to no new play";
            return false;
        }
    }
    return false;
}

// The story passed until the retried play has started; whether it opened on its briefing.
GS_PlayOnly* passStoryToRetry(GameHarness& game, CampaignWalker& walker, bool& briefing)
{
    const bool started = walker.passStory([&] {
        const auto* play = game.stateAs<GS_PlayOnly>();
        return play && play->endStage == 0 && !play->firstFrame;
    });
    auto* play = game.stateAs<GS_PlayOnly>();
    if (!started || !play)
        return nullptr;
    briefing = play->playData->playPhase == PLAYPHASE_MISSION_INFO;
    return testsupport::playUntilPlaying(game);
}

}  // namespace

TEST(OutroAfterRetry, AFirstMedalShowsTheEndingThoughThePlayerRetriesWithTheSeenStorySkipped)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::HarnessOptions options;
    options.frameTime = kFrameTime;
    options.drawEvery = 4;
    GameHarness game(options);
    ASSERT_TRUE(game.enterMainMenu());
    CampaignWalker walker(game, kFrameTime);
    ASSERT_TRUE(walker.openChallengeList());
    CampaignData* campaign = testsupport::openWholeCampaign(game);
    ASSERT_NE(campaign, nullptr);
    const ChallengeDef* def = campaign->getChallenge(kTier, kHoldTheLine);
    ASSERT_TRUE(def && def->hasOutroCutscene);
    const std::string ending = def->outroCutscene;

    Priget_LCH_SelTier* panel = game.stateAs<GS_ListChall>()->tierPanel;
    if (game.session()->menuPhase != 0)
        walker.clickShown(panel->challengesButton);
    ASSERT_TRUE(walker.clickShown(panel->skipCheckBox));
    ASSERT_TRUE(campaign->skipSeenStory);
    GS_PlayOnly* play = walker.startChallenge(kTier, kHoldTheLine);
    ASSERT_NE(play, nullptr);
    // Tries until the first medal; a try without one brings no story.
    ASSERT_TRUE(winInThreeTries(game, walker, play)) << "no medal in three tries";
    ASSERT_TRUE(walker.story().empty()) << walker.story().front().name;

    // Retry after the first medal: the ending, on screen, then the next try without the briefing.
    ASSERT_TRUE(walker.clickEndButton(play, CampaignWalker::kRetry));
    bool briefing = true;
    ASSERT_NE(play = passStoryToRetry(game, walker, briefing), nullptr);
    ASSERT_EQ(walker.story().size(), 1u);
    EXPECT_EQ(walker.story()[0].name, ending);
    EXPECT_TRUE(walker.story()[0].seen) << "the ending played on a black screen";
    EXPECT_FALSE(briefing) << "the briefing came again after the ending";
    EXPECT_EQ(game.session()->selectedChallenge, kHoldTheLine);

    // A later medal with the story seen: Quit skips the ending.
    ASSERT_TRUE(winInThreeTries(game, walker, play)) << "no second medal in three tries";
    ASSERT_TRUE(walker.clickEndButton(play, CampaignWalker::kQuit));
    ASSERT_NE(walker.passStoryToList(), nullptr);
    EXPECT_EQ(walker.story().size(), 1u) << "the seen ending played again: " << walker.story().back().name;
}

// The last challenge's ending brings the credits. Retry after its first medal: the ending and
// the credits, both on screen, and then the retried play of the same challenge, with no
// briefing again.
TEST(OutroAfterRetry, RetryAfterTheLastChallengesFirstMedalComesAfterTheEndingAndTheCredits)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::GameSeed seed(20261214);
    testsupport::HarnessOptions options;
    options.frameTime = kFrameTime;
    options.drawEvery = 4;
    GameHarness game(options);
    ASSERT_TRUE(game.enterMainMenu());
    CampaignWalker walker(game, kFrameTime);
    ASSERT_TRUE(walker.openChallengeList());
    CampaignData* campaign = testsupport::openWholeCampaign(game);
    ASSERT_NE(campaign, nullptr);
    ASSERT_FALSE(campaign->skipSeenStory);
    const ChallengeDef* def = campaign->getChallenge(kLastTier, kLastLight);
    ASSERT_TRUE(def && def->hasOutroCutscene);
    uint32_t nextTier = 0, nextChallenge = 0;
    ASSERT_FALSE(campaign->nextChallenge(kLastTier, kLastLight, nextTier, nextChallenge)) << "not the last challenge";

    GS_PlayOnly* play = walker.startChallenge(kLastTier, kLastLight);
    ASSERT_NE(play, nullptr);
    const size_t storyBefore = walker.story().size();
    ASSERT_TRUE(winInThreeTries(game, walker, play)) << "no medal in three tries";
    ASSERT_EQ(walker.story().size(), storyBefore) << "a try without a medal brought " << walker.story().back().name;

    ASSERT_TRUE(walker.clickEndButton(play, CampaignWalker::kRetry));
    bool briefing = true;
    play = passStoryToRetry(game, walker, briefing);
    ASSERT_NE(play, nullptr) << "the retry never came; the game shows " << typeid(*game.state()).name();
    EXPECT_FALSE(briefing) << "the briefing came again after the credits";
    const std::vector<testsupport::StoryScene> story(walker.story().begin() + storyBefore, walker.story().end());
    ASSERT_EQ(story.size(), 2u);
    EXPECT_EQ(story[0].name, def->outroCutscene);
    EXPECT_EQ(story[0].entries.size(), story[0].entryCount) << "the ending was cut short";
    EXPECT_TRUE(story[0].seen) << "the ending played on a black screen";
    EXPECT_EQ(story[1].name, "credits");
    EXPECT_TRUE(story[1].seen) << "the credits scrolled on a black screen";
    EXPECT_EQ(game.session()->selectedTier, kLastTier);
    EXPECT_EQ(game.session()->selectedChallenge, kLastLight);
    // The retried play's first frame shows the world, not the credits' black.
    const testsupport::Screenshot shot = game.screenshot();
    testsupport::keepShot(shot, "retry_after_the_credits");
    EXPECT_GT(shot.countWhere(0, 0, shot.width(), shot.height(),
                              [](const testsupport::Rgb& c) { return std::max({c.r, c.g, c.b}) > 48; }),
              shot.width() * shot.height() / 4);

    // A Retry with no ending before it, from the pause panel: the briefing again, and no story.
    game.tapKey(OIS::KC_ESCAPE);
    ASSERT_EQ(play->paused, 1);
    game.runUntil([&] { return play->pausePanel->fadeTime == 0.0f; }, static_cast<int>(3.0f / kFrameTime));
    ASSERT_TRUE(walker.clickShown(play->pausePanel->retryButton()));
    ASSERT_NE(passStoryToRetry(game, walker, briefing), nullptr);
    EXPECT_TRUE(briefing) << "a plain Retry lost the briefing";
    EXPECT_EQ(walker.story().size(), storyBefore + 2);
}

}  // namespace outro_after_retry

// Night Rally's gold asks for a good run: the sight player driving every frame straight the way
// the briefing points (north-east, up and to the right) takes it on a profile without track
// upgrades, while a beginner's hands (a few decisions a second, on what the window showed a moment
// before) seldom reach the ring in that time. Keys and the mouse are all either player uses.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/PlayerProfile.h"
#include "play/GS_PlayOnly.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/SightPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace night_rally_times {

using testsupport::GameHarness;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr uint32_t kTier = 2, kRally = 0;

struct Drive {
    bool cleared = false;
    float result = 0.0f;
    float seconds = 0.0f;
};

// One drive from the Playing phase, with a beginner's hands when `seed` is not 0, given up after
// `limit` seconds of play.
Drive drive(GameHarness& game, GS_PlayOnly* play, uint32_t seed, float limit)
{
    Drive r;
    std::unique_ptr<testsupport::SightPlayerBase> player;
    if (seed) {
        testsupport::BeginnerHands hands;
        hands.seed = seed;
        player = std::make_unique<testsupport::BeginnerPlayer>(game, play, kDt, 10.0f, hands);
    } else {
        player = std::make_unique<testsupport::SightPlayer>(game, play, kDt, 10.0f, 25.0f);
    }
    player->raceToward(Ogre::Vector2(1.0f, -1.0f));
    while (play->playData->playPhase == PLAYPHASE_PLAYING && r.seconds < limit) {
        player->decide();
        if (!game.frame())
            break;
        r.seconds += kDt;
    }
    player->letGo();
    r.cleared = play->playData->playPhase == PLAYPHASE_CLEARED;
    r.result = play->playData->resultValue;
    return r;
}

}  // namespace

TEST(NightRallyTimes, ACarefulDirectRunTakesGoldThatABeginnersUsualRunMisses)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    GameHarness game(testsupport::sightPlayWindow(kDt));
    ASSERT_TRUE(game.enterMainMenu());
    CampaignData* campaign = testsupport::openWholeCampaign(game);
    ASSERT_NE(campaign, nullptr);
    ASSERT_EQ(campaign->getChallengeName(kTier, kRally), "Ch3_NightRally");
    const ChallengeDef& rally = *campaign->getChallenge(kTier, kRally);
    std::ostringstream report;

    // Beginners first, while the challenge holds no medal: a try still on its way when the gold
    // time has passed is given up.
    int golds = 0;
    for (uint32_t seed = 3011; seed <= 3015; ++seed) {
        GS_PlayOnly* play = testsupport::playChallenge(game, kTier, kRally);
        ASSERT_NE(play, nullptr);
        const Drive r = drive(game, play, seed, rally.goldThreshold + 2.0f);
        const bool gold = r.cleared && isResultBetter(rally.compareType, r.result, rally.goldThreshold);
        golds += gold ? 1 : 0;
        report << "beginner " << seed << ": " << (r.cleared ? "time " + std::to_string(r.result) : "on its way")
               << " after " << r.seconds << " s" << (gold ? ", gold" : "") << "\n";
    }
    std::cout << report.str();
    EXPECT_LE(golds, 1) << report.str();
    EXPECT_EQ(campaign->getChallengeStatus(kTier, kRally) == ChallengeStatus::Gold, golds > 0);

    // The careful run, booked by the game at the end of the play.
    GS_PlayOnly* play = testsupport::playChallenge(game, kTier, kRally);
    ASSERT_NE(play, nullptr);
    const Drive r = drive(game, play, 0, 60.0f);
    ASSERT_TRUE(game.runUntil([&] { return play->endStage == 3; }, static_cast<int>(30.0f / kDt)));
    report << "careful: " << (r.cleared ? "time " + std::to_string(r.result) : "not arrived") << "\n";
    std::cout << "careful: " << r.result << "\n";
    EXPECT_TRUE(r.cleared) << report.str();
    EXPECT_EQ(campaign->getChallengeStatus(kTier, kRally), ChallengeStatus::Gold) << report.str();
    ::testing::Test::RecordProperty("rally", report.str());
}

}  // namespace night_rally_times

// The first tier of challenges as a newcomer plays it: each frame the player looks at the screen,
// picks the nearest Ovni that shows in it, puts the pointer on it, holds fire and drives toward
// it; with none in view it drives toward the middle of the square. Nothing is placed, damaged or
// booked by the test: keys and the mouse are all it uses. A try is retried by clicking Retry on
// the end panel and must lead to a new try of the same challenge; a challenge done with, the
// player clicks Continue and plays the next one from its mission info.
//
// Such a player wins a medal (bronze or better) in each challenge of the tier most times: in at
// least two tries of three at 60 frames a second, and at least one of three at 15. Every Ovni shot
// fired during the tries leaves from a place in the view.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/SightPlayer.h"
#include "world/weapons/Projectile.h"
#include "world/weapons/ProjectileManager.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tier_one_newcomer {

using testsupport::GameHarness;
using testsupport::SightPlayer;

namespace {

constexpr int kPlayerTeam = 1;

// The newcomer closes to 10 units of a target, and to 25 of the middle.
constexpr float kTargetNear = 10.0f, kHomeNear = 25.0f;

struct Try {
    bool cleared = false;
    bool medal = false;  // bronze or better, as the campaign booked it
    float result = 0.0f;  // the result the play booked at its end: a score, or a time in seconds
    float seconds = 0.0f;
    uint32_t kills = 0;
    int enemyShots = 0;
    std::vector<Ogre::Vector3> shotsOutOfView;  // where they left from
};

struct ChallengeTries {
    std::string level;
    std::vector<Try> tries;
    int medals() const
    {
        return static_cast<int>(std::count_if(tries.begin(), tries.end(), [](const Try& t) { return t.medal; }));
    }
};

// One try, from the Playing phase to the end panel shown and faded in; false in `ended` when the
// panel did not come.
Try playOnce(GameHarness& game, GS_PlayOnly* play, float frameTime, const std::string& name, bool& ended)
{
    Try t;
    SightPlayer player(game, play, frameTime, kTargetNear, kHomeNear);
    std::set<std::pair<const Projectile*, uint32_t>> known;
    bool shotKept = false;
    testsupport::keepShot(game.screenshot(), name + "_start");
    while (play->playData->playPhase == PLAYPHASE_PLAYING && t.seconds < 240.0f) {
        player.decide();
        if (!game.frame())
            break;
        t.seconds += frameTime;
        // Every enemy round is seen in the frame it was fired: its first tick starts at the muzzle.
        Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
        std::set<std::pair<const Projectile*, uint32_t>> now;
        for (uint32_t i = 0; i < play->projectiles->slotCount(); ++i) {
            const Projectile* p = play->projectiles->projectileInSlot(i);
            if (!p || p->getRecord()->team == kPlayerTeam)
                continue;
            const std::pair<const Projectile*, uint32_t> id(p, p->getRecord()->serial);
            now.insert(id);
            if (known.count(id))
                continue;
            ++t.enemyShots;
            Ogre::Vector2 where;
            if (!player.pointInView(camera, p->getLastPosition(), where))
                t.shotsOutOfView.push_back(p->getLastPosition());
        }
        known = std::move(now);
        if (!shotKept && play->playData->totalKills() >= 3) {
            testsupport::keepShot(game.screenshot(), name + "_fight");
            shotKept = true;
        }
    }
    player.letGo();
    t.cleared = play->playData->playPhase == PLAYPHASE_CLEARED;
    t.kills = play->playData->totalKills();
    ended = game.runUntil([&] { return play->endStage == 3; }, static_cast<int>(30.0f / frameTime)) &&
            game.runUntil([&] { return play->endMenu->fadeTime == 0.0f; }, static_cast<int>(3.0f / frameTime));
    // Booked in the end's first frame: the result and whether the campaign gave a medal for it.
    t.result = play->playData->resultValue;
    t.medal = play->medalWon != 0;
    return t;
}

std::string describe(const std::vector<ChallengeTries>& challenges)
{
    std::ostringstream out;
    for (const ChallengeTries& c : challenges) {
        out << c.level << ":";
        for (const Try& t : c.tries)
            out << " " << (t.medal ? "medal " : t.cleared ? "cleared " : "failed ") << t.result << " (" << t.kills
                << " kills, " << t.seconds << " s);";
        out << " ";
    }
    return out.str();
}

// Plays the tier's challenges in order from the first: each until `wins` tries won a medal or
// three tries were played, whichever comes first (a fourth try could not change the outcome);
// then on to the next with Continue, once the medals were won.
std::vector<ChallengeTries> playTierOne(float frameTime, int wins, const std::string& name)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    // A frame drawn each second of play: this player reads the world through the play camera, not
    // the pixels, and a drawn frame costs many undrawn ones.
    testsupport::HarnessOptions options = testsupport::sightPlayWindow(frameTime);
    options.drawEvery = static_cast<int>(std::lround(1.0f / frameTime));
    GameHarness game(options);
    GS_PlayOnly* play = testsupport::startFirstChallenge(game);
    EXPECT_NE(play, nullptr);
    std::vector<ChallengeTries> done;
    CampaignData* campaign = game.session()->campaign;
    EXPECT_NE(campaign, nullptr);
    if (!play || !campaign)
        return done;
    const uint32_t count = campaign->getChallengeCount(0);
    EXPECT_EQ(count, 3u);
    for (uint32_t c = 0; c < count; ++c) {
        const ChallengeDef* challenge = campaign->getChallenge(0, c);
        EXPECT_EQ(game.session()->selectedTier, 0u);
        EXPECT_EQ(game.session()->selectedChallenge, c);
        EXPECT_EQ(game.session()->getLevelName(), challenge->name);
        done.push_back({challenge->name, {}});
        int won = 0;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            bool ended = false;
            const Try t = playOnce(game, play, frameTime, name + "_1-" + std::to_string(c + 1) + "_" +
                                                           std::to_string(attempt), ended);
            done.back().tries.push_back(t);
            EXPECT_TRUE(ended) << challenge->name << " try " << attempt << " showed no end panel";
            if (!ended)
                return done;
            won += t.medal ? 1 : 0;
            EXPECT_TRUE(t.shotsOutOfView.empty())
                << challenge->name << ": " << t.shotsOutOfView.size() << " of " << t.enemyShots
                << " Ovni shots left from out of view, the first at " << t.shotsOutOfView.front();
            if (won >= wins || won + (3 - attempt) < wins || attempt == 3)
                break;
            // Retry as a player does: the pointer onto Retry and a click. Return alone would choose
            // whatever button the pointer was left over (after aiming at a saucer in the middle of
            // the view, often Quit or Continue).
            play = testsupport::nextPlayFromEndPanel(game, play->endMenu->retryButton(), frameTime);
            EXPECT_NE(play, nullptr) << challenge->name << " try " << attempt << " was not followed by another";
            if (!play)
                return done;
        }
        if (won < wins || c + 1 == count)
            break;
        play = testsupport::nextPlayFromEndPanel(game, play->endMenu->continueButton(), frameTime);
        EXPECT_NE(play, nullptr) << "Continue after " << challenge->name << " led to no play";
        if (!play)
            break;
    }
    return done;
}

void expectMedals(const std::vector<ChallengeTries>& challenges, int wins)
{
    const std::string tries = describe(challenges);
    ::testing::Test::RecordProperty("tries", tries);
    std::cout << "tries: " << tries << "\n";
    for (const ChallengeTries& c : challenges)
        EXPECT_GE(c.medals(), wins) << c.level << ": " << tries;
    EXPECT_EQ(challenges.size(), 3u) << "not every challenge was played: " << tries;
}

}  // namespace

TEST(TierOneNewcomer, WinsAMedalInEachChallengeInTwoOfThreeTriesAtSixtyFramesASecond)
{
    expectMedals(playTierOne(1.0f / 60.0f, 2, "newcomer60"), 2);
}

TEST(TierOneNewcomer, WinsAMedalInEachChallengeInOneOfThreeTriesAtFifteenFramesASecond)
{
    expectMedals(playTierOne(1.0f / 15.0f, 1, "newcomer15"), 1);
}

}  // namespace tier_one_newcomer

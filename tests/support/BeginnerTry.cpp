/*
 * Runs one challenge attempt with a scripted beginner and reports what it earned. GameSeed pins
 * the seed environment variable for the plays that start while it lives, then restores or removes
 * it. playBeginnerTry copies the challenge record and the points earned, steps the BeginnerPlayer
 * frame by frame until the play leaves its Playing phase, and waits for the end panel. It then
 * compares the record and the points with the copies to find the medal and the kudos.
 */
#include "support/BeginnerTry.h"

#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/RandomGenerator.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "support/CampaignWalker.h"
#include "support/GameHarness.h"
#include "support/SightPlayer.h"

#include <cstdlib>

namespace testsupport {

namespace {

// The tier-one newcomer's approach distance to a target: 10 units.
constexpr float kTargetNear = 10.0f;
// Longer than any challenge's clock.
constexpr float kLongestPlay = 600.0f;

}  // namespace

GameSeed::GameSeed(uint32_t seed)
{
    // Whether the variable was set, and its value, are kept so the destructor can put it back or
    // unset it.
    if (const char* value = std::getenv(kSeedVariable)) {
        had_ = true;
        before_ = value;
    }
    set(seed);
}

GameSeed::~GameSeed()
{
    if (had_)
        ::setenv(kSeedVariable, before_.c_str(), 1);
    else
        ::unsetenv(kSeedVariable);
}

void GameSeed::set(uint32_t seed) { ::setenv(kSeedVariable, std::to_string(seed).c_str(), 1); }

bool briefedWay(const std::string& level, Ogre::Vector2& way)
{
    // Only this level has a briefed direction; (1, -1) is right and up because window y grows
    // downward.
    if (level != "Ch3_NightRally")
        return false;
    way = Ogre::Vector2(1.0f, -1.0f);
    return true;
}

BeginnerTry playBeginnerTry(GameHarness& game, GS_PlayOnly* play, float frameTime, uint32_t handSeed,
                            const std::function<void(float seconds)>& eachFrame)
{
    BeginnerTry t;
    CampaignData* campaign = game.session()->campaign;
    const uint32_t tier = game.session()->selectedTier, index = game.session()->selectedChallenge;
    // A copy, not a pointer: medalWon compares this record before the try with the live one after
    // it.
    const ChallengeDef before = *campaign->getChallenge(tier, index);
    const uint32_t kudos = campaign->pointsEarned;
    BeginnerHands hands;
    hands.seed = handSeed;
    BeginnerPlayer player(game, play, frameTime, kTargetNear, hands);
    Ogre::Vector2 way;
    if (briefedWay(game.session()->getLevelName(), way))
        player.raceToward(way);
    // The loop stops when the phase leaves Playing, after kLongestPlay seconds of game time, or
    // when frame() returns false.
    while (play->playData->playPhase == PLAYPHASE_PLAYING && t.seconds < kLongestPlay) {
        if (eachFrame)
            eachFrame(t.seconds);
        player.decide();
        if (!game.frame())
            break;
        t.seconds += frameTime;
    }
    player.letGo();
    t.cleared = play->playData->playPhase == PLAYPHASE_CLEARED;
    // Both waits must succeed, and the second runs only after the first does: at 1/60 s frames, up
    // to 1800 frames for endStage 3, then up to 180 frames for the panel's fade to reach 0.
    t.ended = game.runUntil([&] { return play->endStage == 3; }, static_cast<int>(30.0f / frameTime)) &&
              game.runUntil([&] { return play->endMenu->fadeTime == 0.0f; }, static_cast<int>(3.0f / frameTime));
    t.result = play->playData->resultValue;
    t.resultIsTime = play->playData->valueIsTime;
    t.medal = medalWon(before, *campaign->getChallenge(tier, index));
    // The try's kudos are the rise in pointsEarned across it.
    t.kudos = campaign->pointsEarned - kudos;
    return t;
}

}  // namespace testsupport

// Arcade's enemies press: a player who does nothing at all loses the last life within six minutes
// of play (the wisps around the square find it, and a tank that stands still loses armour), and
// one who fights as a beginner does (the nearest Ovni on screen under the pointer, fire held,
// driving toward it) lasts some three to eight minutes. Nothing is placed, damaged or booked by
// the test: keys and the mouse are all the beginner uses.
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/SightPlayer.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace arcade_press {

using testsupport::GameHarness;

namespace {

// The beginner closes to 12 units of a target, and to 20 of the middle.
constexpr float kTargetNear = 12.0f, kHomeNear = 20.0f;

struct ArcadePlay {
    bool over = false;     // the play ended with its last life
    float seconds = 0.0f;  // of play, from the Playing phase to its end
    float score = 0.0f;
    uint32_t kills = 0;
    uint32_t livesLeft = 0;

    std::string describe() const
    {
        std::ostringstream out;
        out << (over ? "over after " : "still running after ") << seconds << " s, score " << score << ", "
            << kills << " kills, " << livesLeft << " lives left";
        return out.str();
    }
};

// One Arcade play from its Playing phase, for at most `limit` seconds of play; `beginner` plays
// it, or nobody does. One frame in `drawEvery` is drawn: nobody here reads pixels (this player
// reads the world through the play camera), and a drawn frame costs many undrawn ones.
ArcadePlay playArcade(float frameTime, bool beginner, float limit, int drawEvery)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::HarnessOptions options = testsupport::sightPlayWindow(frameTime);
    options.drawEvery = drawEvery;
    GameHarness game(options);
    ArcadePlay result;
    GS_PlayOnly* play = testsupport::startFreePlay(game);
    EXPECT_NE(play, nullptr);
    if (!play)
        return result;
    EXPECT_EQ(game.session()->getLevelName(), "ArcadeMode");
    testsupport::SightPlayer player(game, play, frameTime, kTargetNear, kHomeNear);
    GamePlayData* d = play->playData;
    while (d->playPhase == PLAYPHASE_PLAYING && result.seconds < limit) {
        if (beginner)
            player.decide();
        if (!game.frame())
            break;
        result.seconds += frameTime;
    }
    player.letGo();
    result.over = d->playPhase == PLAYPHASE_CLEARED && d->NumLives == 0;
    result.score = d->getMechaValue(0);
    result.kills = d->totalKills();
    result.livesLeft = d->NumLives;
    return result;
}

}  // namespace

TEST(ArcadePress, AnIdlePlayerLosesTheLastLifeWithinSixMinutes)
{
    // A frame drawn every five seconds of play: nobody looks.
    const ArcadePlay idle = playArcade(1.0f / 10.0f, false, 420.0f, 50);
    ::testing::Test::RecordProperty("idle", idle.describe());
    std::cout << "idle Arcade play: " << idle.describe() << "\n";
    EXPECT_TRUE(idle.over) << idle.describe();
    EXPECT_LE(idle.seconds, 360.0f) << idle.describe();
    EXPECT_EQ(idle.kills, 0u);
}

// A beginner lasts some minutes: some three to eight, and the play ends. At 15 frames a second as
// at 60 the input holds (a press shorter than a frame still counts).
static void expectABeginnersPlay(float frameTime)
{
    // A frame drawn each second of play.
    const ArcadePlay play = playArcade(frameTime, true, 720.0f, static_cast<int>(std::lround(1.0f / frameTime)));
    const std::string what = "at " + std::to_string(static_cast<int>(std::lround(1.0f / frameTime))) + " fps";
    ::testing::Test::RecordProperty("beginner " + what, play.describe());
    std::cout << "beginner's Arcade play " << what << ": " << play.describe() << "\n";
    EXPECT_TRUE(play.over) << what << ": " << play.describe();
    EXPECT_GE(play.seconds, 150.0f) << what << ": " << play.describe();
    EXPECT_LE(play.seconds, 540.0f) << what << ": " << play.describe();
    EXPECT_GE(play.kills, 10u) << what << ": " << play.describe();
}

TEST(ArcadePress, ABeginnersPlayLastsSomeMinutesAtSixtyFramesASecond) { expectABeginnersPlay(1.0f / 60.0f); }

TEST(ArcadePress, ABeginnersPlayLastsSomeMinutesAtFifteenFramesASecond) { expectABeginnersPlay(1.0f / 15.0f); }

}  // namespace arcade_press

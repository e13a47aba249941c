#pragma once
// A challenge tried as the beginner of the whole-campaign test plays it, by sight: shared by that
// test and the beginner's bench, so that the bench's medals are the test's.
#include <OgreVector.h>

#include <cstdint>
#include <functional>
#include <string>

class GS_PlayOnly;

namespace testsupport {

class GameHarness;

// Sets the game's seed (VANTOREL_SEED) for the plays that start while it lives, so a run plays
// the same game each time; the variable's earlier value comes back after.
class GameSeed {
public:
    explicit GameSeed(uint32_t seed);
    ~GameSeed();
    GameSeed(const GameSeed&) = delete;
    GameSeed& operator=(const GameSeed&) = delete;
    // Another seed for the plays that start from now on.
    void set(uint32_t seed);

private:
    bool had_ = false;
    std::string before_;
};

struct BeginnerTry {
    bool ended = false;  // the end panel came, faded in
    bool cleared = false;
    std::string medal;  // "gold", "silver", "bronze" or ""
    float result = 0.0f;  // the booked result: a score, or a time in seconds
    bool resultIsTime = false;
    float seconds = 0.0f;  // game time played
    uint32_t kudos = 0;    // kudos the try added
};

// The way a race's briefing sends the player, as the player reads it on the window (x right,
// y down): Night Rally's ring "in the east", the lights leading up and to the right. False for
// any other level.
bool briefedWay(const std::string& level, Ogre::Vector2& way);

// One try from the Playing phase to the end panel shown and faded in, by the BeginnerPlayer with
// its hands seeded by `handSeed`, racing the way a race's briefing points. It aims at every
// enemy in view: at the campaign's small window a saucer is a few pixels wide, too few to tell
// its colour by.
// `eachFrame`, when given, runs before every frame with the seconds played.
BeginnerTry playBeginnerTry(GameHarness& game, GS_PlayOnly* play, float frameTime, uint32_t handSeed,
                            const std::function<void(float seconds)>& eachFrame = {});

}  // namespace testsupport

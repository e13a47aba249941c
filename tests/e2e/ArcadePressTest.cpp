// Arcade's enemies press: a player who does nothing at all loses the last life within six minutes
// of play (the wisps around the square find it, and a tank that stands still loses armour), and
// one who fights as a beginner does (the nearest Ovni on screen under the pointer, fire held,
// driving toward it) lasts some three to eight minutes. Nothing is placed, damaged or booked by
// the test: keys and the mouse are all the beginner uses.
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "play/GS_PlayOnly.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

HarnessOptions smallWindow(float frameTime)
{
    HarnessOptions options;
    options.frameTime = frameTime;
    // A small window keeps minutes of play cheap; the view keeps the 4:3 shape of 800 x 600.
    options.width = 320;
    options.height = 240;
    options.adjustSettings = [](GameSettings& settings) { settings.WorldQuality = 3; };
    // Minutes of play: the player reads the world through the camera, so most frames go undrawn.
    options.drawEvery = 4;
    return options;
}

// Input from what the screen shows: the nearest Ovni in view under the pointer with fire held and
// the tank turned toward it; with none in view, the tank heads for the middle of the square.
class Beginner {
public:
    Beginner(GameHarness& game, GS_PlayOnly* play, float frameTime) : game_(game), play_(play), dt_(frameTime) {}

    void decide()
    {
        GroundVehicle* tank = play_->playerVehicle();
        if (!tank || !(tank->getHP() > 0.0f)) {
            letGo();
            return;
        }
        const Ogre::Vector3 at = tank->getMainNode()->_getDerivedPosition();
        Ogre::Camera* camera = game_.window()->getViewport(0)->getCamera();
        const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
        const Ovni* target = nullptr;
        Ogre::Vector2 pointer;
        float nearest = 1e9f;
        for (const GameObjectManager::Slot& slot : play_->objects->slots())
            if (const auto* o = slot.free ? nullptr : dynamic_cast<const Ovni*>(slot.object)) {
                const Ogre::Vector3 body = o->getCollisionEntity()->getWorldBoundingBox(true).getCenter();
                const Ogre::Vector2 where = testsupport::toScreen(camera, body, w, h);
                if (!(o->getHP() > 0.0f) || !camera->isVisible(body) || where.x < 0 || where.y < 0 || where.x >= w ||
                    where.y >= h)
                    continue;
                const float d = body.distance(at);
                if (d < nearest) {
                    nearest = d;
                    target = o;
                    pointer = where;
                }
            }
        if (target) {
            game_.moveMouseTo(static_cast<int>(pointer.x), static_cast<int>(pointer.y));
            trigger(true);
            steer(*tank, target->getMainNode()->_getDerivedPosition(), 12.0f);
        } else {
            trigger(false);
            steer(*tank, Ogre::Vector3::ZERO, 20.0f);
        }
    }

    void letGo()
    {
        drive(false, false, false, false);
        trigger(false);
    }

private:
    // A tank that stands still for a second under a held forward key backs off turning.
    void steer(const GroundVehicle& tank, const Ogre::Vector3& goal, float near)
    {
        const Ogre::Vector3 at = tank.getMainNode()->_getDerivedPosition();
        Ogre::Vector3 heading = tank.getMainNode()->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
        Ogre::Vector3 toGoal = goal - at;
        heading.y = toGoal.y = 0.0f;
        const float angle = Ogre::Math::ATan2(heading.crossProduct(toGoal).y, heading.dotProduct(toGoal)).valueDegrees();
        if (backing_ > 0.0f) {
            backing_ -= dt_;
            drive(false, true, true, false);
            return;
        }
        const bool onward = toGoal.length() > near && std::fabs(angle) < 60.0f;
        drive(onward, false, angle > 6.0f, angle < -6.0f);
        stuck_ = onward && std::fabs(tank.getSpeed()) < 1.0f ? stuck_ + dt_ : 0.0f;
        if (stuck_ > 1.0f) {
            backing_ = 0.8f;
            stuck_ = 0.0f;
        }
    }

    void key(OIS::KeyCode code, bool down)
    {
        if (down && !game_.keyboard().isKeyDown(code))
            game_.press(code);
        else if (!down && game_.keyboard().isKeyDown(code))
            game_.release(code);
    }

    void drive(bool forward, bool back, bool left, bool right)
    {
        key(OIS::KC_W, forward);
        key(OIS::KC_S, back);
        key(OIS::KC_A, left);
        key(OIS::KC_D, right);
    }

    void trigger(bool down)
    {
        if (down && !firing_)
            game_.mouseDown();
        else if (!down && firing_)
            game_.mouseUp();
        firing_ = down;
    }

    GameHarness& game_;
    GS_PlayOnly* play_;
    float dt_;
    bool firing_ = false;
    float stuck_ = 0.0f, backing_ = 0.0f;
};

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
// it, or nobody does.
ArcadePlay playArcade(float frameTime, bool beginner, float limit)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    GameHarness game(smallWindow(frameTime));
    ArcadePlay result;
    GS_PlayOnly* play = testsupport::startFreePlay(game);
    EXPECT_NE(play, nullptr);
    if (!play)
        return result;
    EXPECT_EQ(game.session()->getLevelName(), "ArcadeMode");
    Beginner player(game, play, frameTime);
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
    const ArcadePlay idle = playArcade(1.0f / 10.0f, false, 420.0f);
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
    const ArcadePlay play = playArcade(frameTime, true, 720.0f);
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

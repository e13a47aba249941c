// The tank in the first challenge, driven by keys alone: it starts facing the square, and wherever
// it is driven against (the arena border head-on, square or at a glancing angle) it can
// turn and drive away again, at 60 and at 15 frames a second.
#include "core/GamePlayData.h"
#include "core/GameSettings.h"
#include "play/GS_PlayOnly.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GroundVehicle.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace drive_away_whole_game {

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

class Driver {
public:
    Driver(GameHarness& game, GS_PlayOnly* play, float dt) : game_(game), play_(play), dt_(dt) {}

    GroundVehicle& tank() const { return *play_->playerVehicle(); }
    Ogre::Vector3 at() const { return tank().getMainNode()->_getDerivedPosition(); }

    // Signed degrees from the heading to the goal (positive: to the left).
    float angleTo(const Ogre::Vector3& goal) const
    {
        Ogre::Vector3 heading = tank().getMainNode()->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
        Ogre::Vector3 to = goal - at();
        heading.y = to.y = 0.0f;
        return Ogre::Math::ATan2(heading.crossProduct(to).y, heading.dotProduct(to)).valueDegrees();
    }

    // Drives at the goal for up to `seconds` or until `done` holds; true when it held.
    // With `forward` 0 it turns on the spot, with 2 it holds forward all along (as a newcomer
    // steers off a wall), with 1 only while the goal is roughly ahead.
    bool driveAt(const Ogre::Vector3& goal, float seconds, const std::function<bool()>& done, int forward = 1)
    {
        for (float t = 0.0f; t < seconds; t += dt_) {
            if (done())
                return release(true);
            const float angle = angleTo(goal);
            key(OIS::KC_W, forward == 2 || (forward == 1 && std::fabs(angle) < 60.0f));
            key(OIS::KC_A, angle > 4.0f);
            key(OIS::KC_D, angle < -4.0f);
            if (!game_.frame())
                break;
        }
        return release(done());
    }

    // Holds forward at the goal, steering toward it, until the tank has made less than a unit of way
    // in a second.
    bool pressInto(const Ogre::Vector3& goal, float seconds)
    {
        Ogre::Vector3 mark = at();
        float since = 0.0f;
        for (float t = 0.0f; t < seconds; t += dt_) {
            const float angle = angleTo(goal);
            key(OIS::KC_W, true);
            key(OIS::KC_A, angle > 4.0f);
            key(OIS::KC_D, angle < -4.0f);
            if (!game_.frame())
                break;
            since += dt_;
            if (since >= 1.0f) {
                if (at().distance(mark) < 1.0f)
                    return release(true);
                mark = at();
                since = 0.0f;
            }
        }
        return release(false);
    }

    // Brakes to a stand.
    void stop()
    {
        for (int i = 0; i < 200 && std::fabs(tank().getSpeed()) > 0.3f; ++i) {
            key(OIS::KC_S, tank().getSpeed() > 0.3f);
            game_.frame();
        }
        key(OIS::KC_S, false);
    }

    // Turns on the spot until the goal lies straight ahead.
    bool face(const Ogre::Vector3& goal, float seconds)
    {
        // Within the 4 degrees where the steering keys let go: a tank that stopped turning
        // between that and a finer mark would wait there for ever.
        return driveAt(goal, seconds, [&] { return std::fabs(angleTo(goal)) < 4.5f; }, 0);
    }

private:
    bool release(bool result)
    {
        for (OIS::KeyCode k : {OIS::KC_W, OIS::KC_A, OIS::KC_D})
            key(k, false);
        return result;
    }

    void key(OIS::KeyCode code, bool down)
    {
        if (down && !game_.keyboard().isKeyDown(code))
            game_.press(code);
        else if (!down && game_.keyboard().isKeyDown(code))
            game_.release(code);
    }

    GameHarness& game_;
    GS_PlayOnly* play_;
    float dt_;
};

class DriveAway : public ::testing::TestWithParam<float> {};

}  // namespace

TEST_P(DriveAway, FromWhateverTheTankIsDrivenAgainst)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const float dt = GetParam();
    HarnessOptions options;
    options.frameTime = dt;
    options.width = 480;
    options.height = 360;
    options.adjustSettings = [](GameSettings& settings) { settings.WorldQuality = 3; };
    GameHarness game(options);
    GS_PlayOnly* play = testsupport::startFirstChallenge(game);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->playerVehicle(), nullptr);
    Driver driver(game, play, dt);

    // At the start the tank faces the square in the arena's middle, where the saucers are about.
    const Ogre::Vector3 start = driver.at();
    EXPECT_LT(std::fabs(driver.angleTo(Ogre::Vector3(0, start.y, 0))), 10.0f) << "spawned at " << start;

    struct Obstacle {
        const char* what;
        Ogre::Vector3 into;  // driven at until the tank stands against it
        Ogre::Vector3 away;  // then driven at
        Ogre::Vector3 first; // driven to first, to stand square to it (the origin: straight on)
    };
    // The border's wall stands 20 and 22 beyond the play area (x -80 to 80, z -55 to 55), its corners
    // rounded; the houses stand beyond it. At a glancing angle the tank slides along the wall until it
    // stands.
    const Obstacle obstacles[] = {
        {"the border square on, before the north-east house", {65, 0, -200}, {65, 0, -20}, {65, 0, -30}},
        {"the border head-on", {0, 0, 400}, {0, 0, 0}, Ogre::Vector3::ZERO},
        {"the border at a glancing angle", {400, 0, 240}, {40, 0, 40}, {60, 0, 10}},
    };
    for (const Obstacle& o : obstacles) {
        SCOPED_TRACE(o.what);
        if (o.first != Ogre::Vector3::ZERO) {  // to its start first, then square to it
            ASSERT_TRUE(driver.driveAt(o.first, 20.0f, [&] {
                return Ogre::Vector2(driver.at().x - o.first.x, driver.at().z - o.first.z).length() < 4.0f;
            })) << "never got to its start; at " << driver.at();
            driver.stop();
            ASSERT_TRUE(driver.face(o.into, 10.0f));
        }
        ASSERT_TRUE(driver.pressInto(o.into, 30.0f)) << "never stopped against it; at " << driver.at();
        const Ogre::Vector3 stopped = driver.at();
        // Out by the wall, well beyond the play area.
        EXPECT_GT(Ogre::Vector2(std::max(0.0f, std::fabs(stopped.x) - 80.0f),
                                std::max(0.0f, std::fabs(stopped.z) - 55.0f))
                      .length(),
                  10.0f)
            << stopped;
        testsupport::keepShot(game.screenshot(), std::string("drive_away_against_") + std::to_string(&o - obstacles) +
                                                     "_" + std::to_string(std::lround(1.0f / dt)));
        // Steer toward the way out with forward held: 15 units clear within eight seconds.
        const bool away = driver.driveAt(o.away, 8.0f, [&] { return driver.at().distance(stopped) > 15.0f; }, 2);
        EXPECT_TRUE(away) << "stuck at " << driver.at() << " after stopping at " << stopped;
    }
    EXPECT_EQ(play->playData->playPhase, PLAYPHASE_PLAYING);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, DriveAway, ::testing::Values(1.0f / 60.0f, 1.0f / 15.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return std::to_string(static_cast<int>(std::lround(1.0f / info.param))) + "fps";
                         });

}  // namespace drive_away_whole_game

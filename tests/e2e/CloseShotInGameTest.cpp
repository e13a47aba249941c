// A saucer close by is hit by an aimed shot, in the running first challenge: a wisp is put beside
// the tank, ahead, to either side, behind and across, from a few units out to the edge of what the
// view shows; the pointer goes onto the wisp where the screen shows it, stays there while the
// turret comes round, and one click of the fire button fires one round. That round must strike
// the wisp. At 60 and at 15 frames a second.
//
// The play draws the saucers' hops and the round's spread from its own generator (seeded from the
// clock): it is seeded here once the play runs, so every run fires the same rounds.
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/RandomGenerator.h"
#include "play/GS_PlayOnly.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"
#include "world/weapons/Projectile.h"
#include "world/weapons/ProjectileManager.h"
#include "world/weapons/Weapon.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace close_shot_in_game {

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

bool alive(GS_PlayOnly* play, const GameObject* object, uint32_t id)
{
    const auto& slots = play->objects->slots();
    return id < slots.size() && !slots[id].free && slots[id].object == object;
}

// The player's round in flight, null when none is.
const Projectile* playerRound(GS_PlayOnly* play, uint32_t owner)
{
    for (uint32_t i = 0; i < play->projectiles->slotCount(); ++i) {
        const Projectile* p = play->projectiles->projectileInSlot(i);
        if (p && p->getRecord()->ownerId == owner && p->getRecord()->state == ProjectileState_Flying)
            return p;
    }
    return nullptr;
}

class CloseShot : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(CloseShot, AWispUnderThePointerIsHitByTheAimedRound)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const float dt = 1.0f / static_cast<float>(GetParam());
    HarnessOptions options;
    options.frameTime = dt;
    options.width = 400;
    options.height = 300;
    options.adjustSettings = [](GameSettings& settings) { settings.WorldQuality = 3; };
    GameHarness game(options);
    GS_PlayOnly* play = testsupport::startFirstChallenge(game);
    ASSERT_NE(play, nullptr);
    GroundVehicle* tank = play->playerVehicle();
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(play->random, nullptr);
    play->random->seed(20261212);
    Ovni* wisp = testsupport::awaitWisp(game, play);
    ASSERT_NE(wisp, nullptr);
    const uint32_t wispId = wisp->getObjectId();
    GroundWeapon* gun = tank->getMainWeapon();
    ASSERT_NE(gun, nullptr);
    Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
    const int w = static_cast<int>(game.window()->getWidth()), h = static_cast<int>(game.window()->getHeight());

    // The tank on the open crossing in the middle of the square: the start, at the square's south
    // edge, lies outside the area the Ovni keep to, and a wisp put behind it would jump back in.
    {
        Ogre::Vector3 middle = tank->getMainNode()->getPosition();
        middle.x = middle.z = 0.0f;
        tank->getMainNode()->setPosition(middle);
        game.runFrames(2);
    }
    // Bearings from the tank's heading (degrees, positive to the left) and distances in units,
    // clear of the lamps on the square's diagonals and of the crates. The view shows about 39
    // units behind the tank and more ahead and to the sides.
    const float bearings[] = {0.0f, 30.0f, -90.0f, 90.0f, 180.0f, -150.0f};
    const float distances[] = {5.0f, 8.0f, 13.0f, 20.0f, 28.0f};
    std::ostringstream misses;
    int shots = 0;
    for (float distance : distances)
        for (float bearing : bearings) {
            std::ostringstream what;
            what << distance << " units at " << bearing << " degrees";
            SCOPED_TRACE(what.str());
            ASSERT_TRUE(alive(play, wisp, wispId));
            ASSERT_EQ(play->playData->playPhase, PLAYPHASE_PLAYING);
            // Fresh for every shot: whole, and the tank too, so that neither's damage ends the play.
            wisp->heal(0.0f, false);
            tank->heal(0.0f, false);
            const Ogre::Vector3 at = tank->getMainNode()->_getDerivedPosition();
            const Ogre::Quaternion heading = tank->getMainNode()->_getDerivedOrientation();
            Ogre::Vector3 dir = Ogre::Quaternion(Ogre::Degree(bearing), Ogre::Vector3::UNIT_Y) * heading *
                                Ogre::Vector3::NEGATIVE_UNIT_Z;
            dir.y = 0.0f;
            dir.normalise();
            Ogre::Vector3 place = at + dir * distance;
            place.y = wisp->getMainNode()->getPosition().y;
            wisp->getMainNode()->setPosition(place);
            wisp->placeOnFloor();
            testsupport::sendOthersAway(play, wisp, at);

            // The pointer follows the wisp's body on screen while the turret comes round and the gun
            // is ready again.
            const auto pointAtWisp = [&] {
                testsupport::sendOthersAway(play, wisp, at);  // the challenge brings in new ones as it goes
                const Ogre::Vector3 body = wisp->getCollisionEntity()->getWorldBoundingBox(true).getCenter();
                const Ogre::Vector2 p = testsupport::toScreen(camera, body, w, h);
                const bool shown = camera->isVisible(body) && p.x >= 0 && p.y >= 0 && p.x < w && p.y < h;
                game.moveMouseTo(static_cast<int>(p.x), static_cast<int>(p.y));
                return shown;
            };
            ASSERT_TRUE(pointAtWisp()) << "the view does not show the wisp";
            // Aimed: the gun points at the wisp (its muzzle's line within a degree and a half of the
            // wisp's body, seen from above) and is ready. The wisp hops about; the turret follows.
            const auto aimed = [&] {
                Ogre::SceneNode* muzzle = gun->getMuzzleNode();
                Ogre::Vector3 line = muzzle->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
                Ogre::Vector3 to = wisp->getCollisionEntity()->getWorldBoundingBox(true).getCenter() -
                                   muzzle->_getDerivedPosition();
                line.y = to.y = 0.0f;
                return line.angleBetween(to).valueDegrees() < 1.5f;
            };
            for (int i = 0; i < static_cast<int>(6.0f / dt) && !(aimed() && gun->isReady()); ++i) {
                game.frame();
                ASSERT_TRUE(pointAtWisp()) << "the view lost the wisp";
            }
            ASSERT_TRUE(aimed()) << "the turret never came round to the wisp";
            ASSERT_TRUE(gun->isReady());

            // One click, one round: the button is let go in the frame after the gun fired (a round
            // this close may strike within the frame it leaves in).
            const float before = wisp->getHP();
            game.mouseDown();
            bool fired = false;
            for (int i = 0; i < static_cast<int>(0.5f / dt) && !fired; ++i) {
                game.frame();
                pointAtWisp();
                fired = !gun->isReady();
            }
            game.mouseUp();
            ASSERT_TRUE(fired) << "the click fired no round";
            // Where the gun pointed as it fired, for a miss's message.
            std::ostringstream fire;
            fire << "fired from " << gun->getMuzzleNode()->_getDerivedPosition() << " along "
                 << gun->getMuzzleNode()->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z << " at the wisp's body "
                 << wisp->getCollisionEntity()->getWorldBoundingBox(true).getCenter();
            ++shots;
            Ogre::Vector3 last = gun->getMuzzleNode()->_getDerivedPosition();
            // Until it strikes, and the strike is booked within a few frames.
            for (int i = 0; i < static_cast<int>(1.0f / dt) && wisp->getHP() == before; ++i) {
                if (const Projectile* round = playerRound(play, tank->getObjectId()))
                    last = round->getNode()->_getDerivedPosition();
                else if (i > static_cast<int>(0.3f / dt))
                    break;
                pointAtWisp();
                game.frame();
            }
            if (!(wisp->getHP() < before))
                misses << what.str() << ": missed, " << fire.str() << ", the round last seen at " << last << "; ";
        }
    EXPECT_EQ(misses.str(), "") << "of " << shots << " shots";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CloseShot, ::testing::Values(60, 15),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "fps"; });

}  // namespace close_shot_in_game

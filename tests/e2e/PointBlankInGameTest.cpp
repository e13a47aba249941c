// A saucer close by dies as soon as one farther off, in the running game, by the mouse alone: in
// the first challenge a wisp is held one, two and ten tank lengths from the tank, screen-up of it,
// at whatever height it hovers; the pointer goes onto the wisp where the screen shows it and stays
// there while the turret comes round, then the fire button is held: the left one for the main gun,
// the right one for each shop weapon (given to the tank before its cases). The wisp must die, one
// or two lengths off within half again the time it took ten lengths off. At 60 and at 15 frames a
// second.
#include "core/GamePlayData.h"
#include "core/GameSettings.h"
#include "core/RandomGenerator.h"
#include "definitions/GroundVehiParams.h"
#include "definitions/goParams.h"
#include "play/GS_PlayOnly.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"
#include "world/weapons/PickUpWeapon.h"
#include "world/weapons/Weapon.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace point_blank_in_game {

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

bool alive(GS_PlayOnly* play, const Ovni* wisp, uint32_t id)
{
    const auto& slots = play->objects->slots();
    return id < slots.size() && !slots[id].free && slots[id].object == wisp && wisp->getHP() > 0.0f;
}

// A living wisp of the play, null when none is.
Ovni* livingWisp(GS_PlayOnly* play)
{
    for (const GameObjectManager::Slot& slot : play->objects->slots())
        if (auto* ovni = slot.free ? nullptr : dynamic_cast<Ovni*>(slot.object))
            if (ovni->getParams() && ovni->getParams()->getName() == "wisp" && ovni->getHP() > 0.0f)
                return ovni;
    return nullptr;
}

class PointBlankInGame : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(PointBlankInGame, AWispOneOrTwoTankLengthsOffDiesAsSoonAsOneTenOff)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const float dt = 1.0f / static_cast<float>(GetParam());
    HarnessOptions options;
    options.frameTime = dt;
    options.width = 400;
    options.height = 300;
    // The test reads the world through the camera; one frame in three is drawn, for a look by eye.
    options.drawEvery = 3;
    options.adjustSettings = [](GameSettings& settings) { settings.WorldQuality = 3; };
    GameHarness game(options);
    GS_PlayOnly* play = testsupport::startFirstChallenge(game);
    ASSERT_NE(play, nullptr);
    GroundVehicle* tank = play->playerVehicle();
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(play->random, nullptr);
    play->random->seed(20261213);
    Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
    const int w = static_cast<int>(game.window()->getWidth()), h = static_cast<int>(game.window()->getHeight());
    // A tank length: from the hull's front probes to its back ones.
    const GroundVehiParams* hull = tank->getVehicleParams();
    const float length = std::abs(hull->CollPointFLeft.z - hull->CollPointBRight.z);

    // The tank on the open crossing in the middle of the square, where the Ovni keep to.
    {
        Ogre::Vector3 middle = tank->getMainNode()->getPosition();
        middle.x = middle.z = 0.0f;
        tank->getMainNode()->setPosition(middle);
        game.runFrames(2);
    }
    const char* const weapons[] = {"",           "WeapTwinCannon", "WeapRocketPod",
                                   "WeapArcCoil", "WeapMortar",     "WeapPlasmaLance"};
    std::ostringstream faults, times;
    bool shotDrawn = false;
    for (const char* weapon : weapons) {
        const bool main = *weapon == '\0';
        float far = -1.0f;
        for (float lengths : {10.0f, 1.0f, 2.0f}) {
            std::ostringstream what;
            what << (main ? "main gun" : weapon) << " at " << lengths << " lengths";
            SCOPED_TRACE(what.str());
            ASSERT_EQ(play->playData->playPhase, PLAYPHASE_PLAYING);
            Ovni* wisp = livingWisp(play);
            if (!wisp)
                game.runUntil([&] { return (wisp = livingWisp(play)) != nullptr; }, static_cast<int>(30.0f / dt));
            ASSERT_NE(wisp, nullptr) << "no wisp came";
            const uint32_t wispId = wisp->getObjectId();
            wisp->heal(0.0f, false);
            tank->heal(0.0f, false);
            if (!main)
                tank->giveWeapon(weapon);
            GroundWeapon* gun = main ? tank->getMainWeapon() : tank->getPickUpWeapon();
            ASSERT_NE(gun, nullptr);
            // No spread: near and far rounds fly where the gun points, only the distance differs.
            gun->setSpread(0.0f);
            const Ogre::Vector3 at = tank->getMainNode()->_getDerivedPosition();
            // Held screen-up of the tank at its distance, at whatever height it hovers and bobs.
            const auto hold = [&] {
                Ogre::Vector3 place = at + Ogre::Vector3::NEGATIVE_UNIT_Z * (lengths * length);
                place.y = wisp->getMainNode()->getPosition().y;
                wisp->getMainNode()->setPosition(place);
                testsupport::sendOthersAway(play, wisp, at);  // the challenge brings in new ones as it goes
                tank->heal(0.0f, false);         // the wisp fires back
            };
            hold();
            wisp->placeOnFloor();
            const auto pointAtWisp = [&] {
                const Ogre::Vector3 body = wisp->getCollisionEntity()->getWorldBoundingBox(true).getCenter();
                const Ogre::Vector2 p = testsupport::toScreen(camera, body, w, h);
                const bool shown = camera->isVisible(body) && p.x >= 0 && p.y >= 0 && p.x < w && p.y < h;
                game.moveMouseTo(static_cast<int>(p.x), static_cast<int>(p.y));
                return shown;
            };
            const auto aimed = [&] {
                Ogre::SceneNode* muzzle = gun->getMuzzleNode();
                Ogre::Vector3 line = muzzle->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
                Ogre::Vector3 to = wisp->getMainNode()->_getDerivedPosition() - tank->getMainNode()->_getDerivedPosition();
                line.y = to.y = 0.0f;
                return line.angleBetween(to).valueDegrees() < 1.5f;
            };
            ASSERT_TRUE(pointAtWisp()) << "the view does not show the wisp";
            for (int i = 0; i < static_cast<int>(6.0f / dt) && !(aimed() && gun->isReady()); ++i) {
                hold();
                ASSERT_TRUE(pointAtWisp()) << "the view lost the wisp";
                game.frame();
            }
            ASSERT_TRUE(aimed()) << "the turret never came round to the wisp";

            const OIS::MouseButtonID button = main ? OIS::MB_Left : OIS::MB_Right;
            game.mouseDown(button);
            float seconds = -1.0f;
            for (int i = 1; i <= static_cast<int>(15.0f / dt); ++i) {
                hold();
                pointAtWisp();
                game.frame();
                if (!alive(play, wisp, wispId)) {
                    seconds = static_cast<float>(i) * dt;
                    break;
                }
                if (!shotDrawn && lengths == 1.0f && main && i == options.drawEvery) {
                    testsupport::keepShot(game.screenshot(), "pointblank_" + std::to_string(GetParam()) + "fps");
                    shotDrawn = true;
                }
            }
            game.mouseUp(button);
            game.frame();
            times << what.str() << ": " << seconds << " s; ";
            if (seconds < 0.0f)
                faults << what.str() << ": lived 15 s of fire; ";
            else if (lengths == 10.0f)
                far = seconds;
            else if (far > 0.0f && seconds > 1.5f * far)
                faults << what.str() << ": died in " << seconds << " s, at 10 lengths in " << far << " s; ";
        }
    }
    std::printf("kill times at %d fps: %s\n", GetParam(), times.str().c_str());
    EXPECT_EQ(faults.str(), "");
}

INSTANTIATE_TEST_SUITE_P(FrameRates, PointBlankInGame, ::testing::Values(60, 15),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "fps"; });

}  // namespace point_blank_in_game

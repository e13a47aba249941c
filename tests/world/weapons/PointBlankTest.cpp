// A wisp hovering close by the player's tank dies about as soon as one farther off, for the main
// gun and each shop weapon, at 60 and at 15 frames a second. Town headless, as a play has it: the
// game's play settings, the player's abrams and a wisp made by the object manager, both driven by
// the world's ticks (the wisp by its AI too: it bobs, hops and fires back, the tank taking no
// harm). The wisp is held at its distance and bearing from the tank at whatever height it hovers;
// the pointer stays on it: each tick the tank's aim point is what a ray from the play camera
// through the wisp's body finds, as the play finds it under the mouse; the trigger is held.
//
// Every round leaves without spread, so near and far rounds fly where the gun points and only
// the distance differs.
#include "definitions/GroundVehiParams.h"
#include "headless/HeadlessWorld.h"
#include "support/TestSupport.h"
#include "world/PlayWorld.h"
#include "world/collision/CollisionRays.h"
#include "world/objects/GameObjectData.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"
#include "world/weapons/PickUpWeapon.h"
#include "world/weapons/Weapon.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace point_blank {

namespace {

using Ogre::Vector3;

constexpr float kLimit = 15.0f;  // seconds of fire a case gets

class TownPointBlank {
public:
    TownPointBlank() : headless(options()), world(*headless.world) {}
    ~TownPointBlank() { headless.world.reset(); }

    HeadlessWorld::Options options()
    {
        HeadlessWorld::Options o;
        o.gameTree = testsupport::gameTreeDir();
        o.mediaDir = tree.path("Particles");
        o.seed = 5;
        return o;
    }

    // Seconds of fire until the wisp, `lengths` tank lengths from the middle of the tank (on the
    // ground plane) at `bearing` degrees from the tank's heading, is dead; the weapon ("" the main
    // gun, otherwise the shop weapon given to the tank) fires with its trigger held. A negative
    // time: it lived through the limit.
    float killTime(const std::string& weapon, float lengths, float bearing, float dt)
    {
        GameObjectManager& objects = world.objects();
        auto* tank = dynamic_cast<GroundVehicle*>(objects.spawnPlayer());
        EXPECT_NE(tank, nullptr);
        if (!tank)
            return -1.0f;
        tank->getData()->noDamage = true;
        if (!weapon.empty()) {
            tank->giveWeapon(weapon);
            EXPECT_NE(tank->getPickUpWeapon(), nullptr) << weapon;
        }
        GroundWeapon* gun = weapon.empty() ? tank->getMainWeapon() : tank->getPickUpWeapon();
        EXPECT_NE(gun, nullptr);
        if (!gun)
            return -1.0f;
        gun->setSpread(0.0f);
        auto* wisp = dynamic_cast<Ovni*>(objects.spawnByName("wisp", Vector3(0, 6, -30), 2, GameObjectKind::Ovni));
        EXPECT_NE(wisp, nullptr);
        if (!wisp)
            return -1.0f;
        const uint32_t wispId = wisp->getObjectId();
        // A tank length: from the hull's front probes to its back ones.
        const GroundVehiParams* hull = tank->getVehicleParams();
        const float length = std::abs(hull->CollPointFLeft.z - hull->CollPointBRight.z);
        const Vector3 away = tank->getMainNode()->getOrientation() *
                             (Ogre::Quaternion(Ogre::Degree(bearing), Vector3::UNIT_Y) * Vector3::NEGATIVE_UNIT_Z);
        const auto hold = [&] {
            Vector3 at = tank->getMainNode()->getPosition() + away * (lengths * length);
            at.y = wisp->getMainNode()->getPosition().y;
            wisp->getMainNode()->setPosition(at);
        };
        hold();
        wisp->placeOnFloor();
        for (float t = 0.0f; t < kLimit; t += dt) {
            hold();
            headless.scene->getRootSceneNode()->_update(true, false);
            // The play camera hangs 2 right, 68 up and 42 back from the tank (zoom 0.5).
            const Vector3 body = wisp->getCollisionEntity()->getWorldBoundingBox(true).getCenter();
            const Vector3 camera = tank->getMainNode()->getPosition() * Vector3(1, 0, 1) + Vector3(2, 68, 42);
            Vector3 point;
            if (raycastAllDamageBodies(&world.damage(), camera, (body - camera).normalisedCopy(), point,
                                       tank->getObjectId()))
                tank->aimPoint = point;
            tank->mouseAim = 1;
            if (weapon.empty())
                tank->setTrigger(true);
            else
                tank->secondaryFire = 1;
            world.tick(dt, true);
            const auto& slots = objects.slots();
            if (wispId >= slots.size() || slots[wispId].free || slots[wispId].object != wisp || !(wisp->getHP() > 0.0f))
                return t + dt;
        }
        return -1.0f;
    }

    const bool nullOutput = testsupport::useNullSoundOutput();
    testsupport::TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};
    HeadlessWorld headless;
    PlayWorld& world;
};

}  // namespace

TEST(PointBlankFire, AWispOneOrTwoTankLengthsAwayDiesWithinHalfAgainTheTimeOfOneTenAway)
{
    const char* const weapons[] = {"",           "WeapTwinCannon", "WeapRocketPod",
                                   "WeapArcCoil", "WeapMortar",     "WeapPlasmaLance"};
    // Ahead, and behind to one side (the turret comes round first).
    const float bearings[] = {0.0f, -135.0f};
    std::ostringstream faults;
    for (int fps : {60, 15})
        for (const char* weapon : weapons)
            for (float bearing : bearings) {
                const float dt = 1.0f / static_cast<float>(fps);
                const float far = TownPointBlank().killTime(weapon, 10.0f, bearing, dt);
                std::ostringstream what;
                what << (*weapon ? weapon : "main gun") << " at " << bearing << " degrees, " << fps << " fps";
                if (far < 0.0f) {
                    faults << what.str() << ": 10 lengths lived " << kLimit << " s; ";
                    continue;
                }
                for (float lengths : {1.0f, 2.0f}) {
                    const float near = TownPointBlank().killTime(weapon, lengths, bearing, dt);
                    if (near < 0.0f || near > 1.5f * far)
                        faults << what.str() << ": " << lengths << " lengths "
                               << (near < 0.0f ? "lived" : "died in") << " " << (near < 0.0f ? kLimit : near)
                               << " s, 10 lengths in " << far << " s; ";
                }
            }
    EXPECT_EQ(faults.str(), "");
}

}  // namespace point_blank

// The pick-up weapon: its cache round trips, the special shots (actor requests, slow-time
// bubble) and the mesh's fire and idle animations.
#include "WeaponTestWorld.h"

#include "world/weapons/PickUpWeapon.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>

#include <gtest/gtest.h>

namespace pick_up_weapon {

using weapontest::WeaponWorld;

namespace {

// The weapon class is ::PickUpWeapon inside these tests.
class PickUpWeapon : public ::testing::Test, public WeaponWorld {};

// Each record is written to the cache, loaded as a pick-up weapon, then written back through the
// weapon; the second file must match the first byte for byte. The mesh name handed to writeCache
// does not reach the file when the weapon has no mesh entity, as the read at the end confirms.
TEST_F(WeaponCache, ProjectileBreederAndSlowerWeaponsRoundTripByteForByte)
{
    WeaponCacheRecord slowerOff = special(false);
    // Flipping only the flag makes a fourth case, so the flag round-trips on its own and not just
    // together with the breeder choice.
    slowerOff.TimeSlower = false;  // both floats are kept all the same
    const std::pair<const char*, WeaponCacheRecord> cases[] = {
        {"p_projectile", pickUpRecord()},
        {"p_breeder", special(true)},
        {"p_slower", special(false)},
        {"p_slower_off", slowerOff},
    };
    for (const auto& [name, record] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(weapon_cache::write(name, WeaponCacheKind::PickUp, record));
        const std::vector<uint8_t> written = cacheBytes(name);
        EXPECT_EQ(written[8], 4u);
        auto weapon = pickUp(name);
        ASSERT_NE(weapon->getMuzzleNode(), nullptr);
        EXPECT_EQ(weapon->getWeaponIcon(), "hudWeapTest.png");
        EXPECT_EQ(weapon->getWeaponArrow(), "hudArrowTest.png");
        // Only the plain projectile record builds a projectile. The breeder and slower records are
        // special and fire no projectile.
        EXPECT_EQ(weapon->getProjectile() != nullptr, !record.IsSpecial);
        ASSERT_TRUE(weapon->writeCache(name, "ignored_without_mesh.mesh"));
        EXPECT_EQ(cacheBytes(name), written);
    }
    // Without a mesh entity the mesh name is still there, empty.
    WeaponCacheRecord r;
    ASSERT_TRUE(weapon_cache::readBytes(cacheBytes("p_projectile"), WeaponCacheKind::PickUp, r));
    EXPECT_FALSE(r.hasWeaponMesh);
    EXPECT_EQ(r.WeaponMesh, "");
}

TEST_F(WeaponCache, IdleSpeedIsStoredWholeAndAnimationBlocksAreOptional)
{
    writeSource("p_coil", R"([Special]
IsSpecial = false
[Data]
projectile = "proj_bullet"
warhead = "wh_bullet"
WeaponMesh = "weap_arc_coil.mesh"
ammo = 9
RateOfFire = 0.5
[Anim]
FireAnim = "Fire"
FireAnim_Loop = false
IdleAnim = "Idle"
IdleAnimSpd = 1.5
)");
    {
        // The weapon is then filled from the p_coil source through readIni, so what it holds comes
        // from that text.
        auto weapon = pickUp("p_none");
        ASSERT_TRUE(weapon->readIni("p_coil", &projectileDefs, &warheadDefs, carrier, Ogre::Vector3::ZERO,
                                    Ogre::Vector3::ZERO));
        ASSERT_NE(weapon->getIdleAnim(), nullptr);
        EXPECT_EQ(weapon->getIdleAnimSpeed(), 1.5f);
        // The write sits inside the block so this weapon is gone before the cache is read back and
        // a fresh weapon is loaded from it.
        ASSERT_TRUE(weapon->writeCache("p_coil", "weap_arc_coil.mesh"));
    }
    WeaponCacheRecord r;
    ASSERT_TRUE(weapon_cache::read("p_coil", WeaponCacheKind::PickUp, r));
    EXPECT_EQ(r.IdleAnimSpd, 1u);
    EXPECT_EQ(r.WeaponMesh, "weap_arc_coil.mesh");
    auto weapon = pickUp("p_coil");
    ASSERT_NE(weapon->getIdleAnim(), nullptr);
    EXPECT_EQ(weapon->getIdleAnimSpeed(), 1.0f);

    // A file ending before the animation blocks is whole; a cut inside them is not.
    WeaponCacheRecord plain = pickUpRecord();
    // A record without animations is encoded; its last two bytes belong to the animation part.
    // Dropping them ends the file just before the animation blocks.
    std::vector<uint8_t> bytes = weapon_cache::encode("p", WeaponCacheKind::PickUp, plain);
    bytes.resize(bytes.size() - 2);
    WeaponCacheRecord out;
    EXPECT_TRUE(weapon_cache::readBytes(bytes, WeaponCacheKind::PickUp, out));
    EXPECT_FALSE(out.hasAnimations);
    // One extra byte starts an animation block that is cut short, and the whole read is rejected.
    bytes.push_back(1);
    EXPECT_FALSE(weapon_cache::readBytes(bytes, WeaponCacheKind::PickUp, out));
}

TEST_F(PickUpWeapon, TimeSlowerOpensOneBubbleAtATimeAndEndsItsOwn)
{
    ASSERT_TRUE(weapon_cache::write("p_slow", WeaponCacheKind::PickUp, special(false)));
    auto weapon = pickUp("p_slow");
    SlowTimeBubble& bubble = playData.bubble;

    // The first held-trigger tick opens the bubble and spends one round. The timer already reads
    // the full 5 s after this tick.
    weapon->tick(0.5f, 0.0f, true, false, 0);
    EXPECT_EQ(bubble.active, 1);
    EXPECT_EQ(bubble.scale, 3.0f);
    EXPECT_EQ(bubble.ownerNode, weapon->getMuzzleNode());
    EXPECT_EQ(bubble.ownerKey, 5);
    EXPECT_EQ(weapon->getTimeSlowTimer(), 5.0f);
    EXPECT_EQ(weapon->getAmmo(), 19u);
    // Blocked shots still cost rounds and a cool-down; the bubble keeps its timer.
    for (int i = 0; i < 3; ++i)
        weapon->tick(0.5f, 0.0f, true, false, 0);
    EXPECT_EQ(weapon->getAmmo(), 16u);
    // Three more shots count the timer down by 3 × 0.5, from 5.0 to 3.5. None of them reopens or
    // resets the bubble.
    EXPECT_FLOAT_EQ(weapon->getTimeSlowTimer(), 3.5f);
    for (int i = 0; i < 6; ++i)
        weapon->tick(0.5f, 0.0f, false, false, 0);
    EXPECT_EQ(bubble.active, 1);
    // Ten ticks of 0.5 s after the shot bring the timer from 5.0 to 0, and the bubble closes on
    // that tick. The next shot may open a new one.
    weapon->tick(0.5f, 0.0f, false, false, 0);  // 5 s after the shot
    EXPECT_EQ(bubble.active, 0);
    EXPECT_EQ(weapon->getTimeSlowTimer(), 0.0f);
    weapon->tick(0.5f, 0.0f, true, false, 0);
    EXPECT_EQ(bubble.active, 1);
    EXPECT_EQ(weapon->getAmmo(), 15u);
    // Special shots never pass through the projectile manager, so its shot count stays 0.
    EXPECT_EQ(manager->getShots(), 0u);

    // Destroyed 2 s into its bubble: the bubble ends. Another weapon's bubble is left alone.
    for (int i = 0; i < 4; ++i)
        weapon->tick(0.5f, 0.0f, false, false, 0);
    // This weapon carries key 6. Destroying it leaves the bubble owned by key 5 running.
    auto bystander = pickUp("p_slow", 6);
    bystander.reset();
    EXPECT_EQ(bubble.active, 1);
    GroundWeapon* asGround = weapon.release();
    delete asGround;  // through the base: the bubble still ends
    EXPECT_EQ(bubble.active, 0);
}

TEST_F(PickUpWeapon, ActorBreederWritesOneRequestAtTheMuzzle)
{
    ASSERT_TRUE(weapon_cache::write("p_breed", WeaponCacheKind::PickUp, special(true)));
    carrier->setPosition(4.0f, 61.0f, -7.0f);
    carrier->yaw(Ogre::Degree(45.0f));
    auto weapon = pickUp("p_breed");
    const Ogre::Vector3 muzzle = weapon->getMuzzleNode()->_getDerivedPosition();
    const Ogre::Quaternion facing = weapon->getMuzzleNode()->_getDerivedOrientation();
    // The muzzle sits 0.5 up and 2 ahead of the carrier, turned with the carrier's facing.
    // Checking it in world space proves the yaw is applied.
    EXPECT_TRUE(muzzle.positionEquals(Ogre::Vector3(4.0f, 61.0f, -7.0f) +
                                          facing * Ogre::Vector3(0.0f, 0.5f, -2.0f), 1e-4f));

    weapon->tick(0.5f, 0.0f, true, false, 0);
    const SpawnRequest& request = playData.spawnRequest;
    EXPECT_EQ(request.pending, 1);
    EXPECT_EQ(request.withAI, 1);
    EXPECT_TRUE(request.position.positionEquals(muzzle, 1e-4f));
    EXPECT_TRUE(request.orientation.equals(facing, Ogre::Degree(0.1f)));
    EXPECT_EQ(request.offset, Ogre::Vector3(1.0f, 0.0f, -3.0f));
    EXPECT_EQ(request.actorName, "wisp");
    EXPECT_EQ(request.actorType, 3u);
    EXPECT_EQ(request.actorTeam, 1u);

    // The carrier moves and the trigger is held again. While a request is pending it is not
    // overwritten, but the shot still costs a round: two shots, two rounds spent.
    carrier->setPosition(40.0f, 61.0f, 40.0f);
    weapon->tick(0.5f, 0.0f, true, false, 0);
    EXPECT_TRUE(request.position.positionEquals(muzzle, 1e-4f));  // the first request stands
    EXPECT_EQ(weapon->getAmmo(), 18u);
    EXPECT_EQ(manager->getShots(), 0u);
}

TEST_F(PickUpWeapon, ArcCoilAnimationsFollowTheShotsAndTheTrigger)
{
    ASSERT_TRUE(weapon_cache::write("p_coil_once", WeaponCacheKind::PickUp, arcCoil(false)));
    ASSERT_TRUE(weapon_cache::write("p_coil_loop", WeaponCacheKind::PickUp, arcCoil(true)));
    ASSERT_TRUE(weapon_cache::write("p_coil_none", WeaponCacheKind::PickUp, arcCoil(false, "Nope", "Nada")));

    auto once = pickUp("p_coil_once", 5);
    ASSERT_NE(once->getWeaponEntity(), nullptr);
    // The entity name is built from pickUp's second argument, so 5 gives PickW5. The check at the
    // end of the test looks for that name.
    EXPECT_EQ(once->getWeaponEntity()->getName(), "PickW5");
    Ogre::AnimationState* fire = once->getFireAnim();
    Ogre::AnimationState* idle = once->getIdleAnim();
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(idle, nullptr);
    const float length = fire->getLength();
    ASSERT_GT(length, 0.2f);
    EXPECT_EQ(fire->getTimePosition(), length);  // parked at its end until a shot
    // A shot on this tick restarts a non-looping fire animation from 0. The idle animation
    // advances dt × speed on every tick, whether the weapon fires or not.
    once->tick(0.1f, 0.0f, true, false, 0);
    EXPECT_EQ(fire->getTimePosition(), 0.0f);
    EXPECT_FLOAT_EQ(idle->getTimePosition(), 0.2f);  // dt x speed 2, also while firing
    once->tick(0.1f, 0.0f, false, false, 0);
    EXPECT_FLOAT_EQ(fire->getTimePosition(), 0.1f);
    for (int i = 0; i < 5; ++i)
        once->tick(0.1f, 0.0f, false, false, 0);
    EXPECT_EQ(fire->getTimePosition(), length);  // rests at its end
    // Seven ticks of 0.1 at idle speed 2 give 1.4.
    EXPECT_FLOAT_EQ(idle->getTimePosition(), 1.4f);
    once->tick(0.1f, 0.0f, true, false, 0);  // the next shot restarts it
    EXPECT_EQ(fire->getTimePosition(), 0.0f);

    auto looping = pickUp("p_coil_loop", 6);
    Ogre::AnimationState* loopFire = looping->getFireAnim();
    ASSERT_NE(loopFire, nullptr);
    EXPECT_EQ(loopFire->getTimePosition(), 0.0f);
    // The looping fire animation starts at 0 and advances only on ticks with the trigger held:
    // 0.1, still 0.1 after a released tick, then 0.2.
    looping->tick(0.1f, 0.0f, true, false, 0);
    EXPECT_FLOAT_EQ(loopFire->getTimePosition(), 0.1f);
    looping->tick(0.1f, 0.0f, false, false, 0);
    EXPECT_FLOAT_EQ(loopFire->getTimePosition(), 0.1f);
    looping->tick(0.1f, 0.0f, true, false, 0);
    EXPECT_FLOAT_EQ(loopFire->getTimePosition(), 0.2f);

    // Animation names the mesh does not have leave both states null. The weapon still fires, and
    // that adds exactly one shot to the manager.
    auto unnamed = pickUp("p_coil_none", 7);
    EXPECT_NE(unnamed->getWeaponEntity(), nullptr);
    EXPECT_EQ(unnamed->getFireAnim(), nullptr);
    EXPECT_EQ(unnamed->getIdleAnim(), nullptr);
    const uint32_t shots = manager->getShots();
    unnamed->tick(0.1f, 0.0f, true, false, 0);
    EXPECT_EQ(manager->getShots(), shots + 1);

    // Deleting takes the mesh entity with it.
    once.reset();
    EXPECT_FALSE(scene->hasEntity("PickW5"));
}

}  // namespace

}  // namespace pick_up_weapon

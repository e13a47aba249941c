// The air object: its names and registrations, one spawn effect, death at damage equal to HP with
// its effect and explosion, retreat, a weapon that only ever gets the trigger, and an object
// that stays in the air where it was put.
#include "AirTestWorld.h"

#include "world/weapons/Projectile.h"
#include "world/weapons/Weapon.h"

#include <gtest/gtest.h>

namespace {

// Fixture joining gtest with airtest::World, from which air(), cached<>(), settle(),
// liveEffects(), damageTaken() and the scene, damage, targets and projectiles registries come;
// each test builds its air objects through air().
class AirObjectTest : public ::testing::Test, public airtest::World {
protected:
    // The kestrel of the game tree with nothing that plays by itself: no effects, no weapon.
    AirObjParams* quietKestrel()
    {
        // A single space stands for 'none' in these definitions, as with the Ovni animation names,
        // so blanking the three effect names stops them playing without removing any field.
        AirObjParams* d = cached<AirObjParams>("kestrel");
        EXPECT_TRUE(d->cacheLoaded());
        d->Death_Effect = d->Spawn_Effect = d->Retreat_Effect = " ";
        d->HasMainWeapon = false;
        return d;
    }
};

TEST_F(AirObjectTest, NamesRepeatTheIdAndBothBodiesAreRegistered)
{
    AirObjParams* def = cached<AirObjParams>("kestrel");
    ASSERT_TRUE(def->cacheLoaded());
    // With id 7 the data name is AirO_7, while both entities carry the id twice, AirO_77 and
    // AirO_77col; the third argument ends up as the damage entry's team.
    auto kestrel = air(def, 7, 2);
    EXPECT_EQ(kestrel->getData()->name, "AirO_7");
    EXPECT_EQ(kestrel->getData()->category, 3u);
    EXPECT_EQ(kestrel->getData()->behaviourKind, 5u);
    EXPECT_EQ(kestrel->getData()->hitPoints, 180u);
    ASSERT_TRUE(scene->hasEntity("AirO_77"));
    ASSERT_TRUE(scene->hasEntity("AirO_77col"));
    Ogre::Entity* body = scene->getEntity("AirO_77");
    Ogre::Entity* hull = scene->getEntity("AirO_77col");
    EXPECT_EQ(body->getMesh()->getName(), "kestrel.mesh");
    EXPECT_EQ(hull->getMesh()->getName(), "kestrel_col.mesh");
    EXPECT_FALSE(body->getCastShadows());
    EXPECT_FALSE(hull->getVisible());
    EXPECT_EQ(body->getParentSceneNode(), kestrel->getMainNode());
    EXPECT_EQ(kestrel->getAimNode()->getParentSceneNode(), kestrel->getMainNode());

    // Hits are registered against the hidden hull, not the visible body, and bodyKind 5 is the
    // kind the crowd test leaves out when counting ground contacts.
    const DamageEntry* entry = damage->getEntry(kestrel->getDamageSlot());
    EXPECT_EQ(entry->entity, hull);
    EXPECT_EQ(entry->bodyKind, 5u);
    EXPECT_EQ(entry->team, 2u);
    EXPECT_EQ(entry->ownerId, 7u);
    EXPECT_EQ(targets.entries()[kestrel->getTargetRegistrySlot()].node, kestrel->getMainNode());
    EXPECT_EQ(kestrel->getData()->damageSlot, kestrel->getDamageSlot());
    EXPECT_EQ(kestrel->getMoneyGain(), def->MoneyGain);

    // Gone with its bodies: both slots free, both entities destroyed.
    const uint32_t slot = kestrel->getDamageSlot();
    // Dropping the last owner destroys the kestrel; the checks below show that this alone frees
    // its damage slot and removes both entities from the scene.
    kestrel.reset();
    EXPECT_TRUE(damage->getEntry(slot)->free);
    EXPECT_FALSE(scene->hasEntity("AirO_77"));
    EXPECT_FALSE(scene->hasEntity("AirO_77col"));
}

TEST_F(AirObjectTest, SpawnEffectPlaysOnceAndTheFlagClearsWithoutOne)
{
    AirObjParams* withEffect = cached<AirObjParams>("kestrel");
    auto a = air(withEffect, 1);
    ASSERT_NE(a->getSpawnEffect(), nullptr);
    EXPECT_EQ(liveEffects(), 0u);
    // update returns true while the object lives on; the effect starts on the first update and the
    // second adds no copy.
    EXPECT_TRUE(a->update(airtest::kDt));
    EXPECT_EQ(liveEffects(), 1u);
    EXPECT_TRUE(a->update(airtest::kDt));
    EXPECT_EQ(liveEffects(), 1u);

    // With no spawn effect the pending flag still clears on the first update, and the live count
    // stays at the one effect left by a.
    auto b = air(quietKestrel(), 2);
    EXPECT_TRUE(b->isSpawnEffectPending());
    EXPECT_TRUE(b->update(airtest::kDt));
    EXPECT_FALSE(b->isSpawnEffectPending());
    EXPECT_EQ(liveEffects(), 1u);
}

TEST_F(AirObjectTest, DiesWhenDamageReachesHpWithItsEffectAndExplosion)
{
    AirObjParams* def = quietKestrel();
    def->Death_Effect = "exp_air";
    def->Explode = true;
    def->ExplodeDammage = 40;
    def->ExplodeDamRange = 10.0f;
    def->ExplodeDamFallOut = false;
    auto kestrel = air(def, 1);
    auto neighbour = air(quietKestrel(), 2);
    kestrel->setPosition({0, 30, 0});
    neighbour->setPosition({5, 30, 0});
    settle();

    // Half a point short of the kestrel's 180 HP it survives and shows no death effect yet.
    kestrel->addDamage(179.5f);
    EXPECT_TRUE(kestrel->update(airtest::kDt));
    EXPECT_EQ(liveEffects(), 0u);
    kestrel->addDamage(0.5f);  // exactly its HP
    EXPECT_FALSE(kestrel->update(airtest::kDt));
    EXPECT_EQ(liveEffects(), 1u);
    // The neighbour stands 5 units off, inside the 10-unit range, and with fall-off disabled it
    // takes the full 40.
    EXPECT_FLOAT_EQ(damageTaken(*neighbour), 40.0f);
    // A death is not counted as a retreat.
    EXPECT_FALSE(kestrel->isRetreating());
}

TEST_F(AirObjectTest, RetreatsOnceItsTimeHasPassed)
{
    AirObjParams* def = quietKestrel();
    def->Retreat_Effect = "warp_out";
    def->RetreatTime = 0.51f;
    auto kestrel = air(def, 1);
    int ticks = 0;
    // The cap of 100 ends the loop if the object never leaves, so a broken retreat fails the count
    // rather than hanging the test.
    while (kestrel->update(airtest::kDt) && ticks < 100)
        ++ticks;
    // Thirty live updates stay at or under 0.51 s and the 31st passes it, so kDt lies just above
    // 0.0164 s and no higher than 0.017 s.
    EXPECT_EQ(ticks, 30);  // out on the 31st tick, past 0.51 s
    EXPECT_TRUE(kestrel->isRetreating());
    EXPECT_EQ(liveEffects(), 1u);
}

TEST_F(AirObjectTest, WithoutAWeaponItHasNoAmmoNeverFiresAndLocksNothing)
{
    auto kestrel = air(quietKestrel(), 1);
    // With no weapon every ammo, readiness and lock query below answers zero or false instead of
    // reaching a weapon.
    EXPECT_EQ(kestrel->getMainWeapon(), nullptr);
    kestrel->setTrigger(true);
    EXPECT_TRUE(kestrel->update(airtest::kDt));
    EXPECT_EQ(kestrel->getMainWeaponAmmo(), 0);
    EXPECT_FALSE(kestrel->isMainWeaponReady());
    EXPECT_EQ(kestrel->getMainWeaponLockRange(), 0.0f);
    EXPECT_EQ(kestrel->getMainWeaponLockSpeed(), 0.0f);
    EXPECT_EQ(kestrel->getMainWeaponLockArea(), 0.0f);
    EXPECT_EQ(projectiles->liveCount(), 0u);
}

TEST_F(AirObjectTest, CarriesTheWeaponOfItsDefinitionOnItsAimNode)
{
    auto kestrel = air(cached<AirObjParams>("kestrel"), 1);
    GroundWeapon* pod = kestrel->getMainWeapon();
    ASSERT_NE(pod, nullptr);
    EXPECT_NE(pod->getProjectile(), nullptr);
    EXPECT_EQ(pod->getCannonNode()->getParentSceneNode(), kestrel->getAimNode());
    EXPECT_EQ(pod->getCannonNode()->getPosition(), Ogre::Vector3::ZERO);
    // The 200 rounds come from the kestrel definition of the game tree, unlike the 20 of the
    // homing gun below.
    EXPECT_EQ(kestrel->getMainWeaponAmmo(), 200);
    EXPECT_TRUE(kestrel->isMainWeaponReady());
}

TEST_F(AirObjectTest, TheWeaponFiresOnTheTriggerButNeverAtATarget)
{
    AirObjParams* def = quietKestrel();
    def->HasMainWeapon = true;
    // A gun with a positive lock range, so the test shows that a lock-capable weapon still fires
    // untargeted.
    def->MainWeapon = homingGun();
    auto kestrel = air(def, 1);
    GroundWeapon* pod = kestrel->getMainWeapon();
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(kestrel->getMainWeaponAmmo(), 20);
    EXPECT_TRUE(kestrel->isMainWeaponReady());
    EXPECT_EQ(kestrel->getMainWeaponLockRange(), pod->getLockRange());
    EXPECT_EQ(kestrel->getMainWeaponLockSpeed(), pod->getLockSpeed());
    EXPECT_EQ(kestrel->getMainWeaponLockArea(), pod->getLockArea());
    EXPECT_GT(kestrel->getMainWeaponLockRange(), 0.0f);

    kestrel->setPosition({0, 30, 0});
    // A bare registry entry 60 units ahead on -z at the kestrel's height, given only a node.
    const uint32_t target = targets.add(scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 30, -60)), nullptr,
                                        nullptr, nullptr, 0, 0);
    kestrel->setTarget(true, target);
    EXPECT_TRUE(kestrel->update(airtest::kDt));
    EXPECT_EQ(projectiles->liveCount(), 0u);  // no trigger, no shot
    kestrel->setTrigger(true);
    EXPECT_TRUE(kestrel->update(airtest::kDt));
    ASSERT_EQ(projectiles->liveCount(), 1u);
    const ProjectileRecord* shot = projectiles->projectileInSlot(0)->getRecord();
    // Although a target was set and the gun can lock, the round leaves without tracking or a
    // target slot.
    EXPECT_EQ(shot->tracking, 0);
    EXPECT_EQ(shot->targetSlot, 0);
    EXPECT_EQ(shot->ownerId, kestrel->getObjectId());
    EXPECT_EQ(kestrel->getMainWeaponAmmo(), 19);
    // One round spent, 20 to 19, and the gun is not ready again in the same tick.
    EXPECT_FALSE(kestrel->isMainWeaponReady());
}

TEST_F(AirObjectTest, PlacedInMidAirItStaysAndOnlyItsFloorTriangleIsRefreshed)
{
    auto kestrel = air(quietKestrel(), 1);
    const Ogre::Vector3 place(10, 30, 5);
    kestrel->setPosition(place);
    settle();
    // Snapping leaves a placed air object where it is, refreshing only the cached floor triangle
    // beneath it.
    kestrel->snapToGround();
    EXPECT_EQ(kestrel->getWorldPosition(), place);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(kestrel->getCachedTriangle(i).y, airtest::kFloorY) << i;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(kestrel->update(airtest::kDt));
    EXPECT_EQ(kestrel->getWorldPosition(), place);
}

TEST_F(AirObjectTest, AimsItsAimNodeAtAWorldPoint)
{
    auto kestrel = air(quietKestrel(), 1);
    kestrel->setPosition({0, 30, 0});
    // A yaw of -90 degrees about the vertical turns the -z nose toward +x; local and world yaw
    // agree because the kestrel itself stays unturned.
    EXPECT_TRUE(kestrel->aimMainWeaponAt({20, 30, 0}));  // to its right
    EXPECT_NEAR(kestrel->getAimYaw(), -90.0f, 0.01f);
    EXPECT_NEAR(kestrel->getAimWorldYaw(), -90.0f, 0.01f);
    // The z axis points away from what the node looks at.
    EXPECT_TRUE(kestrel->getAimFacing().positionEquals(Ogre::Vector3(-1, 0, 0), 1e-4f));
    EXPECT_TRUE(kestrel->getAimWorldFacing().positionEquals(Ogre::Vector3(-1, 0, 0), 1e-4f));
}

}  // namespace

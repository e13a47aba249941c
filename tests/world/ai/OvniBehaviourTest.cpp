// The Ovni behaviour on real Ovni: the shake that holds it, the wander, an Ovni without a turret
// or without movement, the shot and the rest after it, the rest-time curve, the record timers,
// and a plain air object that only fights.
#include "world/objects/AirTestWorld.h"

#include "core/Utilities.h"
#include "world/ai/AIManager.h"
#include "world/ai/AIbeheiv_Ovni.h"
#include "world/ai/AIdata.h"
#include "world/objects/GameObjectData.h"
#include "definitions/goParams.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

namespace ovni_behaviour {

namespace {

using airtest::kDt;

// Fixture for the Ovni behaviour. It sets the five rest-time values on the shared difficulty
// before any test runs.
class OvniBehaviourTest : public ::testing::Test, public airtest::World {
protected:
    // With these values the rest runs from a high end of 0.3 + 0.3 * draw to a low end of 2 + 4 *
    // draw, as RestTimeRunsFromLowToHighByAggressionUnclamped recomputes it.
    OvniBehaviourTest()
    {
        difficulty.aiOvRestScale = 0.5f;
        difficulty.aiOvRestFireL = 4.0f;
        difficulty.aiOvRestFireLadd = 2.0f;
        difficulty.aiOvRestFireH = 0.3f;
        difficulty.aiOvRestFireHadd = 0.3f;
    }
    // A calm wisp (its arrival shake gone) at the place.
    std::unique_ptr<Ovni> calmWisp(uint32_t id, uint32_t team, const Ogre::Vector3& at, OvniParams* def = nullptr)
    {
        // ovni() starts with shake 1, so shake is zeroed here to skip the held phase. settle()
        // then runs once the position is set.
        auto o = ovni(def ? def : quiet("wisp"), id, team);
        o->setPosition(at);
        o->shake = 0.0f;
        settle();
        return o;
    }
    // Records are made with AI kind 5.
    AIdata record() { return AIdata(&difficulty, nullptr, &random, 5); }
    // Reads the yaw of the heading node in degrees, so a test can tell whether the wander turned
    // the Ovni.
    float heading(const Ovni& o) const { return o.getHeadingNode()->getOrientation().getYaw().valueDegrees(); }

    AIbeheiv_Ovni behaviour{&difficulty, damage, &targets, &random};
};

// While shake is above zero, every update pins speedFactor, moveTimer, legStarted, state and age
// at zero. Only o->update lowers shake, so both are called each tick.
TEST_F(OvniBehaviourTest, AShakenOvniHoldsStillAndRestartsItsMove)
{
    auto o = ovni(quiet("wisp"));
    ASSERT_EQ(o->shake, 1.0f);
    AIdata rec = record();
    rec.moveTimer = 1.2f;
    rec.legStarted = 1;
    o->speedFactor = 1.0f;
    int held = 0;
    while (o->shake > 0.0f) {
        behaviour.update(kDt, o.get(), &rec);
        EXPECT_EQ(o->speedFactor, 0.0f);
        EXPECT_EQ(rec.moveTimer, 0.0f);
        EXPECT_EQ(rec.legStarted, 0);
        EXPECT_EQ(rec.state, 0u);
        EXPECT_EQ(rec.age, 0.0f);
        ASSERT_TRUE(o->update(kDt));
        // Stops the loop if shake never reaches zero within 100 ticks.
        ASSERT_LT(++held, 100);
    }
    // The first calm tick starts both clocks at one kDt and moves the record to state 2.
    behaviour.update(kDt, o.get(), &rec);
    EXPECT_FLOAT_EQ(rec.age, kDt);
    EXPECT_FLOAT_EQ(rec.moveTimer, kDt);
    EXPECT_EQ(rec.state, 2u);
}

// Uses the wisp definition's own move values, interval 1.5 and duration 1.0, at 0.25 s ticks.
TEST_F(OvniBehaviourTest, TheWanderWaitsTurnsAndFlies)
{
    auto o = calmWisp(3, 2, {0, 8, 0});
    const OvniParams* def = o->getOvniParams();
    ASSERT_EQ(def->MoveType, 1u);
    ASSERT_FLOAT_EQ(def->MoveInterval, 1.5f);
    ASSERT_FLOAT_EQ(def->MoveDuration, 1.0f);
    AIdata rec = record();
    const float dt = 0.25f;
    // Waiting 1.75 s (the first clock past 1.5), then flying 1.25 s, then waiting again.
    std::vector<float> speeds;
    std::vector<bool> turned;
    // Each tick records the speed factor and whether this update changed the heading.
    for (int i = 0; i < 14; ++i) {
        const float before = heading(*o);
        behaviour.update(dt, o.get(), &rec);
        speeds.push_back(o->speedFactor);
        turned.push_back(heading(*o) != before);
    }
    // Ticks 0 to 6 stand still, with tick 6 at clock 1.75 being the turn. Ticks 7 to 11 fly at
    // full speed, and ticks 12 and 13 stand again.
    const std::vector<float> expectSpeeds = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0};
    EXPECT_EQ(speeds, expectSpeeds);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(turned[i], i == 6) << i;
    // turnRate stays zero, so the heading change is set directly rather than rate-driven.
    EXPECT_EQ(o->turnRate, 0.0f);
}

TEST_F(OvniBehaviourTest, WithoutMovementTheOvniNeverFlies)
{
    // MoveType 0 turns off the wander. speedFactor is set to 0.5 each tick to show the behaviour
    // forces it back to 0.
    OvniParams* def = quiet("wisp");
    def->MoveType = 0;
    auto o = calmWisp(3, 2, {0, 8, 0}, def);
    AIdata rec = record();
    const float yaw = heading(*o);
    for (int i = 0; i < 40; ++i) {
        o->speedFactor = 0.5f;
        behaviour.update(0.25f, o.get(), &rec);
        EXPECT_EQ(o->speedFactor, 0.0f);
    }
    EXPECT_EQ(heading(*o), yaw);
    EXPECT_EQ(rec.moveTimer, 0.0f);
}

// An enemy sits 10 units off, yet without a turret the record never leaves state 0. No target is
// held, no trigger is pulled, and the enemy's registry slot is never marked as targeted.
TEST_F(OvniBehaviourTest, WithoutATurretItWandersButNeverFights)
{
    OvniParams* def = quiet("wisp");
    def->HasTurret = false;
    auto o = calmWisp(3, 2, {0, 8, 0}, def);
    auto enemy = calmWisp(4, 1, {10, 8, 0});
    AIdata rec = record();
    bool flew = false;
    for (int i = 0; i < 40; ++i) {
        behaviour.update(0.25f, o.get(), &rec);
        flew = flew || o->speedFactor == 1.0f;
    }
    EXPECT_TRUE(flew);
    EXPECT_EQ(rec.state, 0u);
    EXPECT_EQ(rec.hasTarget, 0);
    EXPECT_FALSE(o->hasTarget());
    EXPECT_FALSE(o->getTrigger());
    EXPECT_EQ(targets.entries()[enemy->getTargetRegistrySlot()].targeted, 0);
}

TEST_F(OvniBehaviourTest, AShotIsFollowedByTheRestThenTheCycleRestarts)
{
    // Both multipliers are zero, so the high and low ends are both 0.5 and the rest is 0.5 s
    // whatever the aggression. Ticks of 0.25 s then take it 0.5 to 0.25 to 0.
    difficulty.aiOvRestFireL = difficulty.aiOvRestFireH = 0.0f;
    difficulty.aiOvRestFireLadd = difficulty.aiOvRestFireHadd = 0.5f;  // rest 0.5 s whatever x
    OvniParams* def = quiet("wisp");
    def->MoveType = 0;
    auto o = calmWisp(3, 2, {0, 8, 0}, def);
    auto enemy = calmWisp(4, 1, {0, 8, -20});  // within the wisp gun's reach
    ASSERT_TRUE(o->isMainWeaponReady());
    AIdata rec = record();
    // The record starts already holding the enemy in state 1, as after a finished lock.
    rec.state = 1;
    rec.hasTarget = 1;
    rec.targetSlot = static_cast<int32_t>(enemy->getTargetRegistrySlot());

    // First tick: it fires, enters rest state 15 with 0.5 s, and marks the enemy as targeted.
    behaviour.update(0.25f, o.get(), &rec);
    EXPECT_TRUE(o->getTrigger());
    EXPECT_EQ(rec.state, 15u);
    EXPECT_FLOAT_EQ(rec.restTime, 0.5f);
    EXPECT_EQ(targets.entries()[enemy->getTargetRegistrySlot()].targeted, 1);

    // Second tick: the trigger is released and 0.25 s of rest remains.
    behaviour.update(0.25f, o.get(), &rec);
    EXPECT_FALSE(o->getTrigger());
    EXPECT_EQ(rec.state, 15u);
    behaviour.update(0.25f, o.get(), &rec);  // the rest reaches exactly 0: over
    EXPECT_EQ(rec.restTime, 0.0f);
    EXPECT_EQ(rec.state, 0u);
    // Back at state 0, the next tick thinks again and reaches state 2.
    behaviour.update(0.25f, o.get(), &rec);
    EXPECT_EQ(rec.state, 2u);
}

// Searching from state 0 puts the wisp in state 15 with a positive rest before any lock. The
// object itself holds no target until the lock completes.
TEST_F(OvniBehaviourTest, ItFindsPausesLocksAimsAndFires)
{
    OvniParams* def = quiet("wisp");
    def->MoveType = 0;
    auto o = calmWisp(3, 2, {0, 8, 0}, def);
    auto enemy = calmWisp(4, 1, {15, 8, -15});  // within the wisp gun's reach
    AIdata rec = record();
    behaviour.update(kDt, o.get(), &rec);  // think
    behaviour.update(kDt, o.get(), &rec);  // found: a short pause first
    EXPECT_EQ(rec.state, 15u);
    EXPECT_EQ(rec.hasTarget, 1);
    EXPECT_GT(rec.restTime, 0.0f);
    EXPECT_FALSE(o->hasTarget());
    // The lock takes the gun's lock speed times AirLockVar (the target flies); the gun turret has
    // to come round as well. Both Ovni tick, as in a play.
    bool fired = false;
    // Up to 7200 ticks. The loop stops at the first tick whose update leaves the trigger pulled.
    for (int i = 0; i < 60 * 120 && !fired; ++i) {
        behaviour.update(kDt, o.get(), &rec);
        ASSERT_TRUE(o->update(kDt));
        ASSERT_TRUE(enemy->update(kDt));
        fired = o->getTrigger();
    }
    ASSERT_TRUE(fired);
    EXPECT_TRUE(o->hasTarget());
    EXPECT_EQ(o->getTargetSlot(), enemy->getTargetRegistrySlot());
    // After the shot the record is resting again in state 15.
    EXPECT_EQ(rec.state, 15u);
}

// A vehicle stands with its node on the floor and its hull above: the gun aims at the hull.
TEST_F(OvniBehaviourTest, ItAimsAtTheMiddleOfAVehicleStandingOnTheFloor)
{
    OvniParams* def = quiet("wisp");
    def->MoveType = 0;
    auto o = calmWisp(3, 2, {0, 4, 0}, def);
    GameObjectData owner("tank", "", "", "", 1, 3, 1, 100, false);
    goParams hullDef{"hull"};
    // The node stands on the floor at (15, 0, -15), with the hull 1.5 above it. The expected aim
    // point is the hull's centre, (15, 1.5, -15).
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(15, 0, -15));
    Ogre::SceneNode* hullNode = node->createChildSceneNode(Ogre::Vector3(0, 1.5f, 0));
    // The scale shrinks the cube primitive to 3 units on a side.
    hullNode->setScale(0.03f, 0.03f, 0.03f);  // a 3-unit cube
    Ogre::Entity* hull = scene->createEntity(Ogre::SceneManager::PT_CUBE);
    hullNode->attachObject(hull);
    // The target is registered through the root node and the hull entity, with game data team 1
    // against the wisp's team 2. The returned slot must be the one the wisp ends up holding.
    const uint32_t slot = targets.add(node, hull, &owner, &hullDef, 0, 0);
    settle();
    AIdata rec = record();
    bool fired = false;
    for (int i = 0; i < 60 * 120 && !fired; ++i) {
        behaviour.update(kDt, o.get(), &rec);
        ASSERT_TRUE(o->update(kDt));
        fired = o->getTrigger();
    }
    ASSERT_TRUE(fired);
    ASSERT_EQ(o->getTargetSlot(), slot);
    const Ogre::Vector3 gun = o->getAimNode()->_getDerivedPosition();
    const Ogre::Vector3 facing = -o->getAimNode()->_getDerivedOrientation().zAxis();
    // The aim node's forward axis, its -z, must point within 0.05 degrees of the hull centre.
    EXPECT_LT(facing.angleBetween(Ogre::Vector3(15, 1.5f, -15) - gun).valueDegrees(), 0.05f);
    // The slot and the entity are released here because neither belongs to the World.
    targets.remove(slot);
    scene->destroyEntity(hull);
}

// Each case sets personalities 5, 9 and 20 and a mood, then recomputes the rest from two replayed
// draws. The result must follow the straight line from low to high with no clamp.
TEST_F(OvniBehaviourTest, RestTimeRunsFromLowToHighByAggressionUnclamped)
{
    struct Case {
        const char* name;
        float p5, p9, p20;
        uint8_t excited, calming;
        float scale;
    };
    // In the plain case, x = (30 * 1 * 0.1 + 128) * (0.5 + 0.1) = 78.6. For beyond high, x = (6.75
    // + 255) * 1.1 ≈ 287.9, which is past 255. For below low, x = (30 * 1.5 * -0.15 + 0) * 0.6 =
    // -4.05.
    const Case cases[] = {
        {"plain", 128.0f, 0.1f, 1.0f, 0, 0, 0.5f},     {"excited", 128.0f, 0.1f, 1.0f, 1, 0, 0.5f},
        {"calming", 128.0f, 0.1f, 1.0f, 0, 1, 0.5f},   {"beyond high", 255.0f, 0.15f, 1.5f, 0, 0, 1.0f},
        {"below low", 0.0f, -0.15f, 1.5f, 0, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        difficulty.aiOvRestScale = c.scale;
        AIdata rec = record();
        rec.setPersonality(5, c.p5);
        rec.setPersonality(9, c.p9);
        rec.setPersonality(20, c.p20);
        rec.excited = c.excited;
        rec.calming = c.calming;
        // The copy replays the same two draws that restTime will take from the shared generator.
        RandomGenerator reference = random;
        const float ra = static_cast<float>(reference.nextUnit());
        const float rb = static_cast<float>(reference.nextUnit());
        const float high = 0.3f + 0.3f * ra;
        const float low = 2.0f + 4.0f * rb;
        // Excited scales personality 5 by 1.25 and calming by 0.8. Excited is checked first.
        const float mood = c.excited ? 1.25f : c.calming ? 0.8f : 1.0f;
        const float x = (30.0f * c.p20 * c.p9 + c.p5 * mood) * (c.scale + 0.1f);
        const float rest = behaviour.restTime(&rec);
        EXPECT_NEAR(rest, low + (high - low) * x / 255.0f, 1e-4f);
        // High lies below low (at most 0.6 against at least 2), so an x past 255 gives a rest
        // shorter than high.
        if (x > 255.0f) {
            EXPECT_LT(rest, high);
        }
        if (x < 0.0f) {
            EXPECT_GT(rest, low);
        }
        // Equal next values show restTime took exactly two draws from the shared generator.
        EXPECT_EQ(random.nextU32(), reference.nextU32());  // exactly two draws
    }
}

// A single 0.25 s step adds to age, warnedTime and pursueTime. It counts restTime, retreatTime,
// evadeTime and pursueLeft down, stopping at zero, and personality 3 ends at exactly -1.
TEST_F(OvniBehaviourTest, RecordTimersRunDownAndTheMoodSettles)
{
    AIdata rec = record();
    rec.restTime = 0.1f;
    rec.retreatTime = 1.0f;
    rec.evadeTime = 0.05f;
    rec.warned = 1;
    rec.setPersonality(3, -0.999f);
    rec.pursuing = 1;
    rec.pursueLeft = 0.1f;
    behaviour.updateRecordTimers(0.25f, &rec);
    EXPECT_FLOAT_EQ(rec.age, 0.25f);
    EXPECT_EQ(rec.restTime, 0.0f);
    EXPECT_FLOAT_EQ(rec.retreatTime, 0.75f);
    EXPECT_EQ(rec.evadeTime, 0.0f);
    EXPECT_FLOAT_EQ(rec.personality(3), -1.0f);
    EXPECT_FLOAT_EQ(rec.warnedTime, 0.25f);
    EXPECT_FLOAT_EQ(rec.pursueTime, 0.25f);
    EXPECT_EQ(rec.pursueLeft, 0.0f);

    // An excitement that runs out turns into calming, at a level set by how often it came.
    rec.excited = 1;
    // With five excitements, the calming level is 5 + 2r - 1, so it falls between 4 and 6.
    rec.exciteCount = 5;
    rec.setPersonality(10, 0.05f);
    // A copy of the generator predicts the single draw used for the calming level.
    RandomGenerator reference = random;
    behaviour.updateRecordTimers(0.25f, &rec);
    EXPECT_EQ(rec.excited, 0);
    EXPECT_EQ(rec.calming, 1);
    EXPECT_FLOAT_EQ(rec.personality(10), 5.0f + 2.0f * static_cast<float>(reference.nextUnit()) - 1.0f);
    // With warned and pursuing off, the next step zeroes warnedTime. It also ends the calming and
    // zeroes personality 10.
    rec.warned = 0;
    rec.pursuing = 0;
    behaviour.updateRecordTimers(0.25f, &rec);
    EXPECT_EQ(rec.warnedTime, 0.0f);
    EXPECT_EQ(rec.calming, 0);
    EXPECT_EQ(rec.personality(10), 0.0f);
}

// The kestrel and the wisp are given the same behaviour object, which casts to AIbeheiv_Ovni. The
// kestrel, with no turret, still locks and fires on the enemy wisp.
TEST_F(OvniBehaviourTest, AnAirObjectAndAnOvniShareTheBehaviourAndTheAirObjectFights)
{
    AIManager manager(damage, &targets, &random, &difficulty, nullptr);
    AirObjParams* kestrelDef = cached<AirObjParams>("kestrel");
    kestrelDef->Death_Effect = kestrelDef->Spawn_Effect = kestrelDef->Retreat_Effect = " ";
    // A radar range of 500 is far past the enemy, which sits about 20 units away.
    kestrelDef->RadarRange = 500.0f;
    auto kestrel = air(kestrelDef, 7, 2);
    kestrel->setPosition({0, 10, 0});
    OvniParams* def = quiet("wisp");
    def->MoveType = 0;
    // The friendly wisp is placed far off at (50, 8, 50) with movement off, so it neither wanders
    // nor blocks the kestrel.
    auto wisp = calmWisp(3, 2, {50, 8, 50}, def);
    auto enemy = calmWisp(4, 1, {0, 8, -20});
    ASSERT_TRUE(manager.addObject(kestrel.get()));
    ASSERT_TRUE(manager.addObject(wisp.get()));
    EXPECT_EQ(manager.getEntry(0).behaviour, manager.getEntry(1).behaviour);
    EXPECT_NE(dynamic_cast<AIbeheiv_Ovni*>(manager.getEntry(0).behaviour), nullptr);

    // The kestrel cannot turn and has no turret: once locked it fires.
    bool fired = false;
    for (int i = 0; i < 60 * 120 && !fired; ++i) {
        manager.updateAll(kDt);
        ASSERT_TRUE(kestrel->update(kDt));
        fired = kestrel->getTrigger();
    }
    EXPECT_TRUE(fired);
    const AIdata* rec = manager.findData(kestrel.get());
    ASSERT_NE(rec, nullptr);
    // After its shot the kestrel's record rests in state 15, the same as an Ovni's.
    EXPECT_EQ(rec->state, 15u);
}

}  // namespace

}  // namespace ovni_behaviour

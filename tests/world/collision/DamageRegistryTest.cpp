// The damage registry: slots, direct hits and area damage, on a headless engine.
#include "world/collision/DamageRegistry.h"

#include "core/GamePlayData.h"
#include "world/collision/ActorBodies.h"
#include "core/SceneContext.h"
#include "world/objects/GameObjectData.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "RayFixtures.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <deque>
#include <random>

using testsupport::HeadlessOgre;

namespace {

class DamageRegistryTest : public ::testing::Test {
protected:
    DamageRegistryTest()
        : context(nullptr), scene(engine.root()->createSceneManager()),
          registry(std::make_unique<DamageRegistry>(&playData, scene, nullptr, nullptr, &context, nullptr))
    {
        rayfixture::makeSquare("damage_body", 1.0f);
        rayfixture::makeFloor("actor_body", 1.5f);
        context.playerObjectId = 3;
    }
    ~DamageRegistryTest() override { registry.reset(); }

    // A body of its own with an owner of that id and team, at a world position.
    uint32_t addBody(uint32_t ownerId, uint32_t team, const Ogre::Vector3& position,
                     Ogre::SceneNode* parent = nullptr, uint8_t actorColide = 1, const char* mesh = "damage_body",
                     uint32_t bodyKind = 3)
    {
        owners.emplace_back("o", "", "", "", 1, 3, team, 100, false);
        owners.back().objectId = ownerId;
        Ogre::SceneNode* node = (parent ? parent : scene->getRootSceneNode())->createChildSceneNode(position);
        Ogre::Entity* entity = scene->createEntity(mesh);
        node->attachObject(entity);
        return registry->add(entity, &owners.back(), bodyKind, actorColide, team, ownerId, 0, 0);
    }
    float damage(uint32_t slot) const { return registry->getEntry(slot)->damageTaken; }

    HeadlessOgre engine;
    GamePlayData playData;
    SceneContext context;
    Ogre::SceneManager* scene;
    std::unique_ptr<DamageRegistry> registry;
    std::deque<GameObjectData> owners;
};

TEST_F(DamageRegistryTest, GrowsFromNothingAndReusesReleasedSlots)
{
    EXPECT_EQ(registry->getNumEntries(), 0u);
    const uint32_t expectedLength[] = {1, 2, 4, 4, 7, 7, 7, 11};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(addBody(10 + i, 2, Ogre::Vector3::ZERO), i);
        EXPECT_EQ(registry->getNumEntries(), expectedLength[i]);
    }
    const DamageEntry& e = *registry->getEntry(1);
    EXPECT_EQ(e.entity->getQueryFlags(), 1u);
    EXPECT_EQ(e.ownerId, 11u);
    EXPECT_EQ(e.collidable, 1);
    EXPECT_EQ(e.flags[2], 1);
    EXPECT_EQ(e.flags[DamageRegistry::kActorColide], 1);

    registry->addDamage(1, 40.0f, 2, 9);
    registry->remove(1);
    EXPECT_EQ(registry->getOwnerData(1), nullptr);
    EXPECT_EQ(registry->getEntry(1)->free, 1);
    EXPECT_EQ(registry->getEntry(1)->lastAttackerId, -1);
    EXPECT_EQ(damage(1), 40.0f);  // kept until the slot is reused

    EXPECT_EQ(addBody(30, 2, Ogre::Vector3::ZERO), 1u);
    EXPECT_EQ(damage(1), 0.0f);
    EXPECT_EQ(registry->getNumEntries(), 11u);
}

// The bodies that collide with actors are listed in slot order: a removed one leaves the list,
// and a slot taken again is listed by its new body's own flag.
TEST_F(DamageRegistryTest, ListsTheBodiesThatCollideWithActors)
{
    const auto add = [&](uint32_t owner, uint8_t flag) {
        return addBody(owner, 2, Ogre::Vector3::ZERO, nullptr, flag);
    };
    using Slots = std::vector<uint32_t>;
    const auto listed = [&] {
        Slots slots;
        for (const DamageRegistry::ActorBodySlot& b : registry->actorBodies())
            slots.push_back(b.slot);
        return slots;
    };
    ASSERT_EQ(add(10, 1), 0u);
    ASSERT_EQ(add(11, 0), 1u);
    ASSERT_EQ(add(12, 1), 2u);
    EXPECT_EQ(listed(), (Slots{0, 2}));
    registry->remove(0);
    EXPECT_EQ(listed(), (Slots{2}));
    ASSERT_EQ(add(13, 0), 0u);
    EXPECT_EQ(listed(), (Slots{2}));
    registry->remove(1);
    ASSERT_EQ(add(14, 1), 1u);
    EXPECT_EQ(listed(), (Slots{1, 2}));
}

// While the actor bodies are tracked, the bodies near a box come from the sweep: those placed
// round it are the very ones, in the same order, that trying every body places. Each body that
// moves is reported, but for one whose owner never reports, which is tried on every search; the
// moves are small steps and long jumps, bodies come and go while tracked, one first reports while
// tracked, and one stands at no finite place.
TEST_F(DamageRegistryTest, TrackedActorBodiesNearABoxAreTheOnesEveryBodyGives)
{
    std::mt19937 draw(7);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(draw); };
    std::vector<uint32_t> slots;
    for (uint32_t i = 0; i < 60; ++i) {
        slots.push_back(addBody(100 + i, 2, {uniform(-60, 60), uniform(-1, 1), uniform(-60, 60)}, nullptr, 1,
                                "actor_body"));
        registry->getEntry(slots.back())->entity->getParentNode()->setScale(Ogre::Vector3(uniform(0.5f, 3.0f)));
    }
    const uint32_t silent = slots[5];    // its owner never reports
    const uint32_t lateFirst = slots[9];  // first reported while tracked
    const auto owner = [&](uint32_t slot) { return registry->getEntry(slot)->ownerId; };
    const auto node = [&](uint32_t slot) { return registry->getEntry(slot)->entity->getParentNode(); };
    for (uint32_t slot : slots)
        if (slot != silent && slot != lateFirst)
            registry->actorBodyMoved(slot, owner(slot));

    // The bodies an asker (owner 100) places round the box, by slot and corners.
    const auto near = [&](const Ogre::Vector3& min, const Ogre::Vector3& max) {
        std::vector<ActorBody> bodies;
        const size_t n = placeActorBodiesNear(*registry, min, max, 100, bodies);
        std::vector<std::pair<uint32_t, std::vector<Ogre::Vector2>>> out;
        for (size_t i = 0; i < n; ++i)
            out.emplace_back(bodies[i].slot, bodies[i].corners);
        return out;
    };
    const auto move = [&](uint32_t slot, const Ogre::Vector3& to) {
        node(slot)->setPosition(to);
        if (slot != silent)
            registry->actorBodyMoved(slot, owner(slot));
    };
    size_t found = 0, searches = 0;
    const uint32_t builds = registry->actorSweepBuilds();
    {
        DamageRegistry::TrackedActors tracked(*registry);
        for (int step = 0; step < 400; ++step) {
            const uint32_t slot = slots[draw() % slots.size()];
            const Ogre::Vector3 at = node(slot)->getPosition();
            switch (step % 8) {
            case 0:  // a jump across the arena
                move(slot, {uniform(-60, 60), at.y, uniform(-60, 60)});
                break;
            case 1:  // one goes, another comes in its slot
                if (slot != silent && slot != lateFirst) {
                    registry->remove(slot);
                    const uint32_t again = addBody(owner(slot), 2, at, nullptr, 1, "actor_body");
                    ASSERT_EQ(again, slot);
                    registry->actorBodyMoved(slot, owner(slot));
                }
                break;
            case 2:  // the silent one moves unreported
                node(silent)->setPosition(uniform(-60, 60), 0, uniform(-60, 60));
                break;
            case 3:
                if (step == 3)
                    registry->actorBodyMoved(lateFirst, owner(lateFirst));
                move(lateFirst, {uniform(-60, 60), 0, uniform(-60, 60)});
                break;
            case 4:  // nowhere, and back
                move(slot, {std::numeric_limits<float>::infinity(), 0, 0});
                move(slot, at);
                break;
            default:  // a small step
                move(slot, at + Ogre::Vector3(uniform(-1, 1), uniform(-0.2f, 0.2f), uniform(-1, 1)));
                break;
            }
            // A report in another owner's name changes nothing.
            registry->actorBodyMoved(silent, owner(silent) + 1000);
            const Ogre::Vector3 centre(uniform(-60, 60), uniform(-1, 1), uniform(-60, 60));
            const Ogre::Vector3 half(uniform(0.5f, 12), uniform(0.1f, 2), uniform(0.5f, 12));
            const auto swept = near(centre - half, centre + half);
            registry->setActorBodyScan(true);
            const auto scanned = near(centre - half, centre + half);
            registry->setActorBodyScan(false);
            ASSERT_EQ(swept, scanned) << "step " << step;
            found += swept.size();
            ++searches;
        }
    }
    EXPECT_EQ(registry->actorSweepBuilds(), builds + 1) << "built once, kept up by the reports";
    EXPECT_GT(found, searches / 2) << "the boxes met bodies";
    // Untracked, every listed body is a candidate.
    EXPECT_EQ(registry->actorBodiesNear(Ogre::Vector3::ZERO, Ogre::Vector3::ZERO).size(),
              registry->actorBodies().size());
}

// An outline is clear of the ground actors when it keeps the probe margin from each listed body
// on the ground that stands active; air bodies and bodies not colliding with actors do not count.
TEST_F(DamageRegistryTest, AnOutlineIsClearOfGroundActorsPastTheMargin)
{
    // A square reaching 1 each way round the origin; an actor body reaches 1.5 round its node.
    const Ogre::Vector2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    ActorBody probe;
    outlineThrough(corners, 4, probe);
    struct Case {
        const char* what;
        uint32_t bodyKind;
        float gap;  // across x, from the probe's side to the body's
        uint8_t actorColide;
        bool active;
        bool clear;
    } cases[] = {
        {"vehicle within the margin", 3, kActorProbeMargin - 0.1f, 1, true, false},
        {"vehicle past the margin", 3, kActorProbeMargin + 0.1f, 1, true, true},
        {"ground object within the margin", 4, kActorProbeMargin - 0.1f, 1, true, false},
        {"air body overlapping", DamageEntry::kAirBody, -1.0f, 1, true, true},
        {"inactive vehicle overlapping", 3, -1.0f, 1, false, true},
        {"vehicle not colliding with actors, overlapping", 3, -1.0f, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t slot =
            addBody(10, 2, {1.0f + 1.5f + c.gap, 0, 0}, nullptr, c.actorColide, "actor_body", c.bodyKind);
        registry->getEntry(slot)->active = c.active ? 1 : 0;
        EXPECT_EQ(clearOfGroundActors(*registry, probe), c.clear);
        registry->remove(slot);
    }
}

// A body whose collision mesh has no vertices gets no outline: said once in the log, it meets
// nothing and breaks nothing. (Working out its outline once emptied an empty hull further.)
TEST_F(DamageRegistryTest, AnActorBodyWithAnEmptyMeshMeetsNothing)
{
    rayfixture::makeMesh("empty_col", {}, {});
    testsupport::LogCapture log;
    const uint32_t first = addBody(10, 2, Ogre::Vector3::ZERO, nullptr, 1, "empty_col");
    const uint32_t second = addBody(11, 2, {1, 0, 0}, nullptr, 1, "empty_col");
    EXPECT_EQ(log.count("'empty_col' has no vertices"), 1u);
    ASSERT_NE(registry->actorBody(first), nullptr);
    EXPECT_TRUE(registry->actorBody(first)->outline.corners.empty());
    ActorBody body;
    EXPECT_FALSE(placeActorBody(*registry, first, body));
    registry->actorBodyMoved(second, 11);
    DamageRegistry::TrackedActors tracked(*registry);
    std::vector<ActorBody> bodies;
    EXPECT_EQ(placeActorBodiesNear(*registry, Ogre::Vector3(-100), Ogre::Vector3(100), 99, bodies), 0u);
}

TEST_F(DamageRegistryTest, DirectHits)
{
    struct Case {
        const char* what;
        uint32_t ownerId;
        bool noDamage;
        int32_t attacker;
        float expectedDamage;
        uint8_t expectedFlag;
        int32_t expectedAttacker;
    } cases[] = {
        {"player's own shot", 3, false, 3, 5.0f, 1, 3},
        {"enemy shot at the player", 3, false, 7, 10.0f, 1, 7},
        {"enemy hit", 4, false, 3, 10.0f, 0, 3},
        {"no-damage owner", 4, true, 3, 0.0f, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        playData.playerHit = 0;
        const uint32_t slot = addBody(c.ownerId, 2, Ogre::Vector3::ZERO);
        owners.back().noDamage = c.noDamage;
        registry->addDamage(slot, 10.0f, 6, c.attacker);
        EXPECT_EQ(damage(slot), c.expectedDamage);
        EXPECT_EQ(playData.playerHit, c.expectedFlag);
        EXPECT_EQ(registry->getEntry(slot)->lastAttackerId, c.expectedAttacker);
        EXPECT_EQ(registry->getEntry(slot)->lastHitType, c.noDamage ? 0u : 6u);
    }

    // Free and unknown slots take nothing and crash nothing.
    const uint32_t slot = addBody(3, 2, Ogre::Vector3::ZERO);
    registry->remove(slot);
    playData.playerHit = 0;
    registry->addDamage(slot, 10.0f, 6, 7);
    registry->addDamage(1000, 10.0f, 6, 7);
    EXPECT_EQ(damage(slot), 0.0f);
    EXPECT_EQ(playData.playerHit, 0);
    EXPECT_EQ(registry->getOwnerData(1000), nullptr);
}

TEST_F(DamageRegistryTest, AreaDamageFadesWithSquaredDistanceStrictlyInsideTheRadius)
{
    const uint32_t centre = addBody(10, 2, {0, 0, 0});
    const uint32_t half = addBody(11, 2, {0, 5, 0});   // d2 = 25 of 100
    const uint32_t edge = addBody(12, 2, {10, 0, 0});  // d2 = R2
    const int32_t attackerTeam = 1;
    registry->applyAreaDamage(Ogre::Vector3::ZERO, 10.0f, 100.0f, 4, &attackerTeam, true, false, 7);
    EXPECT_FLOAT_EQ(damage(centre), 100.0f);
    EXPECT_FLOAT_EQ(damage(half), 75.0f);
    EXPECT_EQ(damage(edge), 0.0f);
    EXPECT_EQ(registry->getEntry(centre)->lastAttackerId, 7);
    EXPECT_EQ(registry->getEntry(centre)->lastHitType, 4u);

    registry->applyAreaDamage(Ogre::Vector3::ZERO, 10.0f, 100.0f, 4, &attackerTeam, false, false, 7);
    EXPECT_FLOAT_EQ(damage(half), 175.0f);  // no fade: the full damage anywhere inside

    registry->applyAreaDamage(Ogre::Vector3::ZERO, 0.9f, 100.0f, 4, &attackerTeam, false, false, 7);
    EXPECT_FLOAT_EQ(damage(centre), 200.0f);  // R2 truncates to 0: nothing

    // A radius whose square is beyond 32 bits holds at the largest value instead of wrapping.
    registry->applyAreaDamage(Ogre::Vector3::ZERO, 1e6f, 1.0f, 4, &attackerTeam, false, false, 7);
    EXPECT_FLOAT_EQ(damage(edge), 1.0f);
}

TEST_F(DamageRegistryTest, AreaDamageSparesTheAttackersTeamUnlessFriendlyFire)
{
    const uint32_t attacker = addBody(5, 1, {1, 0, 0});
    const uint32_t friendBody = addBody(6, 1, {0, 1, 0});
    const uint32_t enemy = addBody(7, 4, {0, 0, 1});
    // Ground vehicles register with team 2 whatever their owner's team: the owner's team counts.
    owners.emplace_back("o", "", "", "", 1, 3, 4, 100, false);
    owners.back().objectId = 8;
    Ogre::Entity* entity = scene->createEntity("damage_body");
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
    const uint32_t registeredAsOwnTeam = registry->add(entity, &owners.back(), 3, 1, 1, 8, 0, 0);

    const int32_t team = 1;
    registry->applyAreaDamage(Ogre::Vector3::ZERO, 5.0f, 10.0f, 3, &team, false, false, 5);
    EXPECT_EQ(damage(attacker), 0.0f);
    EXPECT_EQ(damage(friendBody), 0.0f);
    EXPECT_EQ(damage(enemy), 10.0f);
    EXPECT_EQ(damage(registeredAsOwnTeam), 10.0f);

    registry->applyAreaDamage(Ogre::Vector3::ZERO, 5.0f, 10.0f, 3, &team, false, true, 5);
    EXPECT_EQ(damage(attacker), 10.0f);
    EXPECT_EQ(damage(friendBody), 10.0f);
    EXPECT_EQ(damage(enemy), 20.0f);
}

TEST_F(DamageRegistryTest, AreaDamageMeasuresAPartFromItsWorldPosition)
{
    Ogre::SceneNode* vehicle = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(100, 0, 0));
    const uint32_t part = addBody(10, 2, {0, 2, 0}, vehicle);  // world (100, 2, 0)
    const int32_t team = 1;
    registry->applyAreaDamage(Ogre::Vector3::ZERO, 5.0f, 10.0f, 3, &team, false, false, 5);
    EXPECT_EQ(damage(part), 0.0f);
    registry->applyAreaDamage({100, 0, 0}, 5.0f, 10.0f, 3, &team, false, false, 5);
    EXPECT_EQ(damage(part), 10.0f);
}

TEST_F(DamageRegistryTest, FindByEntitySkipsTheExcludedAndUnusedSlots)
{
    const uint32_t a = addBody(10, 2, Ogre::Vector3::ZERO);
    Ogre::Entity* entity = registry->getEntry(a)->entity;
    uint32_t slot = 99;
    EXPECT_TRUE(registry->findByEntity(entity, 1000, slot));
    EXPECT_EQ(slot, a);
    EXPECT_FALSE(registry->findByEntity(entity, a, slot));
    EXPECT_EQ(slot, 0u);
    registry->remove(a);
    EXPECT_FALSE(registry->findByEntity(entity, 1000, slot));
}

}  // namespace

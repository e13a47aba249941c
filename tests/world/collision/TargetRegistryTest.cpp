// The target registry: slots, range and team searches, radar detection and the nearest enemy.
#include "world/collision/TargetRegistry.h"

#include "definitions/goParams.h"
#include "world/objects/GameObjectData.h"
#include "support/TestSupport.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace target_registry {

using testsupport::HeadlessOgre;

namespace {

class TargetRegistryTest : public ::testing::Test {
protected:
    TargetRegistryTest() : scene(engine.root()->createSceneManager())
    {
        // A searcher that sees everything not stealthier than its resolution at any range.
        searcherDef.TgtStealthRes = 1000.0f;
        searcherDef.RadarRange = 100.0f;
        searcher = add(1, Ogre::Vector3::ZERO, &searcherDef);
    }

    uint32_t add(uint32_t team, const Ogre::Vector3& position, goParams* def = nullptr)
    {
        owners.emplace_back("t", "", "", "", 1, 3, team, 100, false);
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(position);
        return registry.add(node, nullptr, &owners.back(), def ? def : &plainDef, 0, 0);
    }

    HeadlessOgre engine;
    Ogre::SceneManager* scene;
    TargetRegistry registry;
    std::deque<GameObjectData> owners;
    goParams searcherDef{"searcher"};
    goParams plainDef{"plain"};
    uint32_t searcher = 0;
};

TEST_F(TargetRegistryTest, StartsWithFiftySlotsAndGrowsByHalfPlusOne)
{
    EXPECT_EQ(registry.getNumEntries(), 50u);
    for (uint32_t i = 1; i < 50; ++i)
        add(2, Ogre::Vector3::ZERO);
    EXPECT_EQ(registry.getNumEntries(), 50u);
    EXPECT_EQ(add(2, {5, 0, 0}), 50u);
    EXPECT_EQ(registry.getNumEntries(), 76u);
    EXPECT_EQ(registry.getPosition(50), Ogre::Vector3(5, 0, 0));

    registry.setTargeted(50);
    EXPECT_EQ(registry.entries()[50].targeted, 1);
    registry.remove(7);
    EXPECT_EQ(registry.getParams(7), nullptr);
    EXPECT_EQ(registry.getPosition(7), Ogre::Vector3::ZERO);
    registry.setTargeted(7);
    EXPECT_EQ(registry.entries()[7].targeted, 0);
    EXPECT_EQ(add(2, Ogre::Vector3::ZERO), 7u);
    EXPECT_EQ(registry.getParams(1000), nullptr);
}

TEST_F(TargetRegistryTest, TeamSearchesAndRange)
{
    const uint32_t neutral = add(0, {1, 0, 0});
    uint32_t slot = 99;
    uint32_t best = 0;
    EXPECT_FALSE(registry.findEnemyInRange(slot, &searcher, 1, Ogre::Vector3::ZERO, 50.0f, false, 0));
    EXPECT_FALSE(registry.findBest(slot, &searcher, 1, Ogre::Vector3::ZERO, best));
    EXPECT_EQ(slot, 99u);
    EXPECT_TRUE(registry.findNeutralInRange(slot, Ogre::Vector3::ZERO, 50.0f));
    EXPECT_EQ(slot, neutral);
    slot = 99;
    EXPECT_TRUE(registry.findTeamInRange(slot, 0, Ogre::Vector3::ZERO, 50.0f));
    EXPECT_EQ(slot, neutral);

    // Exactly at the range is out.
    const uint32_t enemy = add(2, {10, 0, 0});
    EXPECT_FALSE(registry.isInRange(enemy, Ogre::Vector3::ZERO, 10.0f));
    EXPECT_TRUE(registry.isInRange(enemy, Ogre::Vector3::ZERO, 10.001f));
    EXPECT_FALSE(registry.findEnemyInRange(slot, &searcher, 1, Ogre::Vector3::ZERO, 10.0f, false, 0));
    EXPECT_TRUE(registry.findEnemyInRange(slot, &searcher, 1, Ogre::Vector3::ZERO, 11.0f, false, 0));
    EXPECT_EQ(slot, enemy);
    EXPECT_TRUE(registry.findTeamInRange(slot, 2, Ogre::Vector3::ZERO, 11.0f));
    EXPECT_EQ(slot, enemy);

    // The exclusion skips the only enemy when it is on, and means nothing when it is off.
    slot = 99;
    EXPECT_FALSE(registry.findEnemyInRange(slot, &searcher, 1, Ogre::Vector3::ZERO, 50.0f, true, enemy));
    EXPECT_EQ(slot, 99u);
    EXPECT_TRUE(registry.findEnemyInRange(slot, &searcher, 1, Ogre::Vector3::ZERO, 50.0f, false, enemy));
    EXPECT_EQ(slot, enemy);

    // A searcher not in use (or none) detects nothing.
    registry.remove(searcher);
    EXPECT_FALSE(registry.findEnemyInRange(slot, &searcher, 1, Ogre::Vector3::ZERO, 50.0f, false, 0));
    EXPECT_FALSE(registry.findEnemyInRange(slot, nullptr, 1, Ogre::Vector3::ZERO, 50.0f, false, 0));
    EXPECT_FALSE(registry.findBest(slot, &searcher, 1, Ogre::Vector3::ZERO, best));
}

TEST_F(TargetRegistryTest, RadarDetectionRange)
{
    goParams radar("radar");
    radar.RadarRange = 100.0f;
    radar.TgtStealthRes = 50.0f;
    const uint32_t s = add(1, Ogre::Vector3::ZERO, &radar);
    struct Case {
        float stealth;
        float distance;
        bool detected;
    } cases[] = {
        {50.0f, 300.0f, true},  {50.0f, 300.5f, false},  // 3 x RadarRange at equal stealth
        {150.0f, 50.0f, true},  {150.0f, 50.5f, false},  // 0.5 x RadarRange 100 above
        {40.0f, 1e6f, true},                             // below the resolution: anywhere
        {100.0f, 175.0f, true}, {100.0f, 176.0f, false},
        // Far above the resolution the range would go negative and grow again once squared.
        {250.0f, 0.5f, false},  {250.0f, 150.0f, false},
    };
    std::deque<goParams> defs;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stealth " << c.stealth << " at " << c.distance);
        defs.emplace_back("candidate");
        defs.back().RadarStealth = c.stealth;
        const uint32_t candidate = add(2, {0, 0, c.distance}, &defs.back());
        EXPECT_EQ(registry.canDetect(&s, candidate), c.detected);
        registry.remove(candidate);
    }
}

TEST_F(TargetRegistryTest, FindBestTakesTheNearestDetectableEnemyAtAnyRange)
{
    uint32_t slot = 99, best = 7;
    EXPECT_FALSE(registry.findBest(slot, &searcher, 1, Ogre::Vector3::ZERO, best));
    EXPECT_EQ(best, 0u);

    add(2, {0, 0, 5000});
    const uint32_t near = add(3, {0, 0, 300});
    add(1, {0, 0, 1});  // own team
    EXPECT_TRUE(registry.findBest(slot, &searcher, 1, Ogre::Vector3::ZERO, best));
    EXPECT_EQ(slot, near);
    EXPECT_EQ(best, 90000u);

    // Squared distances 5.29 and 5.0625 both store as 5: the lower slot stays.
    const uint32_t first = add(2, {2.3f, 0, 0});
    add(2, {2.25f, 0, 0});
    EXPECT_TRUE(registry.findBest(slot, &searcher, 1, Ogre::Vector3::ZERO, best));
    EXPECT_EQ(slot, first);
    EXPECT_EQ(best, 5u);

    // One within 1 unit is taken and kept, and the search says so.
    const uint32_t close = add(2, {0.5f, 0, 0});
    add(2, {0, 3, 0});
    EXPECT_TRUE(registry.findBest(slot, &searcher, 1, Ogre::Vector3::ZERO, best));
    EXPECT_EQ(slot, close);
    EXPECT_EQ(best, 0u);

    // A distance beyond 32 bits holds at the largest value.
    TargetRegistry far;
    goParams def("def");
    def.TgtStealthRes = 1000.0f;
    owners.emplace_back("t", "", "", "", 1, 3, 1, 100, false);
    const uint32_t s = far.add(scene->getRootSceneNode()->createChildSceneNode(), nullptr, &owners.back(), &def, 0, 0);
    owners.emplace_back("t", "", "", "", 1, 3, 2, 100, false);
    far.add(scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(1e6f, 0, 0)), nullptr, &owners.back(), &def, 0, 0);
    EXPECT_TRUE(far.findBest(slot, &s, 1, Ogre::Vector3::ZERO, best));
    EXPECT_EQ(best, UINT32_MAX);
}

// While held still, the searches go through a grid of the targets' places; every answer must be
// the one trying each slot gives. A crowd of four teams with radar and stealth of several kinds,
// twins at one place, clusters whose squared distances share their whole part, far and bodiless
// slots, moved, thinned and refilled between rounds, is asked every search at centres inside,
// at and outside the crowd, with ranges from none to unbounded.
TEST_F(TargetRegistryTest, SearchesWhileHeldStillFindWhatTheScanFinds)
{
    std::mt19937 random(7);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    const auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
    std::deque<goParams> defs;
    for (int k = 0; k < 6; ++k) {
        defs.emplace_back("kind");
        defs.back().RadarRange = k == 0 ? 1000.0f : 20.0f + 30.0f * static_cast<float>(k);
        defs.back().TgtStealthRes = 20.0f * static_cast<float>(k);
        defs.back().RadarStealth = 15.0f * static_cast<float>(5 - k);
    }
    const auto somewhere = [&] { return Ogre::Vector3(uniform(-200, 200), uniform(-5, 20), uniform(-150, 150)); };
    std::vector<Ogre::SceneNode*> nodes(registry.getNumEntries(), nullptr);
    const auto place = [&](uint32_t team, const Ogre::Vector3& at, bool bodiless = false) {
        owners.emplace_back("t", "", "", "", 1, 3, team, 100, false);
        Ogre::SceneNode* node = bodiless ? nullptr : scene->getRootSceneNode()->createChildSceneNode(at);
        const uint32_t slot = registry.add(node, nullptr, &owners.back(), &defs[pick(defs.size())], 0, 0);
        nodes.resize(registry.getNumEntries(), nullptr);
        nodes[slot] = node;
        return slot;
    };
    const auto team = [&] {
        const size_t r = pick(20);
        return r < 2 ? 0u : r < 5 ? 1u : r < 16 ? 2u : 3u;
    };
    for (int i = 0; i < 400; ++i)
        place(team(), somewhere());
    // Twins, and clusters round a centre whose squared distances share their whole part, the
    // lowest slot the farthest and of the other enemy team, so either team may be searched first.
    std::vector<Ogre::Vector3> clusters;
    std::vector<bool> inCluster;
    for (int c = 0; c < 8; ++c) {
        const Ogre::Vector3 at = somewhere();
        clusters.push_back(at);
        const uint32_t farTeam = c % 2 ? 2u : 3u, nearTeam = c % 2 ? 3u : 2u;
        std::vector<uint32_t> members;
        members.push_back(place(farTeam, at + Ogre::Vector3(2.3f, 0, 0)));
        members.push_back(place(nearTeam, at + Ogre::Vector3(2.25f, 0, 0)));
        members.push_back(place(nearTeam, at + Ogre::Vector3(0, 0, -2.28f)));
        members.push_back(place(farTeam, at + Ogre::Vector3(0, 2.29f, 0)));
        const uint32_t twin = place(2, at + Ogre::Vector3(7, 0, 7));
        members.push_back(twin);
        members.push_back(place(2, nodes[twin]->getPosition()));
        for (uint32_t m : members) {
            inCluster.resize(std::max<size_t>(inCluster.size(), m + 1), false);
            inCluster[m] = true;
        }
    }
    const auto clustered = [&](uint32_t slot) { return slot < inCluster.size() && inCluster[slot]; };
    place(2, {0, 0, 0}, true);
    place(3, {1e30f, 0, 0});

    struct Answer {
        bool found;
        uint32_t slot, distance;
        bool operator==(const Answer& o) const
        {
            return found == o.found && (!found || (slot == o.slot && distance == o.distance));
        }
    };
    struct Query {
        int kind;  // enemy, team, best, near
        uint32_t searcher;
        int32_t team;
        Ogre::Vector3 centre;
        float range;
        bool exclude;
        uint32_t excluded;
    };
    const auto ask = [&](const Query& q) {
        uint32_t slot = UINT32_MAX, distance = 0;
        bool found = false;
        switch (q.kind) {
        case 0:
            found = registry.findEnemyInRange(slot, &q.searcher, q.team, q.centre, q.range, q.exclude, q.excluded);
            break;
        case 1:
            found = registry.findTeamInRange(slot, q.team, q.centre, q.range);
            break;
        case 2:
            found = registry.findBest(slot, &q.searcher, q.team, q.centre, distance);
            break;
        default:
            found = registry.findFirstNear(slot, q.centre, q.range,
                                           [&](uint32_t i) { return (i + static_cast<uint32_t>(q.team)) % 3 != 0; });
            break;
        }
        return Answer{found, slot, distance};
    };
    const float inf = std::numeric_limits<float>::infinity();
    int founds = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::vector<Query> queries;
        for (int i = 0; i < 240; ++i) {
            Query q{};
            q.kind = i % 4;
            q.searcher = static_cast<uint32_t>(pick(registry.getNumEntries() + 3));
            q.team = static_cast<int32_t>(pick(4));
            const size_t where = pick(4);
            const uint32_t other = static_cast<uint32_t>(pick(nodes.size()));
            const Ogre::Vector3 at = nodes[other] ? nodes[other]->getPosition() : Ogre::Vector3::ZERO;
            q.centre = where == 0   ? clusters[pick(clusters.size())]
                       : where == 1 ? at
                       : where == 2 ? somewhere()
                                    : Ogre::Vector3(uniform(-900, 900), 0, uniform(-900, 900));
            const float ranges[] = {0.0f, 0.5f, 2.3f, 5.0f, 30.0f, 80.0f, 400.0f, inf, -30.0f, at.distance(q.centre)};
            q.range = ranges[pick(std::size(ranges))];
            if (q.kind == 3)
                q.range = q.range * std::abs(q.range);  // a squared reach
            q.exclude = pick(2) == 0;
            q.excluded = static_cast<uint32_t>(pick(nodes.size()));
            queries.push_back(q);
        }
        std::vector<Answer> scanned;
        for (const Query& q : queries)
            scanned.push_back(ask(q));
        {
            TargetRegistry::StillTargets still(registry);
            for (size_t i = 0; i < queries.size(); ++i) {
                const Answer held = ask(queries[i]);
                EXPECT_TRUE(held == scanned[i]) << "query " << i << " kind " << queries[i].kind << ": held "
                                                 << held.found << " " << held.slot << " " << held.distance
                                                 << ", scan " << scanned[i].found << " " << scanned[i].slot << " "
                                                 << scanned[i].distance;
                founds += scanned[i].found;
            }
        }
        // The crowd moves on, some go far, some leave and others take their slots.
        for (uint32_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i] || !registry.inUse(i) || registry.getPosition(i).x > 1e29f)
                continue;
            if (clustered(i)) {
                nodes[i]->translate(1, 0, 1);  // a cluster keeps its shape
                continue;
            }
            nodes[i]->translate(uniform(-6, 6), uniform(-1, 1), uniform(-6, 6));
            if (pick(50) == 0)
                nodes[i]->setPosition(somewhere() * 3.0f);
        }
        for (Ogre::Vector3& c : clusters)
            c += Ogre::Vector3(1, 0, 1);
        for (int k = 0; k < 12; ++k) {
            const uint32_t gone = static_cast<uint32_t>(pick(nodes.size()));
            if (registry.inUse(gone) && nodes[gone] && !clustered(gone) && registry.getPosition(gone).x < 1e29f) {
                registry.remove(gone);
                place(team(), somewhere());
            }
        }
    }
    // Most searches find something, so the answers compared are not all misses.
    EXPECT_GT(founds, 25 * 240 / 3);
}

// Held, the nearest search takes the scan's answer when a lower slot of a team searched later lies
// farther at the same whole squared distance: the scan keeps the first it took.
TEST_F(TargetRegistryTest, HeldNearestKeepsTheScansTieRuleAcrossTeams)
{
    add(2, {300, 0, 0});                      // team 2 is searched first
    const uint32_t first = add(3, {2.3f, 0, 0});  // 5.29, stored as 5
    add(2, {2.25f, 0, 0});                    // 5.0625: nearer, but not nearer than 5
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "scanned");
        std::unique_ptr<TargetRegistry::StillTargets> still;
        if (held)
            still = std::make_unique<TargetRegistry::StillTargets>(registry);
        uint32_t slot = 99, best = 0;
        ASSERT_TRUE(registry.findBest(slot, &searcher, 1, Ogre::Vector3::ZERO, best));
        EXPECT_EQ(slot, first);
        EXPECT_EQ(best, 5u);
    }
}

// A slot taken or given up while the targets are held is seen by the next search.
TEST_F(TargetRegistryTest, SlotsAddedOrRemovedWhileHeldAreSeen)
{
    for (int i = 0; i < 60; ++i)
        add(2, Ogre::Vector3(static_cast<float>(i % 10) * 20.0f, 0, static_cast<float>(i / 10) * 20.0f));
    const uint32_t near = add(2, {5, 0, 0});
    TargetRegistry::StillTargets still(registry);
    uint32_t slot = 99;
    ASSERT_TRUE(registry.findEnemyInRange(slot, &searcher, 1, {5, 0, 0}, 2.0f, false, 0));
    EXPECT_EQ(slot, near);
    registry.remove(near);
    EXPECT_FALSE(registry.findEnemyInRange(slot, &searcher, 1, {5, 0, 0}, 2.0f, false, 0));
    const uint32_t again = add(3, {5, 1, 0});
    EXPECT_EQ(again, near);
    ASSERT_TRUE(registry.findEnemyInRange(slot, &searcher, 1, {5, 0, 0}, 2.0f, false, 0));
    EXPECT_EQ(slot, again);
    uint32_t best = 0;
    ASSERT_TRUE(registry.findBest(slot, &searcher, 1, {5, 0, 0}, best));
    EXPECT_EQ(slot, again);
    EXPECT_EQ(best, 1u);
}

}  // namespace

// Guns aim at the middle of a target's visible body, which for a vehicle standing on the floor
// lies above its node; a slot without a body in the scene is aimed at by its node.
TEST_F(TargetRegistryTest, TheAimPointIsTheMiddleOfTheVisibleBody)
{
    owners.emplace_back("t", "", "", "", 1, 3, 2, 100, false);
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(10, 0, 0));
    Ogre::Entity* body = scene->createEntity(Ogre::SceneManager::PT_CUBE);  // 100 units, centred
    node->createChildSceneNode(Ogre::Vector3(0, 50, 0))->attachObject(body);
    const uint32_t slot = registry.add(node, body, &owners.back(), &plainDef, 0, 0);
    EXPECT_EQ(registry.getPosition(slot), Ogre::Vector3(10, 0, 0));
    EXPECT_TRUE(registry.getAimPoint(slot).positionEquals(Ogre::Vector3(10, 50, 0), 1e-3f))
        << registry.getAimPoint(slot);

    body->detachFromParent();
    EXPECT_EQ(registry.getAimPoint(slot), Ogre::Vector3(10, 0, 0));
    const uint32_t bodiless = add(2, {3, 0, 4});
    EXPECT_EQ(registry.getAimPoint(bodiless), Ogre::Vector3(3, 0, 4));
    registry.remove(slot);
    EXPECT_EQ(registry.getAimPoint(slot), Ogre::Vector3::ZERO);
    scene->destroyEntity(body);
}

}  // namespace target_registry

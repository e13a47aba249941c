// A crowd of tanks and monoliths pressing round the player on Town: while the objects update, the
// vehicles and the heavy Ovni find the actor bodies near them through the registry's sweep, and
// the play goes exactly, to the bit, as it goes when every search tries every body. Bodies meet,
// die and are replaced as the play goes on, at 60 and 15 frames a second.
#include "core/SceneContext.h"
#include "definitions/GameObjectKind.h"
#include "definitions/OvniParams.h"
#include "headless/HeadlessWorld.h"
#include "support/TestSupport.h"
#include "world/PlayWorld.h"
#include "world/ai/AIManager.h"
#include "world/ai/AIbeheiviour.h"
#include "world/ai/AIdata.h"
#include "world/collision/ActorBodies.h"
#include "world/collision/DamageRegistry.h"
#include "world/objects/GameObject.h"
#include "world/objects/GameObjectData.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace actor_body_crowd {

using Ogre::Vector3;

constexpr uint32_t kEnemyTeam = 2;

struct Outcome {
    std::vector<std::vector<float>> ticks;  // every object's place and turn after each tick
    uint32_t sweepBuilds = 0;
    size_t contacts = 0;  // pairs of ground bodies nearer than a probe's margin, summed over ticks
    size_t deaths = 0;
};

class Crowd {
public:
    Crowd() : headless(options()), world(*headless.world), objects(world.objects()) {}
    ~Crowd() { headless.world.reset(); }

    HeadlessWorld::Options options()
    {
        HeadlessWorld::Options o;
        o.gameTree = testsupport::gameTreeDir();
        o.mediaDir = tree.path("Particles");
        o.beforeMap = [](HeadlessWorld& w) { w.playData.playPhase = 1; };
        return o;
    }

    GameObject* spawn(const char* name, GameObjectKind kind, const Vector3& at)
    {
        GameObject* object = objects.spawnByName(name, at, kEnemyTeam, kind);
        if (!object)
            return nullptr;
        if (auto* vehicle = dynamic_cast<GroundVehicle*>(object))
            vehicle->updateCachedTransform();
        if (auto* ovni = dynamic_cast<Ovni*>(object))
            ovni->placeOnFloor();
        objects.attachAI(object);
        // Every tank's AI chases the player.
        AIManager& ai = world.ai();
        for (uint32_t i = 0; i < ai.getEntryCount() && kind == GameObjectKind::GroundVehicle; ++i) {
            const AIEntry& entry = ai.getEntry(i);
            if (!entry.free && entry.object == object && entry.behaviour) {
                int slot = static_cast<int>(player->getTargetRegistrySlot());
                entry.behaviour->forceTarget(slot, object, 1.0f / 60, entry.data.get());
            }
        }
        return object;
    }

    // Tanks in a ring round the player and monoliths among them, with a few wisps.
    void populate()
    {
        player = objects.spawnPlayer();
        ASSERT_NE(player, nullptr);
        headless.context.playerObjectId = player->getObjectId();
        headless.context.playerTeam = GameObjectManager::kPlayerTeam;
        headless.context.playerNode = player->getMainNode();
        player->getData()->noDamage = true;
        player->setNoDamageTime(1.0e6f);
        for (int i = 0; i < 20; ++i) {
            const float a = Ogre::Math::TWO_PI * static_cast<float>(i) / 20.0f;
            ASSERT_NE(spawn("marauder", GameObjectKind::GroundVehicle,
                            Vector3(22.0f * std::cos(a), 2.0f, 22.0f * std::sin(a))),
                      nullptr);
            GameObject* ovni = spawn(i % 4 == 3 ? "wisp" : "monolith", GameObjectKind::Ovni,
                                     Vector3(12.0f * std::cos(a + 0.1f), 0.0f, 12.0f * std::sin(a + 0.1f)));
            ASSERT_NE(ovni, nullptr);
            // The game's monoliths stand where they arrive; these wander in short quick legs, into
            // the tanks and one another.
            OvniParams* def = static_cast<Ovni*>(ovni)->getOvniParams();
            if (def->getName() == "monolith") {
                def->MoveType = 1;
                def->MoveInterval = 0.3f;
                def->MoveDuration = 1.5f;
                def->MoveSpeed = 8.0f;
            }
        }
    }

    // Pairs of ground actor bodies (and a heavy Ovni with one) standing nearer than a probe's
    // margin: the contacts whose searches decide the play.
    size_t contacts()
    {
        DamageRegistry& damage = world.damage();
        std::vector<ActorBody> bodies;
        for (const DamageRegistry::ActorBodySlot& listed : damage.actorBodies()) {
            bodies.emplace_back();
            if (!placeActorBody(damage, listed.slot, bodies.back()))
                bodies.pop_back();
        }
        size_t n = 0;
        for (size_t i = 0; i < bodies.size(); ++i)
            for (size_t j = i + 1; j < bodies.size(); ++j) {
                const bool air = damage.getEntry(bodies[i].slot)->bodyKind == 5 &&
                                 damage.getEntry(bodies[j].slot)->bodyKind == 5;
                if (!air && outlineGap(bodies[i], bodies[j]) < kActorProbeMargin + 0.5f)
                    ++n;
            }
        return n;
    }

    std::vector<float> state() const
    {
        std::vector<float> out;
        for (const GameObjectManager::Slot& s : objects.slots()) {
            if (s.free)
                continue;
            const Vector3 p = s.object->getMainNode()->getPosition();
            const Ogre::Quaternion q = s.object->getMainNode()->getOrientation();
            out.insert(out.end(), {static_cast<float>(s.object->getObjectId()), p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return out;
    }

    const bool nullOutput = testsupport::useNullSoundOutput();
    testsupport::TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};
    HeadlessWorld headless;
    PlayWorld& world;
    GameObjectManager& objects;
    GameObject* player = nullptr;
};

// Plays the crowd for the ticks; every 15th tick one of the enemies is dealt a killing blow (it
// dies in its own update, while the bodies are tracked) and every dead one is replaced between
// ticks.
Outcome play(bool scan, float dt, int ticks)
{
    Crowd crowd;
    crowd.populate();
    Outcome out;
    if (::testing::Test::HasFatalFailure())
        return out;
    DamageRegistry& damage = crowd.world.damage();
    damage.setActorBodyScan(scan);
    const uint32_t builds = damage.actorSweepBuilds();
    uint32_t replaced = 0;
    for (int t = 0; t < ticks; ++t) {
        const auto& slots = crowd.objects.slots();
        size_t living = 0;
        for (const GameObjectManager::Slot& s : slots)
            living += s.free ? 0 : 1;
        for (size_t n = living; n < 41; ++n, ++replaced) {
            const float a = 2.4f * static_cast<float>(replaced);
            const bool tank = replaced % 2 == 0;
            crowd.spawn(tank ? "marauder" : "monolith", tank ? GameObjectKind::GroundVehicle : GameObjectKind::Ovni,
                        Vector3(20.0f * std::cos(a), tank ? 2.0f : 0.0f, 20.0f * std::sin(a)));
        }
        if (t % 15 == 14) {
            for (size_t i = (t / 15) % slots.size(); i < slots.size(); ++i) {
                if (!slots[i].free && slots[i].object != crowd.player) {
                    damage.addDamage(slots[i].object->getDamageSlot(), 1.0e6f, 1, 0);
                    ++out.deaths;
                    break;
                }
            }
        }
        crowd.world.tick(dt, true);
        crowd.headless.settle();
        out.ticks.push_back(crowd.state());
        if (!scan)
            out.contacts += crowd.contacts();
    }
    out.sweepBuilds = damage.actorSweepBuilds() - builds;
    return out;
}

TEST(ActorBodyCrowd, TheSweepFindsTheBodiesEveryBodyWouldGiveAt60And15Fps)
{
    for (const auto& [fps, ticks] : {std::pair{60, 360}, {15, 90}}) {
        SCOPED_TRACE(fps);
        const float dt = 1.0f / static_cast<float>(fps);
        const Outcome swept = play(false, dt, ticks);
        const Outcome scanned = play(true, dt, ticks);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_GT(swept.sweepBuilds, 0u);
        EXPECT_LE(swept.sweepBuilds, static_cast<uint32_t>(ticks)) << "at most one build a tick";
        EXPECT_EQ(scanned.sweepBuilds, 0u);
        EXPECT_GT(swept.contacts, static_cast<size_t>(ticks)) << "the bodies pressed on each other";
        EXPECT_GT(swept.deaths, 0u);
        ASSERT_EQ(swept.ticks.size(), scanned.ticks.size());
        for (size_t t = 0; t < swept.ticks.size(); ++t)
            ASSERT_EQ(swept.ticks[t], scanned.ticks[t]) << "tick " << t;
    }
}

// Every vehicle and heavy Ovni reports each move of its body while the bodies are tracked, also
// when it dies, so the sweep holds every body where it stands: after many updates in one tracked
// stretch (the moves add up far beyond a body's reach), a box round each body's place finds it.
TEST(ActorBodyCrowd, TheSweepHoldsEveryBodyWhereItsOwnerMovedIt)
{
    Crowd crowd;
    crowd.populate();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    DamageRegistry& damage = crowd.world.damage();
    size_t checked = 0;
    std::vector<std::string> missed;
    for (int round = 0; round < 6; ++round) {
        // Over two and a half seconds of play a stretch, at 15 and at 60 frames a second.
        const int fps = round % 2 ? 15 : 60;
        const float dt = 1.0f / static_cast<float>(fps);
        crowd.world.ai().updateAll(dt);
        for (const GameObjectManager::Slot& s : crowd.objects.slots()) {
            if (auto* ovni = s.free ? nullptr : dynamic_cast<Ovni*>(s.object)) {
                ovni->speedFactor = 1.0f;
                ovni->turnRate = 0.1f;
            }
        }
        // One of them dies in this stretch, its body leaving the sweep.
        for (const GameObjectManager::Slot& s : crowd.objects.slots()) {
            if (!s.free && s.object != crowd.player && s.object->getObjectId() % 6 == static_cast<uint32_t>(round)) {
                damage.addDamage(s.object->getDamageSlot(), 1.0e6f, 1, 0);
                break;
            }
        }
        DamageRegistry::TrackedActors tracked(damage);
        damage.actorBodiesNear(Vector3::ZERO, Vector3::ZERO);  // built where they stand now
        for (int update = 0; update < fps * 5 / 2; ++update)
            crowd.objects.updateAll(dt);
        for (const DamageRegistry::ActorBodySlot& listed : damage.actorBodies()) {
            ActorBody body;
            if (!placeActorBody(damage, listed.slot, body))
                continue;
            const Vector3 at(body.centre.x, 0.5f * (body.low + body.high), body.centre.y);
            const std::vector<uint32_t>& near = damage.actorBodiesNear(at - Vector3(0.01f), at + Vector3(0.01f));
            if (std::find(near.begin(), near.end(), listed.slot) == near.end())
                missed.push_back("round " + std::to_string(round) + ", slot " + std::to_string(listed.slot));
            ++checked;
        }
    }
    EXPECT_GT(checked, 6u * 20u);
    EXPECT_TRUE(missed.empty()) << missed.size() << " bodies not where they stand, the first " << missed.front();
}

}  // namespace actor_body_crowd

// Where the rules spawn Ovni over a tank. A heavy Ovni (its body collides with actors: the monolith
// and the mothership, which never move across the ground) never appears over the tank or nearer
// than a probe's margin to it: with the tank at the mode's start, in the middle and in a corner,
// at 60 and 15 frames a second, over hundreds of spawns. Where no point is clear it comes a second
// later instead, made and counted once. A wisp still appears anywhere, over the tank too, from the
// very draws it always took; a seeded play places its heavy Ovni alike on every run. Once a
// monolith appeared over the tank and sat there for half a minute.
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/RandomGenerator.h"
#include "core/SceneContext.h"
#include "definitions/GOParamsLibrary.h"
#include "definitions/OvniParams.h"
#include "headless/HeadlessWorld.h"
#include "play/GameRulesManager.h"
#include "play/RulesTestSupport.h"
#include "support/TestSupport.h"
#include "world/PlayWorld.h"
#include "world/collision/ActorBodies.h"
#include "world/collision/DamageRegistry.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace heavy_ovni_spawn {

namespace {

using Ogre::Vector3;

// The heavy Ovni the game ships, the monolith and the mothership, in an arena at half scale as
// the close modes play it, or the wisp alone; variable 2 counts the Ovni made (their spawn
// event), variable 1 never reaches the clear test's 100000.
std::string mode(float borderScale, float spawnTime, int startSpawn, bool heavy)
{
    std::ostringstream s;
    s << "[SETINGS]\nScene = \"Town\"\nBorderScale = " << borderScale
      << "\n[PLAYER]\nMaxHP = 300\nSpawnPos = 14 0 -7\nSpawnYaw = 30\n"
         "[MECHANICS]\nNumMechaVars = 2\n"
         "[CLEAR_CONDITION]\nCC_MechCond = true\nCC_MechIndx = 1\nCC_Condition = 4\nCC_Val = 100000\n"
         "[OVNI_SPAWN]\nSpawnTime = "
      << spawnTime << "\nStartSpawn = " << startSpawn << "\n[OVNI]\n";
    const std::vector<const char*> names = heavy ? std::vector<const char*>{"monolith", "monolith_mother"}
                                                 : std::vector<const char*>{"wisp"};
    s << "NumOvniTypes = " << names.size() << "\n";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string n = "Ovni_" + std::to_string(i + 1) + "_";
        s << n << "Name = \"" << names[i] << "\"\n"
          << n << "Rate = 1\n"
          << n << "SimCap = 0\n"
          << n << "MaxSpawn = 100000\n"
          << n << "Mecha_2_Spawn = 1\n";
    }
    return s.str();
}

// A play of the mode on Town headless, the rules made as the play set-up makes them (the border
// scaled, the tank at the mode's start, harmless to it), the start population not yet spawned.
class Play {
public:
    Play(const std::string& modeText, uint32_t seed) : headless(options(seed))
    {
        rulestest::writeMode("HeavySpawn", modeText);
        session.levelName = "HeavySpawn";
        rules = rulestest::makeRules(rulestest::worldHandles(headless, session));
        tank = rules->player;
        if (tank) {
            tank->getData()->noDamage = true;
            tank->setNoDamageTime(1.0e6f);
        }
        headless.playData.playPhase = 1;
        headless.settle();
    }
    ~Play() { rules.reset(); }

    HeadlessWorld::Options options(uint32_t seed)
    {
        HeadlessWorld::Options o;
        o.gameTree = testsupport::gameTreeDir();
        o.mediaDir = tree.path("Particles");
        o.seed = seed;
        return o;
    }

    void tick(float dt)
    {
        headless.world->tick(dt, true);
        rules->update(dt, nullptr);
        headless.settle();
    }

    GameObjectManager& objects() const { return headless.world->objects(); }
    DamageRegistry& damage() const { return headless.world->damage(); }
    std::vector<Ovni*> ovnis() const
    {
        std::vector<Ovni*> out;
        for (const GameObjectManager::Slot& s : objects().slots())
            if (!s.free)
                if (auto* o = dynamic_cast<Ovni*>(s.object))
                    out.push_back(o);
        return out;
    }
    void removeOvnis()
    {
        for (uint32_t slot = 0; slot < objects().slots().size(); ++slot)
            if (!objects().slots()[slot].free && dynamic_cast<Ovni*>(objects().slots()[slot].object))
                objects().remove(slot);
    }
    // Ovni made by the spawner (counted against MaxSpawn).
    uint32_t counted() const
    {
        uint32_t n = 0;
        for (uint32_t t = 0; t < headless.playData.numOvniTypes(); ++t)
            n += headless.playData.ovniTypes[t].spawnedCount;
        return n;
    }
    float made() const { return headless.playData.getMechaValue(1); }

    // The tank stopped at (x, z) on the floor it stands on, facing yaw degrees.
    void placeTank(float x, float z, float yaw)
    {
        Ogre::SceneNode* node = tank->getMainNode();
        node->setPosition(x, node->getPosition().y, z);
        node->setOrientation(Ogre::Quaternion(Ogre::Degree(yaw), Vector3::UNIT_Y));
        headless.settle();
    }
    ActorBody tankOutline() const
    {
        ActorBody body;
        EXPECT_TRUE(placeActorBody(damage(), tank->getDamageSlot(), body));
        return body;
    }
    // How far the Ovni's body stands from the tank's across the ground; +infinity for an Ovni
    // whose body does not collide with actors (it lists none).
    float gapToTank(const Ovni& ovni) const
    {
        ActorBody body;
        if (!placeActorBody(damage(), ovni.getDamageSlot(), body))
            return std::numeric_limits<float>::infinity();
        return outlineGap(body, tankOutline());
    }

    const bool nullOutput = testsupport::useNullSoundOutput();
    testsupport::TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};
    HeadlessWorld headless;
    GameSession session{nullptr, nullptr};
    std::unique_ptr<GameRulesManager> rules;
    GroundVehicle* tank = nullptr;
};

// Rounding between the rules' look and the body placed on its node, and the tank settling.
constexpr float kSlack = 0.01f;

}  // namespace

// The start population and then a spawn every tenth of a second, at each of three places of the
// tank and at both rates, the Ovni cleared away whenever more than eight stand: after every tick
// every heavy Ovni stands at least the margin off the tank. Drawn once each, 4 to 11 of the 130
// at each place came within the margin, some far over the tank.
TEST(HeavyOvniSpawn, NeverAppearsOverTheTankNorWithinTheMargin)
{
    constexpr uint32_t kSpawnsAtEach = 120;
    std::string faults;
    for (float dt : {1.0f / 60, 1.0f / 15}) {
        Play play(mode(0.5f, 0.1f, 10, true), 3);
        ASSERT_NE(play.tank, nullptr);
        ASSERT_FLOAT_EQ(play.headless.context.playAreaScale, 0.5f);
        const Ogre::Vector4 b = play.headless.context.getScaledBorder();
        const Vector3 start = play.tank->getMainNode()->getPosition();
        const struct {
            const char* name;
            float x, z, yaw;
        } places[] = {
            {"at the start", start.x, start.z, 30.0f},
            {"in the middle", (b.x + b.z) / 2, (b.y + b.w) / 2, 0.0f},
            // Over the corner of the points the Ovni are drawn from.
            {"in a corner", b.x + 11.5f, b.y + 11.5f, 45.0f},
        };
        for (const auto& place : places) {
            std::ostringstream where;
            where << "the tank " << place.name << " at " << 1 / dt << " fps: ";
            play.removeOvnis();
            play.placeTank(place.x, place.z, place.yaw);
            const Vector3 placed = play.tank->getMainNode()->getPosition();
            uint32_t heavy = 0, over = 0;
            float least = std::numeric_limits<float>::infinity();
            std::vector<const Ovni*> seen;
            const auto measure = [&] {
                for (Ovni* o : play.ovnis()) {
                    const float gap = play.gapToTank(*o);
                    ASSERT_LT(gap, std::numeric_limits<float>::infinity()) << "a heavy Ovni lists no body";
                    least = std::min(least, gap);
                    if (std::find(seen.begin(), seen.end(), o) == seen.end()) {
                        seen.push_back(o);
                        ++heavy;
                        over += gap < kActorProbeMargin - kSlack ? 1 : 0;
                    }
                }
                if (play.ovnis().size() > 8) {
                    play.removeOvnis();
                    seen.clear();
                }
            };
            const uint32_t before = play.counted();
            play.rules->spawnInitialOvnis();
            measure();
            for (int i = 0; i < 1000 && play.counted() - before < kSpawnsAtEach; ++i) {
                play.tick(dt);
                measure();
            }
            if (play.counted() - before < kSpawnsAtEach)
                faults += where.str() + "only " + std::to_string(play.counted() - before) + " spawns\n";
            if (over > 0 || !(least >= kActorProbeMargin - kSlack))
                faults += where.str() + std::to_string(over) + " of " + std::to_string(heavy) +
                          " heavy Ovni appeared within the margin, one overlapping it by " + std::to_string(-least) +
                          "\n";
            // The tank stood where the test put it all along.
            const Vector3 now = play.tank->getMainNode()->getPosition();
            if (Ogre::Vector2(now.x - placed.x, now.z - placed.z).length() > 0.05f)
                faults += where.str() + "the tank moved from " + Ogre::StringConverter::toString(placed) + " to " +
                          Ogre::StringConverter::toString(now) + "\n";
        }
    }
    EXPECT_EQ(faults, "");
}

// An arena whose every spawn point lies under the tank: the monolith is put off, not made over
// it, not counted and no spawn event raised, and the play goes on. Once the tank has driven off,
// it comes within a second (not the mode's five-second interval), made and counted once, clear
// of the tank.
TEST(HeavyOvniSpawn, WithNoPointClearItComesASecondAfterTheTankLeaves)
{
    for (float dt : {1.0f / 60, 1.0f / 15}) {
        SCOPED_TRACE(1 / dt);
        std::string text = mode(0.13f, 5.0f, 3, true);
        text.replace(text.find("NumOvniTypes = 2"), 16, "NumOvniTypes = 1");  // the monolith alone
        text.replace(text.find("SpawnPos = 14 0 -7"), 18, "SpawnPos = 0 0 0");
        Play play(text, 3);
        ASSERT_NE(play.tank, nullptr);
        // The scaled border less 10 a side leaves a sliver round the middle, where the tank stands.
        const Ogre::Vector4 b = play.headless.context.getScaledBorder();
        ASSERT_LT(b.z - b.x, 22.0f);
        play.rules->spawnInitialOvnis();
        EXPECT_TRUE(play.ovnis().empty());
        int ticks = static_cast<int>(std::lround(3.0f / dt));
        for (int i = 0; i < ticks; ++i)
            play.tick(dt);
        EXPECT_TRUE(play.ovnis().empty());
        EXPECT_EQ(play.counted(), 0u);
        EXPECT_EQ(play.made(), 0.0f);
        EXPECT_EQ(play.headless.playData.playPhase, 1u);

        play.placeTank(0.0f, 25.0f, 0.0f);
        float waited = 0.0f;
        while (play.ovnis().empty() && waited < 6.0f) {
            play.tick(dt);
            waited += dt;
        }
        ASSERT_EQ(play.ovnis().size(), 1u);
        EXPECT_LE(waited, 1.0f + dt * 1.5f);
        EXPECT_EQ(play.counted(), 1u);
        EXPECT_EQ(play.made(), 1.0f);
        EXPECT_GE(play.gapToTank(*play.ovnis().front()), kActorProbeMargin - kSlack);
    }
}

// A start population of 250 wisps in a small arena is the one the spawn always made: a second
// play of the seed, its wisps made as they always were (the type drawn, then the point, the
// object, the turn), holds every wisp at the same place and turn, and its generator stands at the
// same draw after them. Some of them appear over the tank.
TEST(HeavyOvniSpawn, WispsStillAppearAnywhereFromTheSameDraws)
{
    constexpr int kWisps = 250;
    struct Made {
        std::vector<std::pair<Vector3, Ogre::Quaternion>> wisps;
        uint32_t nextDraw = 0;
        int overTank = 0;
    };
    // One play of the seed after its start population, made by the rules or the reference way.
    const auto play = [](bool byTheRules) {
        Made out;
        Play p(mode(0.3f, 1000.0f, kWisps, false), 3);
        EXPECT_NE(p.tank, nullptr);
        if (!p.tank)
            return out;
        const Ogre::Vector4 b = p.headless.context.getScaledBorder();
        p.placeTank((b.x + b.z) / 2, (b.y + b.w) / 2, 0.0f);
        RandomGenerator& random = p.headless.world->random();
        if (byTheRules) {
            p.rules->spawnInitialOvnis();
        } else {
            auto* wisp = dynamic_cast<OvniParams*>(p.headless.world->goLibrary().getParams("wisp", GameObjectKind::Ovni));
            EXPECT_NE(wisp, nullptr);
            for (int i = 0; wisp && i < kWisps; ++i) {
                random.nextUnit();  // the type: the only one
                const float x = b.x + 10 + static_cast<float>(random.nextUnit()) * (b.z - b.x - 20);
                const float z = b.y + 10 + static_cast<float>(random.nextUnit()) * (b.w - b.y - 20);
                GameObject* o = p.objects().spawn(wisp, GameObjectKind::Ovni, Vector3(x, 35.0f, z), 2);
                p.objects().attachAI(o);
                o->getMainNode()->yaw(Ogre::Degree(static_cast<float>(random.nextUnit()) * 360.0f),
                                      Ogre::Node::TS_LOCAL);
                static_cast<Ovni*>(o)->placeOnFloor();
            }
        }
        const ActorBody tank = p.tankOutline();
        for (const Ovni* o : p.ovnis()) {
            const Ogre::SceneNode* node = o->getMainNode();
            out.wisps.emplace_back(node->getPosition(), node->getOrientation());
            out.overTank += outsideOutline(tank, node->getPosition().x, node->getPosition().z) < 0.0f ? 1 : 0;
        }
        out.nextDraw = random.nextU32();
        return out;
    };
    const Made made = play(true);
    const Made expected = play(false);
    ASSERT_EQ(made.wisps.size(), static_cast<size_t>(kWisps));
    ASSERT_EQ(expected.wisps.size(), made.wisps.size());
    std::string faults;
    for (size_t i = 0; i < made.wisps.size(); ++i)
        if (made.wisps[i] != expected.wisps[i])
            faults += "wisp " + std::to_string(i) + " at " + Ogre::StringConverter::toString(made.wisps[i].first) +
                      ", " + Ogre::StringConverter::toString(made.wisps[i].second) + " rather than " +
                      Ogre::StringConverter::toString(expected.wisps[i].first) + ", " +
                      Ogre::StringConverter::toString(expected.wisps[i].second) + "\n";
    EXPECT_EQ(faults, "");
    EXPECT_EQ(made.nextDraw, expected.nextDraw);
    EXPECT_GE(made.overTank, 3);
}

// Two plays of one seed with the tank at the start: their heavy Ovni appear at the same points in
// the same ticks.
TEST(HeavyOvniSpawn, ASeededPlayPlacesItsHeavyOvniAlike)
{
    const auto placements = [] {
        Play play(mode(0.5f, 0.1f, 10, true), 7);
        play.rules->spawnInitialOvnis();
        std::vector<Vector3> out;
        for (Ovni* o : play.ovnis())
            out.push_back(o->getMainNode()->getPosition());
        for (int i = 0; i < 90; ++i) {
            play.tick(1.0f / 30);
            for (Ovni* o : play.ovnis())
                out.push_back(o->getMainNode()->getPosition());
            play.removeOvnis();
        }
        return out;
    };
    const std::vector<Vector3> first = placements();
    EXPECT_GT(first.size(), 30u);
    EXPECT_EQ(placements(), first);
}

}  // namespace heavy_ovni_spawn

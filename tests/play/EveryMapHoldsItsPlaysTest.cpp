// Every map of the game tree as each rules file that names it plays it, at that file's border
// scale: the map loaded headless over Town (as a play loads it over the menus' map) with the
// play's world, the file's own cached rules over it (the border scaled, the player at the start,
// the areas placed), and what a play needs of the map checked against the fence, the wall and the
// map's own collision bodies. The table comes from the tree, so a new map or a mode moved onto one
// is checked without a line here.
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/SceneContext.h"
#include "play/AreaTrigger.h"
#include "play/GameRulesManager.h"
#include "play/RulesTestSupport.h"
#include "headless/HeadlessWorld.h"
#include "headless/MapPlays.h"
#include "headless/RingDrives.h"
#include "support/TestSupport.h"
#include "world/PlayWorld.h"
#include "world/collision/CollisionRays.h"
#include "world/collision/MeshRayCache.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace every_map_holds_its_plays {

using testsupport::MapPlay;

namespace {

constexpr float kTankLength = 4.8f;
constexpr float kReach = 25.0f;  // the farthest the fence or the wall may stand from the play area

std::string joined(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : ", ") + n;
    return s;
}

// One play's start on the map: the world with the map, and the rules file's cached rules over it,
// as the play state builds them (the border scale applied, the player spawned at the start).
class PlayOnMap {
public:
    PlayOnMap(HeadlessWorld::Engine& engine, audio::SoundManager& sounds, const std::string& map,
              const std::string& mode)
        : headless(options(engine, sounds, map))
    {
        if (mode.empty())
            return;
        session.levelName = mode;
        rules = rulestest::makeRules(rulestest::worldHandles(headless, session));
        headless.settle();
    }
    ~PlayOnMap() { rules.reset(); }

    static HeadlessWorld::Options options(HeadlessWorld::Engine& engine, audio::SoundManager& sounds,
                                          const std::string& map)
    {
        HeadlessWorld::Options o;
        o.engine = &engine;
        o.sounds = &sounds;
        o.playMap = map;
        return o;
    }

    HeadlessWorld headless;
    GameSession session{nullptr, nullptr};
    std::unique_ptr<GameRulesManager> rules;
};

class EveryMap : public ::testing::TestWithParam<MapPlay> {
protected:
    const bool nullOutput = testsupport::useNullSoundOutput();
    testsupport::TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};
    HeadlessWorld::Engine engine{testsupport::gameTreeDir(), tree.path("Particles"), "every_map.log"};
    audio::SoundManager sounds;
};

}  // namespace

// The fence and the wall stand at most 25 from the scaled play area all round; the play area's
// corners, the start and every area's whole ring (a goal's too) lie inside the wall with a tank
// length to spare, on the map's floor, with no movement blocker under the tank at the start.
TEST_P(EveryMap, FenceAndWallHugThePlayAreaAndHoldEveryPlace)
{
    const MapPlay& play = GetParam();
    ASSERT_FALSE(play.map.empty()) << "no Scene in " << joined(play.modes);
    ASSERT_TRUE(std::filesystem::exists(testsupport::gameTreeDir() + "/Data/Scenes/" + play.map))
        << play.map << ", named by " << joined(play.modes) << ", is no map of the game tree";
    std::vector<std::string> modes = play.modes;
    if (modes.empty())
        modes.push_back("");  // the map as a play at scale 1 meets it
    for (const std::string& mode : modes) {
        SCOPED_TRACE(mode.empty() ? play.map + " with no rules" : mode);
        PlayOnMap on(engine, sounds, play.map, mode);
        HeadlessWorld& h = on.headless;
        DamageRegistry* damage = &h.world->damage();
        ASSERT_EQ(testsupport::mapNotBuilt(*h.creator, play.map), "");
        ASSERT_NE(h.context.borderNode, nullptr);
        ASSERT_NE(h.context.borderEntity, nullptr) << "no fence";
        ASSERT_FLOAT_EQ(h.context.playAreaScale, play.borderScale);
        const Ogre::Vector4 area = h.context.getScaledBorder();

        // The wall, all round from the middle.
        float wallFarthest = 0.0f;
        for (int k = 0; k < 360; ++k) {
            const float a = Ogre::Math::TWO_PI * static_cast<float>(k) / 360.0f;
            float closest = -10.0f;
            Ogre::Vector3 w;
            ASSERT_TRUE(raycastBorder(damage, Ogre::Vector3(0, 1, 0), Ogre::Vector3(std::cos(a), 0, std::sin(a)),
                                      closest, w))
                << "no wall at " << k << " degrees";
            wallFarthest = std::max(wallFarthest, outsideArea(w, area));
        }
        EXPECT_LE(wallFarthest, kReach) << "the wall's farthest point from the play area " << area;

        // The fence: every vertex of the border's drawn mesh where the border node puts it.
        Ogre::SceneNode* border = h.context.borderNode;
        std::vector<Ogre::Vector3> fence;
        std::vector<uint32_t> triangles;
        MeshRayCache::extract(*h.context.borderEntity->getMesh(), border->_getDerivedPosition(),
                              border->_getDerivedOrientation(), border->_getDerivedScale(), fence, triangles);
        ASSERT_FALSE(fence.empty());
        float fenceFarthest = 0.0f;
        Ogre::Vector3 fenceWorst;
        for (const Ogre::Vector3& v : fence)
            if (outsideArea(v, area) > fenceFarthest) {
                fenceFarthest = outsideArea(v, area);
                fenceWorst = v;
            }
        EXPECT_LE(fenceFarthest, kReach) << "the fence at " << fenceWorst << ", play area " << area;

        const auto room = [&](const Ogre::Vector3& at) { return rulestest::wallRoom(damage, at); };
        // The floor a tank and an Ovni stand on, under the point.
        const auto onFloor = [&](const Ogre::Vector3& at) {
            float closest = -10.0f;
            Ogre::Vector3 hit, a, b, c;
            uint32_t floor = 0;
            const Ogre::Ray down(Ogre::Vector3(at.x, 100.0f, at.z), Ogre::Vector3::NEGATIVE_UNIT_Y);
            const bool move = raycastToPolygon(damage, down, hit, closest, floor, a, b, c);
            closest = -10.0f;
            return move && raycastProjFloor(damage, down.getOrigin(), down.getDirection(), closest, hit);
        };
        for (const Ogre::Vector3& corner : {Ogre::Vector3(area.x, 0, area.y), Ogre::Vector3(area.x, 0, area.w),
                                            Ogre::Vector3(area.z, 0, area.y), Ogre::Vector3(area.z, 0, area.w)}) {
            EXPECT_GE(room(corner), kTankLength) << "the play area's corner " << corner;
            EXPECT_TRUE(onFloor(corner)) << "no floor at the play area's corner " << corner;
        }
        if (mode.empty())
            continue;
        const Ogre::Vector3 start = h.playData.SpawnPos;
        EXPECT_GE(room(start), kTankLength) << "the start " << start;
        EXPECT_TRUE(onFloor(start)) << "no floor under the start " << start;
        std::ostringstream blocked;
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j) {
                const Ogre::Vector3 under = start + Ogre::Vector3(i, 0, j) * (kTankLength / 4.0f);
                float closest = -10.0f;
                Ogre::Vector3 hit;
                if (raycastMoveBlock(damage, Ogre::Vector3(under.x, 100.0f, under.z), Ogre::Vector3::NEGATIVE_UNIT_Y,
                                     closest, hit))
                    blocked << " " << hit;
            }
        EXPECT_EQ(blocked.str(), "") << "movement blockers under the tank at the start " << start;
        for (const auto& a : on.rules->areas) {
            EXPECT_GE(room(a->getPosition()), a->getRadius() + kTankLength)
                << "the area at " << a->getPosition() << ", radius " << a->getRadius();
            EXPECT_TRUE(onFloor(a->getPosition())) << "no floor under the area at " << a->getPosition();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachScale, EveryMap, ::testing::ValuesIn(testsupport::mapPlays(testsupport::gameTreeDir())),
                         [](const ::testing::TestParamInfo<MapPlay>& info) {
                             return testsupport::mapPlayName(info.param);
                         });

}  // namespace every_map_holds_its_plays

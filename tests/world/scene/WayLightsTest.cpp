// The lights that lead the night rally's way: only the rally's map shows them, and a tank that
// follows their line passes every lamp post and prop with a tank's width to spare.
#include "headless/HeadlessWorld.h"
#include "headless/MapPlays.h"
#include "support/TestSupport.h"
#include "world/collision/CollisionRays.h"
#include "world/scene/SceneCreator.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace way_lights {

using Ogre::Vector3;

namespace {

const char* const kRally = "Ch3_NightRally";
const char* const kWayLight = "way_light";
constexpr float kTankWidth = 3.4f;  // the hull's probes stand 1.7 each side of its middle
using Ray = bool (*)(DamageRegistry*, const Vector3&, const Vector3&, float&, Vector3&, float);
const Ray kRays[] = {raycastMoveBlock, raycastBorder};  // the map's blockers, the fence

int wayLightsOf(const MapData& map)
{
    int lights = 0;
    for (const MapData::Node& node : map.nodes)
        lights += static_cast<int>(std::count(node.reactors.begin(), node.reactors.end(), kWayLight));
    return lights;
}

}  // namespace

// A play that shows the lights sends its player along them: in any play but the rally they lead
// away from where it is won.
TEST(WayLights, ShowOnlyInTheRally)
{
    testsupport::ScopedWorkDir cwd{testsupport::gameTreeDir() + "/Bin/Game"};
    const std::string gamePlay = "../../Data/GamePlay/";
    bool rallyFound = false;
    for (const std::string& mode : testsupport::rulesFiles(gamePlay)) {
        const std::string map = testsupport::modeMap(gamePlay + mode + ".ini").map;
        MapData data;
        std::string why;
        ASSERT_TRUE(SceneCreator::readMapCache(SceneCreator::cachePath(map), data, &why)) << mode << ": " << why;
        if (mode == kRally) {
            rallyFound = true;
            EXPECT_GE(wayLightsOf(data), 2) << mode << " plays " << map << ", which shows no way";
        } else {
            EXPECT_EQ(wayLightsOf(data), 0) << mode << " plays " << map << ", which shows the rally's lights";
        }
    }
    EXPECT_TRUE(rallyFound) << "no rules file " << kRally;
}

// A player follows the line from light to light. Along it, at a hull's height, every blocker of the
// map (lamp posts, props, the fence) stands a tank's width or more away from the line.
TEST(WayLights, PassEveryBlockerATanksWidthAway)
{
    const std::string map =
        testsupport::modeMap(testsupport::gameTreeDir() + "/Data/GamePlay/" + kRally + ".ini").map;
    ASSERT_FALSE(map.empty());
    const bool nullOutput = testsupport::useNullSoundOutput();
    ASSERT_TRUE(nullOutput);
    testsupport::TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};
    HeadlessWorld::Options options;
    options.gameTree = testsupport::gameTreeDir();
    options.mediaDir = tree.path("Particles");
    options.playMap = map;
    HeadlessWorld headless{options};
    ASSERT_EQ(testsupport::mapNotBuilt(*headless.creator, map), "");

    // In the map's order, which is the way's.
    std::vector<Vector3> lights;
    for (const SceneNodeRecord& r : headless.creator->nodeRecords())
        for (const SceneReactorSlot& slot : r.reactors)
            if (slot.reactorName == kWayLight && r.node)
                lights.push_back(r.node->_getDerivedPosition() * Vector3(1, 0, 1) + Vector3(0, 1.0f, 0));
    ASSERT_GE(lights.size(), 2u);

    float nearest = 1e9f;
    Vector3 where, what;
    for (size_t i = 1; i < lights.size(); ++i) {
        const float length = lights[i - 1].distance(lights[i]);
        for (float along = 0.0f; along <= length; along += 0.5f) {
            const Vector3 at = lights[i - 1] + (lights[i] - lights[i - 1]) * (along / length);
            for (int k = 0; k < 64; ++k) {
                const float a = Ogre::Math::TWO_PI * static_cast<float>(k) / 64.0f;
                const Vector3 way(std::cos(a), 0.0f, std::sin(a));
                for (Ray ray : kRays) {
                    float closest = -10.0f;
                    Vector3 hit;
                    if (ray(&headless.world->damage(), at, way, closest, hit, kTankWidth * 2) && closest < nearest) {
                        nearest = closest;
                        where = at;
                        what = hit;
                    }
                }
            }
        }
    }
    EXPECT_GE(nearest, kTankWidth) << "at " << where << " the line passes a blocker at " << what << ", " << nearest
                                   << " away";
}

}  // namespace way_lights

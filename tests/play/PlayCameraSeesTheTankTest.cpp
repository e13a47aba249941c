// The play camera sees the player's tank wherever it can stand: on every map of the game tree, at
// each border scale a rules file plays it at and with each of those files' camera zoom, from the
// follow camera's pose over every place inside the wall (a grid of 2 units, at each eighth turn
// the hull fits in there beside the wall and the map's blockers), at least half of the nine
// points that are the hull's corners and its centre are clear of every drawn prop: the map's node
// meshes and its static geometry. The camera looks down from the south, so a tall prop just south
// of the tank hid it whole; a lamp post before the hull's middle hides one point and no more. The
// floor, roads and decals lie below the hull and can never come between.
// The rays are tested against the meshes' triangles here rather than through the engine's
// queries: the few hundred thousand of them a map takes cost a second.
#include "core/GamePlayData.h"
#include "definitions/GroundVehiParams.h"
#include "headless/HeadlessWorld.h"
#include "headless/MapPlays.h"
#include "play/GameRulesManager.h"
#include "play/PlayCamera.h"
#include "play/RulesTestSupport.h"
#include "support/MapPlayWorld.h"
#include "support/TestSupport.h"
#include "world/collision/MeshRayCache.h"
#include "world/objects/GameObjectManager.h"

#include <OgreAxisAlignedBox.h>
#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneNode.h>
#include <OgreStaticGeometry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace play_camera_sees_the_tank {

using Ogre::Vector3;
using testsupport::MapPlay;

namespace {

// One mesh's triangles where the map puts them, with their bounds.
struct Triangles {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    Ogre::AxisAlignedBox box;
};

Triangles placed(const std::string& name, const Ogre::MeshPtr& mesh, const Vector3& position,
                 const Ogre::Quaternion& orientation, const Vector3& scale)
{
    Triangles t;
    t.name = name;
    MeshRayCache::extract(*mesh, position, orientation, scale, t.vertices, t.indices);
    for (const Vector3& v : t.vertices)
        t.box.merge(v);
    return t;
}

Triangles placed(const std::string& name, const Ogre::Entity* entity)
{
    const Ogre::Node* node = entity->getParentNode();
    return placed(name, entity->getMesh(), node->_getDerivedPosition(), node->_getDerivedOrientation(),
                  node->_getDerivedScale());
}

// The nearest crossing of the ray with the triangles (either face) within `length`; -1 with none.
float nearestCrossing(const Triangles& t, const Ogre::Ray& ray, float length)
{
    const auto box = Ogre::Math::intersects(ray, t.box);
    if (!box.first || box.second > length)
        return -1.0f;
    float nearest = -1.0f;
    for (size_t i = 0; i + 2 < t.indices.size(); i += 3) {
        const auto hit = Ogre::Math::intersects(ray, t.vertices[t.indices[i]], t.vertices[t.indices[i + 1]],
                                                t.vertices[t.indices[i + 2]], true, true);
        if (hit.first && hit.second <= length && (nearest < 0.0f || hit.second < nearest))
            nearest = hit.second;
    }
    return nearest;
}

// The triangles whose bounds across the ground come within `reach` of (x, z).
Triangles near(const Triangles& t, float x, float z, float reach)
{
    Triangles out;
    out.name = t.name;
    for (size_t i = 0; i + 2 < t.indices.size(); i += 3) {
        Ogre::AxisAlignedBox box;
        for (size_t k = 0; k < 3; ++k)
            box.merge(t.vertices[t.indices[i + k]]);
        if (box.getMinimum().x > x + reach || box.getMaximum().x < x - reach || box.getMinimum().z > z + reach ||
            box.getMaximum().z < z - reach)
            continue;
        for (size_t k = 0; k < 3; ++k) {
            out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
            out.vertices.push_back(t.vertices[t.indices[i + k]]);
            out.box.merge(out.vertices.back());
        }
    }
    return out;
}

bool crosses(const Triangles& t, const Vector3& from, const Vector3& to)
{
    Vector3 d = to - from;
    const float length = d.normalise();
    return nearestCrossing(t, Ogre::Ray(from, d), length) >= 0.0f;
}

// Everything drawn that could stand between the camera and the tank.
std::vector<Triangles> drawnProps(const SceneCreator& creator)
{
    std::vector<Triangles> props;
    for (const SceneNodeRecord& record : creator.nodeRecords())
        for (const SceneMeshSlot& slot : record.meshes)
            if (record.used && slot.used && slot.entity && slot.visible)
                props.push_back(placed(slot.entity->getName(), slot.entity));
    for (const StaticGeometryRecord& batch : creator.staticRecords()) {
        if (!batch.used || !batch.templateEntity || !batch.geometry || !batch.geometry->isVisible())
            continue;
        for (const StaticInstance& at : batch.instances) {
            std::ostringstream name;
            name << batch.templateEntity->getName() << " at " << at.position;
            props.push_back(
                placed(name.str(), batch.templateEntity->getMesh(), at.position, at.orientation, at.scale));
        }
    }
    return props;
}

// The player's hull box from its definition (the right side mirrors the left, as the vehicle's
// probes do), about the vehicle's node, which stands groundOffset above the floor.
struct Hull {
    Vector3 low, high;
    Vector3 groundOffset;

    // Across the box at the fractions (0 to 1) of its width, height and length.
    Vector3 at(float x, float y, float z) const
    {
        return {low.x + x * (high.x - low.x), low.y + y * (high.y - low.y), low.z + z * (high.z - low.z)};
    }
    // The farthest its footprint reaches from the node.
    float reach() const
    {
        return std::max({Vector3(low.x, 0, low.z).length(), Vector3(low.x, 0, high.z).length(),
                         Vector3(high.x, 0, low.z).length(), Vector3(high.x, 0, high.z).length()});
    }
};

Hull playerHull(const GroundVehiParams& def)
{
    const Vector3& fl = def.CollPointFLeft;
    const Vector3& br = def.CollPointBRight;
    const float halfWidth = std::max(std::fabs(fl.x), std::fabs(br.x));
    return {{-halfWidth, std::min(fl.y, br.y), std::min(fl.z, br.z)},
            {halfWidth, std::max(fl.y, br.y), std::max(fl.z, br.z)},
            def.groundOffset};
}

// The follow camera's eye over a vehicle at the origin once the intro has ended, at that zoom.
Vector3 followEye(Ogre::SceneManager* scene, float zoom)
{
    PlayCamera camera(nullptr, scene, nullptr, nullptr);
    camera.setZoom(zoom);
    camera.updateView(0.0f);
    return camera.followCamNode->_getDerivedPosition() - camera.followBaseNode->_getDerivedPosition();
}

// The camera zoom a rules file gives, read as the play reads it (from its cache).
float zoomOf(const std::string& mode)
{
    GamePlayData data;
    const std::unique_ptr<GameRulesManager> rules = rulestest::makeRules({&data});
    EXPECT_TRUE(rules->readCacheFile(mode)) << mode << ": " << rules->problem();
    return rules->cameraZoom();
}

class PlayCameraSeesTheTank : public testsupport::MapPlayWorld {};

}  // namespace

TEST_P(PlayCameraSeesTheTank, FromEveryPlaceInsideTheWall)
{
    const MapPlay& play = GetParam();
    HeadlessWorld& h = headless;
    ASSERT_TRUE(std::filesystem::exists(SceneCreator::cachePath(play.map)))
        << play.map << " is no map of the game tree";
    h.settle();

    const GroundVehiParams def(GameObjectManager::kPlayerVehicle);
    ASSERT_TRUE(def.cacheLoaded());
    const Hull hull = playerHull(def);
    ASSERT_GT(hull.high.x - hull.low.x, 1.0f);
    ASSERT_GT(hull.high.z - hull.low.z, 1.0f);

    ASSERT_NE(h.context.borderCollisionEntity, nullptr) << "no wall";
    const Triangles wall = placed("wall", h.context.borderCollisionEntity);
    const Ogre::Entity* floorEntity = h.creator->moveFloor(0);
    ASSERT_NE(floorEntity, nullptr) << "no floor";
    const Triangles floor = placed("floor", floorEntity);
    const Ogre::Entity* blockerEntity = h.creator->collisionEntity(0);
    const Triangles blockers = blockerEntity ? placed("blockers", blockerEntity) : Triangles{};
    const std::vector<Triangles> props = drawnProps(*h.creator);
    ASSERT_FALSE(props.empty());

    std::set<float> zooms;
    for (const std::string& mode : play.modes)
        zooms.insert(zoomOf(mode));
    if (zooms.empty())
        zooms.insert(1.0f);  // the camera's own zoom, for a map no rules file plays yet
    std::map<float, Vector3> eyes;
    for (float zoom : zooms)
        eyes[zoom] = followEye(h.scene, zoom);

    // How far inside the wall a point on the floor stands, along the ray from the wall's middle.
    const Vector3 middle = wall.box.getCenter();
    const auto inside = [&](float x, float z) {
        Vector3 out(x - middle.x, 0.0f, z - middle.z);
        const float r = out.normalise();
        if (r == 0.0f)
            return 1e9f;
        const float hit = nearestCrossing(wall, Ogre::Ray(Vector3(middle.x, middle.y, middle.z), out), 1e4f);
        return hit < 0.0f ? -1.0f : hit - r;
    };
    const float reach = hull.reach();

    struct Fault {
        int count = 0;
        int worst = -1;  // the fewest points seen
        std::string where;
    };
    std::map<std::string, Fault> faults;  // by what covers the tank
    int places = 0;
    const Ogre::AxisAlignedBox& bounds = wall.box;
    for (float x = 2.0f * std::ceil(bounds.getMinimum().x / 2.0f); x <= bounds.getMaximum().x; x += 2.0f)
        for (float z = 2.0f * std::ceil(bounds.getMinimum().z / 2.0f); z <= bounds.getMaximum().z; z += 2.0f) {
            const float room = inside(x, z);
            if (room <= 0.0f)
                continue;
            const Ogre::Ray down(Vector3(x, 500, z), Vector3::NEGATIVE_UNIT_Y);
            const float toFloor = nearestCrossing(floor, down, 1e3f);
            if (toFloor < 0.0f)
                continue;
            const Vector3 node = Vector3(x, 500.0f - toFloor, z) + hull.groundOffset;
            const Triangles blockersNear = near(blockers, x, z, reach);
            // The footprint's corners, the middles of its sides and its centre inside the wall, and no
            // blocker under them.
            const auto fits = [&](const Ogre::Quaternion& turn) {
                for (float i : {0.0f, 0.5f, 1.0f})
                    for (float j : {0.0f, 0.5f, 1.0f}) {
                        const Vector3 p = node + turn * hull.at(i, 0.0f, j);
                        if ((room <= reach && inside(p.x, p.z) <= 0.0f) ||
                            (!blockersNear.indices.empty() &&
                             crosses(blockersNear, Vector3(p.x, 500, p.z), Vector3(p.x, -500, p.z))))
                            return false;
                    }
                return true;
            };
            for (float heading : {0.0f, 45.0f, 90.0f, 135.0f}) {
                const Ogre::Quaternion turn(Ogre::Degree(heading), Vector3::UNIT_Y);
                if (!fits(turn))
                    continue;
                ++places;
                // The hull's eight corners and its centre.
                std::vector<Vector3> points;
                for (float i : {0.0f, 1.0f})
                    for (float j : {0.0f, 1.0f})
                        for (float k : {0.0f, 1.0f})
                            points.push_back(node + turn * hull.at(i, j, k));
                points.push_back(node + turn * hull.at(0.5f, 0.5f, 0.5f));
                for (const auto& [zoom, offset] : eyes) {
                    const Vector3 eye = Vector3(x, 0.0f, z) + offset;
                    std::set<std::string> covering;
                    const auto clear = [&](const Vector3& p) {
                        bool seen = true;
                        for (const Triangles& prop : props)
                            if (crosses(prop, p, eye)) {
                                covering.insert(prop.name);
                                seen = false;
                            }
                        return seen;
                    };
                    int seen = 0;
                    for (const Vector3& p : points)
                        seen += clear(p) ? 1 : 0;
                    if (2 * seen >= static_cast<int>(points.size()))
                        continue;
                    std::string by;
                    for (const std::string& name : covering)
                        by += (by.empty() ? "" : " and ") + name;
                    Fault& f = faults[by];
                    ++f.count;
                    if (f.worst < 0 || seen < f.worst) {
                        f.worst = seen;
                        std::ostringstream s;
                        s << "(" << x << ", " << z << ") heading " << heading << " at zoom " << zoom << ": " << seen
                          << " of " << points.size() << " points seen";
                        f.where = s.str();
                    }
                }
            }
        }
    EXPECT_GT(places, 500) << "too few places inside the wall: is the wall where the play area is?";
    for (const auto& [by, f] : faults)
        ADD_FAILURE() << by << " hides the tank at " << f.count << " places and headings, worst " << f.where;
}

INSTANTIATE_TEST_SUITE_P(AtEachScale, PlayCameraSeesTheTank,
                         ::testing::ValuesIn(testsupport::mapPlays(testsupport::gameTreeDir())),
                         [](const ::testing::TestParamInfo<MapPlay>& info) {
                             return testsupport::mapPlayName(info.param);
                         });

}  // namespace play_camera_sees_the_tank

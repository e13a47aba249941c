// What the data builder makes a map's movement blocker from, checked on the maps of the game tree:
// every prop a map shows near the play area (its nodes' meshes and its static geometry) stands
// behind the blocker wherever a tank's hull could touch it, and TownNight stands on Town's layout.
#include "core/SceneContext.h"
#include "definitions/GameObjectKind.h"
#include "definitions/GroundVehiParams.h"
#include "headless/HeadlessWorld.h"
#include "headless/MapPlays.h"
#include "headless/RingDrives.h"
#include "support/MapPlayWorld.h"
#include "support/TestSupport.h"
#include "world/collision/CollisionRays.h"
#include "world/collision/MeshRayCache.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/scene/SceneCreator.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace prop_blockers {

using Ogre::Vector3;
using testsupport::MapPlay;

namespace {

constexpr float kTankLength = 4.8f;
// Where a tank's hull meets a prop: from just over the floor (rails and sleepers are lower and
// are driven over) to the top of the turret.
constexpr float kHullHeights[] = {0.3f, 1.0f, 1.8f, 2.6f};
constexpr float kSpacing = 0.5f;    // between the points taken along a prop's side
constexpr float kApproach = 20.0f;  // how far from the side a tank comes in
constexpr float kProud = 0.25f;     // a door or a rail may stand this far proud of its blocker

// A point on a prop's side and the level way out of that side.
struct SidePoint {
    Vector3 at, out;
};

// The prop's sides where they cross the hull's heights, a point every kSpacing along each.
std::vector<SidePoint> sidesAtHullHeight(const std::vector<Vector3>& v, const std::vector<uint32_t>& triangles)
{
    std::vector<SidePoint> points;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vector3 corner[3] = {v[triangles[t]], v[triangles[t + 1]], v[triangles[t + 2]]};
        Vector3 out = (corner[1] - corner[0]).crossProduct(corner[2] - corner[0]).normalisedCopy();
        out.y = 0.0f;
        if (out.normalise() < 0.3f)
            continue;  // a face that looks up or down: a tank drives over or under it
        for (float h : kHullHeights) {
            std::vector<Vector3> cut;
            for (int e = 0; e < 3; ++e) {
                const Vector3& a = corner[e];
                const Vector3& b = corner[(e + 1) % 3];
                if ((a.y < h) != (b.y < h))
                    cut.push_back(a + (b - a) * ((h - a.y) / (b.y - a.y)));
            }
            if (cut.size() != 2)
                continue;
            const int steps = std::max(1, static_cast<int>(std::ceil(cut[0].distance(cut[1]) / kSpacing)));
            for (int i = 0; i <= steps; ++i)
                points.push_back({cut[0] + (cut[1] - cut[0]) * (static_cast<float>(i) / steps), out});
        }
    }
    return points;
}

class PropsNearThePlay : public testsupport::MapPlayWorld {
protected:
    // What of one prop near the play area a tank could drive into: its points within a tank's
    // length of the area that a tank coming in along the side's way out reaches with no blocker
    // met first. "" when there are none.
    std::string openSides(const std::string& prop, const Ogre::Mesh& mesh, const Vector3& position,
                          const Ogre::Quaternion& orientation, const Vector3& scale)
    {
        std::vector<Vector3> vertices;
        std::vector<uint32_t> triangles;
        MeshRayCache::extract(mesh, position, orientation, scale, vertices, triangles);
        const Ogre::Vector4 area = headless.context.getScaledBorder();
        int near = 0, open = 0;
        SidePoint first;
        const std::vector<SidePoint> sides = sidesAtHullHeight(vertices, triangles);
        sidePoints += sides.size();
        for (const SidePoint& p : sides) {
            if (::outsideArea(p.at, area) > kTankLength)
                continue;
            ++near;
            float closest = -10.0f;
            Vector3 hit;
            if (raycastMoveBlock(&headless.world->damage(), p.at + p.out * kApproach, -p.out, closest, hit) &&
                closest <= kApproach + kProud)
                continue;
            if (open++ == 0)
                first = p;
        }
        if (open == 0)
            return "";
        std::ostringstream s;
        s << prop << " (" << mesh.getName() << ") at " << position << ": " << open << " of " << near
          << " points of its sides at a hull's height have no blocker, e.g. " << first.at << " coming in along "
          << -first.out << "\n";
        return s.str();
    }

    size_t sidePoints = 0;  // taken on all props, near the area or not
};

}  // namespace

// A prop a tank can reach with no blocker lets the tank drive into what it sees as solid. Every
// node's mesh and every static instance (the town's lamps, the foundry's barrels) is checked.
TEST_P(PropsNearThePlay, StandBehindTheMapsBlockerWhereATankCouldTouchThem)
{
    const MapPlay& play = GetParam();
    ASSERT_TRUE(std::filesystem::exists(testsupport::gameTreeDir() + "/Data/Scenes/" + play.map))
        << play.map << " is no map of the game tree";
    const SceneCreator& creator = *headless.creator;
    ASSERT_FALSE(creator.nodeRecords().empty()) << play.map << " was not built";
    ASSERT_FLOAT_EQ(headless.context.playAreaScale, play.borderScale);
    std::string open;
    for (const SceneNodeRecord& r : creator.nodeRecords())
        for (const SceneMeshSlot& slot : r.meshes)
            if (r.used && slot.entity)
                open += openSides("node " + r.name, *slot.entity->getMesh(), r.node->_getDerivedPosition(),
                                  r.node->_getDerivedOrientation(), r.node->_getDerivedScale());
    for (const StaticGeometryRecord& s : creator.staticRecords()) {
        ASSERT_TRUE(s.templateEntity && s.geometry) << s.meshName;
        for (size_t i = 0; i < s.instances.size(); ++i)
            open += openSides("static geometry " + s.geometry->getName() + ", instance " + std::to_string(i + 1),
                              *s.templateEntity->getMesh(),
                              s.instances[i].position, s.instances[i].orientation, s.instances[i].scale);
    }
    EXPECT_EQ(open, "");
    EXPECT_GT(sidePoints, 0u) << "no prop's side was found at a hull's height";
}

INSTANTIATE_TEST_SUITE_P(AtEachScale, PropsNearThePlay,
                         ::testing::ValuesIn(testsupport::mapPlays(testsupport::gameTreeDir())),
                         [](const ::testing::TestParamInfo<MapPlay>& info) {
                             return testsupport::mapPlayName(info.param);
                         });

namespace {

class LampPosts : public ::testing::Test {
protected:
    HeadlessWorld::Options options()
    {
        HeadlessWorld::Options o;
        o.gameTree = testsupport::gameTreeDir();
        o.mediaDir = tree.path("Particles");
        o.playMap = "Town";
        return o;
    }

    // The vehicle stopped on the ground, at a place and heading.
    void place(const Vector3& at, float yaw)
    {
        tank->accelerateInput = tank->reverseInput = tank->steerInput = 0.0f;
        tank->getMainNode()->setPosition(at.x, 10.0f, at.z);
        tank->getMainNode()->resetOrientation();
        tank->getMainNode()->yaw(Ogre::Degree(yaw));
        tank->setSpeed(0.0f);
        tank->setGrounded(false);
        tank->snapToGround();
        tank->updateCachedTransform();
    }

    // Whether the point stands inside the hull's outline (the probes' rectangle) across the ground.
    bool underHull(const Vector3& p) const
    {
        const GroundVehiParams& def = *tank->getVehicleParams();
        const Ogre::SceneNode* node = tank->getMainNode();
        const Vector3 local = node->getOrientation().Inverse() * (p - node->getPosition());
        return std::fabs(local.x) < std::fabs(def.CollPointFLeft.x) && local.z < def.CollPointFLeft.z &&
               local.z > def.CollPointBRight.z;
    }

    static constexpr float kFrame = 1.0f / 30.0f;
    const bool nullOutput = testsupport::useNullSoundOutput();
    testsupport::TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};
    HeadlessWorld headless{options()};
    GroundVehicle* tank = dynamic_cast<GroundVehicle*>(
        headless.world->objects().spawnByName("abrams", {0, 2, 0}, 2, GameObjectKind::GroundVehicle));
};

}  // namespace

// A lamp post is thinner than the gap between a tank's probes. Driven at from every side, square
// and off its middle, the tank comes up to it and stops short of it rather than taking the post
// inside its hull, and is never held there: backing off covers a tank's length, and each steering
// key turns it 45 degrees, in a second.
TEST_F(LampPosts, StopATankThatDrivesAtThemAndNeverHoldIt)
{
    ASSERT_NE(tank, nullptr);
    // One lamp square to the streets and one turned.
    std::map<bool, Vector3> posts;
    for (const StaticGeometryRecord& s : headless.creator->staticRecords())
        if (s.meshName == "town_lamp.mesh")
            for (const StaticInstance& i : s.instances)
                posts.emplace(i.orientation == Ogre::Quaternion::IDENTITY, i.position);
    ASSERT_EQ(posts.size(), 2u) << "Town has no square and turned lamps";
    const GroundVehiParams& hull = *tank->getVehicleParams();
    const float length = std::fabs(hull.CollPointFLeft.z - hull.CollPointBRight.z);
    std::string faults;
    for (const auto& [square, post] : posts)
        for (float yaw = 0.0f; yaw < 360.0f; yaw += 45.0f)
            for (float off : {-1.6f, -0.85f, 0.0f, 0.85f, 1.6f}) {
                const Ogre::Quaternion turn(Ogre::Degree(yaw), Vector3::UNIT_Y);
                // Vehicles face -z: the start is 8 behind the post and `off` to its side.
                const Vector3 start = post + turn * Vector3::UNIT_Z * 8.0f + turn * Vector3::UNIT_X * off;
                std::ostringstream at;
                at << "post " << post << ", heading " << yaw << ", " << off << " off its middle: ";
                place(start, yaw);
                tank->accelerateInput = 1.0f;
                bool inside = false;
                float nearest = 1e9f;
                for (float t = 0.0f; t < 2.0f; t += kFrame) {
                    tank->update(kFrame);
                    inside = inside || underHull(post);
                    const Vector3 d = tank->getMainNode()->getPosition() - post;
                    nearest = std::min(nearest, std::sqrt(d.x * d.x + d.z * d.z));
                }
                if (inside)
                    faults += at.str() + "the post stood inside the hull\n";
                if (nearest > length)
                    faults += at.str() + "the tank came no nearer than " + std::to_string(nearest) + "\n";
                const Vector3 stopped = tank->getMainNode()->getPosition();
                const float heading = tank->getMainNode()->getOrientation().getYaw().valueDegrees();
                place(stopped, heading);
                tank->reverseInput = 1.0f;
                for (float t = 0.0f; t < 1.0f; t += kFrame)
                    tank->update(kFrame);
                if (tank->getMainNode()->getPosition().distance(stopped) < length)
                    faults += at.str() + "held: backing off did not cover a tank's length\n";
                for (float steer : {1.0f, -1.0f}) {
                    place(stopped, heading);
                    tank->steerInput = steer;
                    float turned = 0.0f, last = heading;
                    for (float t = 0.0f; t < 1.0f; t += kFrame) {
                        tank->update(kFrame);
                        const float now = tank->getMainNode()->getOrientation().getYaw().valueDegrees();
                        turned += std::remainder(now - last, 360.0f);
                        last = now;
                    }
                    if (std::fabs(turned) < 45.0f)
                        faults += at.str() + (steer > 0 ? "held turning left\n" : "held turning right\n");
                }
            }
    EXPECT_EQ(faults, "");
}

namespace {

// The night form of a day mesh: the same prop, lit.
const std::map<std::string, std::string> kNightForms = {{"town_lamp.mesh", "town_lamp_lit.mesh"}};

bool readMap(const std::string& name, MapData& out)
{
    std::string why;
    const bool read = SceneCreator::readMapIni(SceneCreator::iniPath(name), out, &why);
    EXPECT_TRUE(read) << name << "/map.ini " << why;
    return read;
}

// A collision mesh's triangles, each a sorted triple of corners rounded to millimetres.
std::set<std::array<long, 9>> trianglesOf(const std::string& meshName)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(meshName, "NightTown");
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    MeshRayCache::extract(*mesh, Vector3::ZERO, Ogre::Quaternion::IDENTITY, Vector3::UNIT_SCALE, v, idx);
    std::set<std::array<long, 9>> out;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        std::array<std::array<long, 3>, 3> c;
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                c[k][a] = std::lround(v[idx[t + k]][a] * 1000.0f);
        std::sort(c.begin(), c.end());
        out.insert({c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2]});
    }
    return out;
}

}  // namespace

// TownNight is Town at night: a designer edits both map files, and a change to the day town's
// layout must reach the night town too. Every node of Town (by name) stands in TownNight with the
// same place, turn, scale and meshes, every static instance of Town stands there with its mesh (or
// the mesh's night form), and TownNight's collision holds all of Town's. TownNight may add nodes,
// meshes, reactors and static instances of its own.
TEST(TownNight, StandsOnTownsLayout)
{
    testsupport::ScopedWorkDir cwd{testsupport::gameTreeDir() + "/Bin/Game"};
    MapData day, night;
    ASSERT_TRUE(readMap("Town", day));
    ASSERT_TRUE(readMap("TownNight", night));
    ASSERT_FALSE(day.nodes.empty());

    std::map<std::string, const MapData::Node*> nightNodes;
    for (const MapData::Node& n : night.nodes)
        EXPECT_TRUE(nightNodes.emplace(n.name, &n).second) << "TownNight has two nodes " << n.name;
    for (const MapData::Node& d : day.nodes) {
        const auto found = nightNodes.find(d.name);
        if (found == nightNodes.end()) {
            ADD_FAILURE() << "Town's node " << d.name << " is missing from TownNight";
            continue;
        }
        const MapData::Node& n = *found->second;
        const auto same = [&](const char* field, const auto& inDay, const auto& inNight) {
            EXPECT_EQ(inNight, inDay) << "TownNight's node " << d.name << " differs from Town's in " << field;
        };
        same("sn_Pos", d.position, n.position);
        same("sn_Yaw", d.yaw, n.yaw);
        same("sn_Pitch", d.pitch, n.pitch);
        same("sn_Roll", d.roll, n.roll);
        same("sn_Scale", d.scale, n.scale);
        same("sn_IsSubNode", d.subNode, n.subNode);
        same("sn_ParentSn_name", d.parentName, n.parentName);
        same("sn_AdvancedCull", d.advancedCull, n.advancedCull);
        for (const MapData::Mesh& dm : d.meshes) {
            const auto nm = std::find_if(n.meshes.begin(), n.meshes.end(),
                                         [&](const MapData::Mesh& m) { return m.entityName == dm.entityName; });
            if (nm == n.meshes.end()) {
                ADD_FAILURE() << "TownNight's node " << d.name << " lacks Town's mesh " << dm.entityName;
                continue;
            }
            const std::string mesh = std::string("mesh ") + dm.entityName + ": ";
            same((mesh + "snMesh_Me").c_str(), dm.meshName, nm->meshName);
            same((mesh + "snMesh_Vis").c_str(), dm.visible, nm->visible);
            same((mesh + "snMesh_dntShadow").c_str(), dm.castShadows, nm->castShadows);
            same((mesh + "snMesh_UseCustomMat").c_str(), dm.useCustomMaterial, nm->useCustomMaterial);
            same((mesh + "snMesh_CustomMatName").c_str(), dm.customMaterial, nm->customMaterial);
            same((mesh + "snMesh_AnimNa").c_str(), dm.animationName, nm->animationName);
            same((mesh + "snMesh_AnimSpd").c_str(), dm.animationSpeed, nm->animationSpeed);
        }
        for (const std::string& reactor : d.reactors)
            EXPECT_NE(std::find(n.reactors.begin(), n.reactors.end(), reactor), n.reactors.end())
                << "TownNight's node " << d.name << " lacks Town's reactor " << reactor;
    }

    // Static instances have no names: each is found by its mesh and place.
    for (const MapData::Static& ds : day.statics) {
        const auto nightForm = kNightForms.find(ds.meshName);
        for (size_t i = 0; i < ds.instances.size(); ++i) {
            const StaticInstance& di = ds.instances[i];
            const StaticInstance* match = nullptr;
            for (const MapData::Static& ns : night.statics)
                if (ns.meshName == ds.meshName || (nightForm != kNightForms.end() && ns.meshName == nightForm->second))
                    for (const StaticInstance& ni : ns.instances)
                        if (ni.position == di.position)
                            match = &ni;
            const std::string which = "Town's static geometry " + ds.name + ", instance " + std::to_string(i + 1) +
                                      " (" + ds.meshName + ")";
            if (!match) {
                ADD_FAILURE() << which << ": no instance of its mesh stands at stMesh_pos " << di.position
                              << " in TownNight";
                continue;
            }
            EXPECT_EQ(match->orientation, di.orientation) << which << ": TownNight's stMesh_yaw differs";
            EXPECT_EQ(match->scale, di.scale) << which << ": TownNight's stMesh_scale differs";
        }
    }

    // The collision: what blocks and carries a tank in Town does so in TownNight too.
    testsupport::HeadlessOgre engine;
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(testsupport::gameTreeDir() + "/Data/Meshes",
                                                                  "FileSystem", "NightTown");
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("NightTown");
    static const char* const kKeys[7] = {"MovBlockMesh",  "ProjBlockMesh", "MovFloor1Mesh", "MovFloor2Mesh",
                                         "MovFloor3Mesh", "MovFloor4Mesh", "ProjFloorMesh"};
    for (int slot = 0; slot < 7; ++slot) {
        const std::string& d = day.collisionMeshes[slot];
        const std::string& n = night.collisionMeshes[slot];
        if (d.empty() || n.empty()) {
            EXPECT_EQ(n.empty(), d.empty()) << "[Colisions] " << kKeys[slot] << ": Town's '" << d
                                            << "', TownNight's '" << n << "'";
            continue;
        }
        const auto dayTriangles = trianglesOf(d);
        const auto nightTriangles = trianglesOf(n);
        ASSERT_FALSE(dayTriangles.empty()) << d;
        const auto inNight = [&](const auto& t) { return nightTriangles.count(t) > 0; };
        const auto kept = static_cast<size_t>(std::count_if(dayTriangles.begin(), dayTriangles.end(), inNight));
        EXPECT_EQ(kept, dayTriangles.size())
            << "[Colisions] " << kKeys[slot] << ": TownNight's " << n << " lacks triangles of Town's " << d;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(night.floorReactors[i], day.floorReactors[i]) << "[Colisions] FloorReac" << i + 1;
}

}  // namespace prop_blockers

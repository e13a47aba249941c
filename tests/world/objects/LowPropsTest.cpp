// Ground vehicles against the props lower than their hulls (benches, low walls, pallets, ingot
// stacks, carts): probes at the top of the hull passed over them, and the hull ran on over the prop
// until its trailing probes met it. Driven at each from every side, at 60 and 15 frames a second,
// no prop may stand under a hull after any tick, and from the contact each way out (backing off,
// each steering key) moves the vehicle within a second. The props' movement blockers are measured
// on the shipped maps, so the arena follows them when they change.
#include "HullRect.h"
#include "VehicleArena.h"

#include "core/SceneContext.h"
#include "headless/MapPlays.h"
#include "support/TestSupport.h"
#include "world/collision/MeshRayCache.h"
#include "world/scene/SceneCreator.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <sstream>

namespace low_props {

using vehicletest::hullRect;
using vehicletest::overlap;
using vehicletest::Rect;

using Ogre::Vector3;

// The low props, each standing on the arena's floor alone; its size (width along x, height, depth
// along z) is that of its movement blocker on the shipped maps.
struct PropKind {
    const char* name;
    const char* mesh;
    Vector3 at;
    Vector3 size;
};

// The blocker round a shipped prop: the blocker mesh's triangles fall into boxes (those sharing a
// corner), and the prop's is the one under its node, measured along the prop's own axes.
Vector3 blockerSize(const std::vector<Vector3>& v, const std::vector<uint32_t>& triangles, const Vector3& at,
                    const Ogre::Quaternion& turn)
{
    std::vector<size_t> group(v.size());
    std::iota(group.begin(), group.end(), 0);
    const auto root = [&](size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    std::map<std::tuple<float, float, float>, size_t> corner;
    for (size_t i = 0; i < v.size(); ++i) {
        const auto [it, fresh] = corner.emplace(std::make_tuple(v[i].x, v[i].y, v[i].z), i);
        if (!fresh)
            group[root(i)] = root(it->second);
    }
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        group[root(triangles[t + 1])] = root(triangles[t]);
        group[root(triangles[t + 2])] = root(triangles[t]);
    }
    std::map<size_t, std::pair<Vector3, Vector3>> boxes;  // the prop's own axes: low and high corners
    const Ogre::Quaternion back = turn.Inverse();
    for (size_t i = 0; i < v.size(); ++i) {
        const Vector3 own = back * (v[i] - at);
        auto [it, fresh] = boxes.emplace(root(i), std::make_pair(own, own));
        it->second.first.makeFloor(own);
        it->second.second.makeCeil(own);
    }
    Vector3 size = Vector3::ZERO;
    for (const auto& [group, box] : boxes) {
        const auto& [lo, hi] = box;
        if (lo.x <= 0 && hi.x >= 0 && lo.z <= 0 && hi.z >= 0 && (size == Vector3::ZERO || (hi - lo).x < size.x))
            size = hi - lo;
    }
    return size;
}

// The blockers of the props on the first shipped map that shows each mesh ("" where none does).
std::map<std::string, Vector3> shippedBlockers(const std::vector<std::string>& meshes)
{
    std::map<std::string, Vector3> sizes;
    testsupport::useNullSoundOutput();
    for (const std::string& map : testsupport::shippedMaps(testsupport::gameTreeDir())) {
        if (sizes.size() == meshes.size())
            break;
        testsupport::TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
        testsupport::ScopedWorkDir cwd{tree.workDir()};
        HeadlessWorld::Options o;
        o.gameTree = testsupport::gameTreeDir();
        o.mediaDir = tree.path("Particles");
        o.playMap = map;
        HeadlessWorld world(o);
        Ogre::Entity* blocker = world.context.movementBlocker;
        if (!blocker)
            continue;
        std::vector<Vector3> v;
        std::vector<uint32_t> triangles;
        Ogre::SceneNode* node = blocker->getParentSceneNode();
        MeshRayCache::extract(*blocker->getMesh(), node ? node->_getDerivedPosition() : Vector3::ZERO,
                              node ? node->_getDerivedOrientation() : Ogre::Quaternion::IDENTITY,
                              node ? node->_getDerivedScale() : Vector3::UNIT_SCALE, v, triangles);
        const auto measure = [&](const std::string& mesh, const Vector3& at, const Ogre::Quaternion& turn) {
            if (std::find(meshes.begin(), meshes.end(), mesh) != meshes.end() && !sizes.count(mesh))
                sizes[mesh] = blockerSize(v, triangles, at, turn);
        };
        for (const SceneNodeRecord& r : world.creator->nodeRecords())
            for (const SceneMeshSlot& slot : r.meshes)
                if (r.used && slot.entity)
                    measure(slot.entity->getMesh()->getName(), r.node->_getDerivedPosition(),
                            r.node->_getDerivedOrientation());
        for (const StaticGeometryRecord& s : world.creator->staticRecords())
            for (const StaticInstance& i : s.instances)
                measure(s.meshName, i.position, i.orientation);
    }
    return sizes;
}

const std::vector<PropKind>& props()
{
    static const std::vector<PropKind> list = [] {
        std::vector<PropKind> out = {
            {"bench", "town_bench.mesh", {-60, 0, -30}, {}},         {"low wall", "town_low_wall.mesh", {-10, 0, -30}, {}},
            {"pallet", "foundry_pallet.mesh", {60, 0, -30}, {}},      {"ingot stack", "foundry_ingots.mesh", {-60, 0, 30}, {}},
            {"cart", "foundry_cart.mesh", {10, 0, 40}, {}},
        };
        std::vector<std::string> meshes;
        for (const PropKind& p : out)
            meshes.push_back(p.mesh);
        const std::map<std::string, Vector3> sizes = shippedBlockers(meshes);
        for (PropKind& p : out)
            if (sizes.count(p.mesh))
                p.size = sizes.at(p.mesh);
        return out;
    }();
    return list;
}

enum class Approach { Forward, Reverse, Glancing, EndOn, Dash };
const struct {
    Approach approach;
    const char* name;
} kApproaches[] = {{Approach::Forward, "forward"},
                   {Approach::Reverse, "reverse"},
                   {Approach::Glancing, "glancing"},
                   {Approach::EndOn, "end-on"},
                   {Approach::Dash, "dash"}};

constexpr float kContact = 0.6f;    // a hull this near a prop touches it (the probes keep 0.3)
constexpr float kTolerance = 0.02f;  // the overlap allowed for rounding

Rect propRect(const PropKind& p)
{
    return {p.at, Vector3::UNIT_X, Vector3::UNIT_Z, p.size.x / 2, p.size.z / 2};
}

struct Keys {
    float accelerate, reverse, steer;
};

class LowProps : public ::testing::Test, public vehicletest::Arena {
protected:
    LowProps() : Arena(blocks()) {}

    static std::vector<vehicletest::Box> blocks()
    {
        std::vector<vehicletest::Box> out;
        for (const PropKind& p : props())
            if (p.size != Vector3::ZERO)
                out.push_back({p.at - Vector3(p.size.x / 2, 0, p.size.z / 2), p.at + Vector3(p.size.x / 2, p.size.y, p.size.z / 2)});
        return out;
    }

    // Stopped on the floor at the place and heading.
    static void place(GroundVehicle& v, const Vector3& at, float yaw)
    { vehicletest::placeStopped(v, at, yaw); }

    static float heading(GroundVehicle& v) { return v.getMainNode()->getOrientation().getYaw().valueDegrees(); }

    static std::vector<Vector3> corners(GroundVehicle& v)
    {
        const Rect r = hullRect(v);
        std::vector<Vector3> out;
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                out.push_back(r.centre + r.xAxis * (sx * r.halfX) + r.zAxis * (sz * r.halfZ));
        return out;
    }

    // One tick; a fault when the prop then stands under the hull.
    static void tick(GroundVehicle& v, const PropKind& prop, float dt, const std::string& what, std::string& faults)
    {
        ASSERT_TRUE(v.update(dt));
        const float depth = overlap(hullRect(v), propRect(prop));
        if (depth > kTolerance && faults.find(what) == std::string::npos) {
            std::ostringstream s;
            s << what << ": the prop stood " << depth << " under the hull at " << v.getMainNode()->getPosition()
              << " heading " << heading(v) << "\n";
            faults += s.str();
        }
    }

    // From the place, a second with the keys held: how far the hull's corners got at most.
    static float press(GroundVehicle& v, const PropKind& prop, const Vector3& at, float yaw, const Keys& keys,
                       float dt, const std::string& what, std::string& faults)
    {
        place(v, at, yaw);
        const std::vector<Vector3> start = corners(v);
        float moved = 0.0f;
        for (float t = 0.0f; t < 1.0f - dt / 2; t += dt) {
            v.accelerateInput = keys.accelerate;
            v.reverseInput = keys.reverse;
            v.steerInput = keys.steer;
            tick(v, prop, dt, what, faults);
            const std::vector<Vector3> now = corners(v);
            for (size_t i = 0; i < now.size(); ++i)
                moved = std::max(moved, Vector3(now[i].x - start[i].x, 0, now[i].z - start[i].z).length());
        }
        return moved;
    }

    // Drives the vehicle at the prop for three seconds, then tries each way out from where it
    // first touched the prop and from where it ended pressed against it.
    void approach(GroundVehicle& v, const PropKind& prop, Approach how, float dt, const std::string& what,
                  std::string& faults)
    {
        const GroundVehiParams& d = *v.getVehicleParams();
        const float halfLength = std::fabs(d.CollPointFLeft.z - d.CollPointBRight.z) / 2;
        const Vector3 face = prop.at + Vector3(0, 0, prop.size.z / 2);  // the long side facing +z
        // A vehicle with heading h faces (-sin h, 0, -cos h).
        float yaw = 0.0f;
        Vector3 start = face + Vector3(0, 0, halfLength + 8.0f);
        switch (how) {
        case Approach::Forward:
            break;
        case Approach::Reverse:
            yaw = 180.0f;
            break;
        case Approach::Glancing: {
            yaw = 30.0f;
            const Vector3 ahead(-std::sin(Ogre::Math::PI / 6), 0, -std::cos(Ogre::Math::PI / 6));
            start = face - ahead * (halfLength + 8.0f);
            break;
        }
        case Approach::EndOn:
            // The end's middle half-way between the old corner and centre probes.
            yaw = 90.0f;
            start = prop.at + Vector3(prop.size.x / 2 + halfLength + 8.0f, 0, std::fabs(d.CollPointFLeft.x) / 2);
            break;
        case Approach::Dash:
            start = face + Vector3(0, 0, halfLength + 12.0f);
            break;
        }
        place(v, start, yaw);
        const Keys in = how == Approach::Reverse ? Keys{0, 1, 0} : Keys{1, 0, 0};
        bool touched = false;
        Vector3 touchedAt;
        float touchedYaw = 0.0f;
        for (float t = 0.0f; t < 3.0f; t += dt) {
            // A dash as the play gives it: one tick of the dash alone, then the drive key.
            const bool dashTick = how == Approach::Dash && t == 0.0f;
            v.dashInput = dashTick ? 1.0f : 0.0f;
            v.accelerateInput = dashTick ? 0.0f : in.accelerate;
            v.reverseInput = in.reverse;
            v.steerInput = 0.0f;
            tick(v, prop, dt, what, faults);
            if (!touched && overlap(hullRect(v), propRect(prop)) > -kContact) {
                touched = true;
                touchedAt = v.getMainNode()->getPosition();
                touchedYaw = heading(v);
            }
        }
        if (!touched) {
            faults += what + ": never came to the prop\n";
            return;
        }
        std::vector<std::pair<Vector3, float>> contacts{{touchedAt, touchedYaw}};
        if (overlap(hullRect(v), propRect(prop)) > -kContact)
            contacts.emplace_back(v.getMainNode()->getPosition(), heading(v));
        // Backing off is the drive key away from the prop: reverse, or forward for a vehicle that
        // backed into it.
        const Keys away = how == Approach::Reverse ? Keys{1, 0, 0} : Keys{0, 1, 0};
        const struct {
            Keys keys;
            const char* name;
        } ways[] = {{away, how == Approach::Reverse ? "W" : "S"}, {{0, 0, 1}, "A"}, {{0, 0, -1}, "D"}};
        for (const auto& [at, h] : contacts)
            for (const auto& way : ways) {
                const std::string from = what + ", then " + way.name;
                const float moved = press(v, prop, at, h, way.keys, dt, from, faults);
                if (moved < 1.0f) {
                    std::ostringstream s;
                    s << from << " from " << at << " heading " << h << ": held, the hull moved " << moved << "\n";
                    faults += s.str();
                }
            }
    }

    GroundVehiParams abrams{"abrams"};
    GroundVehiParams marauder{"marauder"};
};

TEST_F(LowProps, NoneEndsUnderAHullAndEveryWayOutMovesTheVehicle)
{
    for (const PropKind& p : props())
        ASSERT_NE(p.size, Vector3::ZERO) << "no shipped map shows " << p.mesh << " with its blocker";
    std::string faults;
    for (GroundVehiParams* def : {&abrams, &marauder}) {
        GroundVehicle& v = spawnOnGround(def, {0, 0, 0});
        for (float dt : {1.0f / 60, 1.0f / 15})
            for (const PropKind& prop : props())
                for (const auto& a : kApproaches) {
                    std::ostringstream what;
                    what << def->getName() << " " << a.name << " at the " << prop.name << " at " << 1 / dt << " fps";
                    approach(v, prop, a.approach, dt, what.str(), faults);
                }
        destroy(v);
    }
    EXPECT_EQ(faults, "");
}

// One long frame (a quarter second, the frame time's cap) carries a hull slanting at the low wall's
// face a few units into it: the hull slides back off the face, touching it, as on short frames.
// Each point along the slanting side stands deeper than the one before; shifting back by the first
// point's depth alone ran out of tries and crashed, putting the hull back where it was.
TEST_F(LowProps, ALongFrameIntoAFaceAtASlantLeavesTheHullAgainstIt)
{
    const PropKind& wall = props()[1];
    const float face = wall.at.z + wall.size.z / 2;
    std::string faults;
    for (GroundVehiParams* def : {&abrams, &marauder}) {
        GroundVehicle& v = spawnOnGround(def, {0, 0, 0});
        for (bool backing : {false, true})
            for (float slant : {10.0f, 20.0f, 35.0f}) {
                std::ostringstream what;
                what << def->getName() << (backing ? " backing" : " driving") << " at " << slant << " degrees";
                const float yaw = (backing ? 180.0f : 0.0f) + slant;
                place(v, {wall.at.x, 0, face + 10.0f}, yaw);
                float nearest = std::numeric_limits<float>::infinity();
                for (const Vector3& c : corners(v))
                    nearest = std::min(nearest, c.z - face);
                place(v, {wall.at.x, 0, face + 10.0f - (nearest - 1.5f)}, yaw);
                v.setSpeed(backing ? -12.0f : 12.0f);
                v.accelerateInput = backing ? 0.0f : 1.0f;
                v.reverseInput = backing ? 1.0f : 0.0f;
                tick(v, wall, 0.25f, what.str(), faults);
                const float gap = -overlap(hullRect(v), propRect(wall));
                if (!(gap < kContact)) {
                    std::ostringstream s;
                    s << what.str() << ": ended " << gap << " off the face, at " << v.getMainNode()->getPosition()
                      << "\n";
                    faults += s.str();
                }
            }
        destroy(v);
    }
    EXPECT_EQ(faults, "");
}

}  // namespace low_props

// What the data builder makes a map's movement blocker from, checked on the maps of the game tree:
// every prop a map shows near the play area (its nodes' meshes and its static geometry) stands
// behind the blocker wherever a tank's hull could touch it, the blocker keeps to what is drawn,
// and TownNight stands on Town's layout.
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
#include <functional>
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

namespace {

// Across the ground, a convex outline and how far a point lies beyond it (less than 0 inside).
class Outline {
public:
    // The hull of the points' places across the ground.
    explicit Outline(const std::vector<Vector3>& points)
    {
        std::vector<Ogre::Vector2> p;
        for (const Vector3& v : points)
            p.emplace_back(v.x, v.z);
        std::sort(p.begin(), p.end(), [](const auto& a, const auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        const auto turn = [](const Ogre::Vector2& o, const Ogre::Vector2& a, const Ogre::Vector2& b) {
            return (a - o).crossProduct(b - o);
        };
        for (int pass = 0; pass < 2; ++pass) {
            const size_t base = hull_.size();
            for (const Ogre::Vector2& q : p) {
                while (hull_.size() >= base + 2 && turn(hull_[hull_.size() - 2], hull_.back(), q) <= 0.0f)
                    hull_.pop_back();
                hull_.push_back(q);
            }
            hull_.pop_back();
            std::reverse(p.begin(), p.end());
        }
    }
    float beyond(float x, float z) const
    {
        const Ogre::Vector2 q(x, z);
        bool inside = hull_.size() >= 3;
        float nearest = 1e9f;
        for (size_t i = 0; i < hull_.size(); ++i) {
            const Ogre::Vector2 a = hull_[i], b = hull_[(i + 1) % hull_.size()];
            const Ogre::Vector2 ab = b - a;
            inside = inside && ab.crossProduct(q - a) > 0.0f;  // counter-clockwise: inside is to the left
            const float t = std::clamp((q - a).dotProduct(ab) / ab.squaredLength(), 0.0f, 1.0f);
            nearest = std::min(nearest, (a + ab * t).distance(q));
        }
        return inside ? -nearest : nearest;
    }
    // The least of beyond() over the triangle abc, whose corners all lie beyond the outline (0
    // where it reaches the outline or over it) and the point where it is taken.
    float nearestOf(const Ogre::Vector2 (&t)[3], Ogre::Vector2& at) const
    {
        const auto side = [](const Ogre::Vector2& a, const Ogre::Vector2& b, const Ogre::Vector2& p) {
            return (b - a).crossProduct(p - a);
        };
        for (const Ogre::Vector2& h : hull_) {
            const float s0 = side(t[0], t[1], h), s1 = side(t[1], t[2], h), s2 = side(t[2], t[0], h);
            if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) {
                at = h;
                return 0.0f;  // the outline reaches into the triangle
            }
        }
        const auto toSegment = [](const Ogre::Vector2& p, const Ogre::Vector2& a, const Ogre::Vector2& b) {
            const Ogre::Vector2 ab = b - a;
            const float t = std::clamp((p - a).dotProduct(ab) / std::max(ab.squaredLength(), 1e-12f), 0.0f, 1.0f);
            return a + ab * t;
        };
        float nearest = 1e9f;
        for (int e = 0; e < 3; ++e) {
            const Ogre::Vector2 a = t[e], b = t[(e + 1) % 3];
            for (size_t i = 0; i < hull_.size(); ++i) {
                const Ogre::Vector2 c = hull_[i], d = hull_[(i + 1) % hull_.size()];
                const float ac = side(a, b, c), ad = side(a, b, d), ca = side(c, d, a), cb = side(c, d, b);
                if (((ac > 0) != (ad > 0)) && ((ca > 0) != (cb > 0))) {
                    at = a + (b - a) * (ca / (ca - cb));
                    return 0.0f;  // the side crosses the outline
                }
                const std::pair<Ogre::Vector2, Ogre::Vector2> pairs[4] = {
                    {a, toSegment(a, c, d)}, {b, toSegment(b, c, d)}, {toSegment(c, a, b), c}, {toSegment(d, a, b), d}};
                for (const auto& [p, q] : pairs)
                    if (p.distance(q) < nearest) {
                        nearest = p.distance(q);
                        at = p;
                    }
            }
        }
        return nearest;
    }
    bool empty() const { return hull_.size() < 3; }
    const std::vector<Ogre::Vector2>& corners() const { return hull_; }
    // The outline's bounds: x0, z0, x1, z1.
    Ogre::Vector4 bounds() const
    {
        Ogre::Vector4 b(1e9f, 1e9f, -1e9f, -1e9f);
        for (const Ogre::Vector2& h : hull_)
            b = Ogre::Vector4(std::min(b.x, h.x), std::min(b.y, h.y), std::max(b.z, h.x), std::max(b.w, h.y));
        return b;
    }

private:
    std::vector<Ogre::Vector2> hull_;
};

// The outline of the fence as the play placed and scaled it.
Outline fenceOf(const SceneContext& context)
{
    std::vector<Vector3> vertices;
    std::vector<uint32_t> triangles;
    MeshRayCache::extract(*context.borderEntity->getMesh(), context.borderNode->_getDerivedPosition(),
                          context.borderNode->_getDerivedOrientation(), context.borderNode->_getDerivedScale(),
                          vertices, triangles);
    return Outline(vertices);
}

// Whether the triangles, seen from above, cover the middle and the corners of the area (x0, z0,
// x1, z1) and beyond: the ground the whole arena stands on, not a street that crosses it.
bool coversTheArea(const std::vector<Vector3>& v, const std::vector<uint32_t>& t, const Ogre::Vector4& area)
{
    const Ogre::Vector2 middle((area.x + area.z) / 2, (area.y + area.w) / 2);
    for (const Ogre::Vector2 corner : {middle, Ogre::Vector2(area.x, area.y), Ogre::Vector2(area.x, area.w),
                                       Ogre::Vector2(area.z, area.y), Ogre::Vector2(area.z, area.w)}) {
        const Ogre::Vector2 p = middle + (corner - middle) * 1.05f;
        bool covered = false;
        for (size_t i = 0; i + 2 < t.size() && !covered; i += 3) {
            float s[3];
            for (int k = 0; k < 3; ++k) {
                const Vector3& a = v[t[i + k]];
                const Vector3& b = v[t[i + (k + 1) % 3]];
                s[k] = Ogre::Vector2(b.x - a.x, b.z - a.z).crossProduct(Ogre::Vector2(p.x - a.x, p.y - a.z));
            }
            covered = (s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0);
        }
        if (!covered)
            return false;
    }
    return true;
}

// How near a prop may come to the fence on either side: a wall at a hand's width from the glowing
// fence reads as cut by it.
constexpr float kFenceClearance = 1.0f;

// Whether a mesh lies flat on the ground, below a hull's lowest height: the ground itself, and the
// marks on it (streets, paving, rails), which a tank drives over as over the ground.
bool liesFlat(const Ogre::AxisAlignedBox& box)
{
    return box.getMinimum().y > -0.01f && box.getMaximum().y < kHullHeights[0];
}

// A mesh the map shows, as it stands: its world-space triangles and their box.
struct ShownMesh {
    std::string what;
    std::string meshName;
    Vector3 position;
    std::vector<Vector3> v;
    std::vector<uint32_t> t;
    Ogre::AxisAlignedBox box;
};
using MeshVisit = std::function<void(const ShownMesh&)>;

// Every mesh the map shows that has triangles, where it placed it: its nodes' meshes and its
// static instances.
void forEachShownMesh(const SceneCreator& creator, const MeshVisit& visit)
{
    const auto shown = [&](std::string what, const Ogre::Mesh& mesh, const Vector3& position,
                           const Ogre::Quaternion& orientation, const Vector3& scale) {
        ShownMesh m{std::move(what), mesh.getName(), position, {}, {}, {}};
        MeshRayCache::extract(mesh, position, orientation, scale, m.v, m.t);
        if (m.v.empty())
            return;
        for (const Vector3& p : m.v)
            m.box.merge(p);
        visit(m);
    };
    for (const SceneNodeRecord& r : creator.nodeRecords())
        for (const SceneMeshSlot& slot : r.meshes)
            if (r.used && slot.entity)
                shown("node " + r.name, *slot.entity->getMesh(), r.node->_getDerivedPosition(),
                      r.node->_getDerivedOrientation(), r.node->_getDerivedScale());
    for (const StaticGeometryRecord& s : creator.staticRecords())
        if (s.templateEntity)
            for (size_t i = 0; i < s.instances.size(); ++i)
                shown("static geometry " + s.meshName + ", instance " + std::to_string(i + 1),
                      *s.templateEntity->getMesh(), s.instances[i].position, s.instances[i].orientation,
                      s.instances[i].scale);
}

// Whether two convex outlines across the ground overlap: no side of either parts them. With a
// reach, whether they come that near: no side parts them by the reach (near a corner of both, a
// little more); with a reach below 0, whether they reach that far into each other.
template <class A, class B>
bool overlaps(const A& a, const B& b, float reach = 0.0f)
{
    const float hair = -reach;
    const auto partedBySideOf = [hair](const auto& poly, const auto& other) {
        float turn = 0.0f;
        for (size_t i = 0; i < std::size(poly); ++i)
            turn += poly[i].crossProduct(poly[(i + 1) % std::size(poly)]);
        for (size_t i = 0; i < std::size(poly); ++i) {
            const Ogre::Vector2 p = poly[i], side = poly[(i + 1) % std::size(poly)] - p;
            bool parted = true;
            for (const Ogre::Vector2& q : other)  // how far in, along the side's inward normal
                parted = parted && side.crossProduct(q - p) * (turn > 0.0f ? 1.0f : -1.0f) < hair * side.length();
            if (parted)
                return true;
        }
        return false;
    };
    return !partedBySideOf(a, b) && !partedBySideOf(b, a);
}

// A triangle's outline across the ground; false when it stands edge on (a side of a box).
bool outlineOf(const Vector3& a, const Vector3& b, const Vector3& c, Ogre::Vector2 (&out)[3])
{
    out[0] = {a.x, a.z};
    out[1] = {b.x, b.z};
    out[2] = {c.x, c.z};
    return std::fabs((out[1] - out[0]).crossProduct(out[2] - out[0])) >= 1e-6f;
}

}  // namespace

// The fence is where the play ends: a prop it runs through or along reads as cut in two, and half
// of it is play area the tank cannot reach. Every upright mesh a map shows stands wholly inside the
// fence or wholly beyond it, clear of it. What lies flat on the ground (the ground itself, streets,
// paving, rails) runs under it.
TEST_P(PropsNearThePlay, StandWhollyInsideTheFenceOrBeyondIt)
{
    const MapPlay& play = GetParam();
    const SceneContext& context = headless.context;
    ASSERT_TRUE(context.borderEntity && context.borderNode) << play.map << " has no fence";
    const Outline fence = fenceOf(context);
    ASSERT_FALSE(fence.empty());
    const Ogre::Vector4 area = fence.bounds();
    EXPECT_NEAR(area.z - area.x, 200.0f * play.borderScale, 1.0f) << "the fence is not scaled as the play scales it";

    std::string faults;
    int props = 0;
    forEachShownMesh(*headless.creator, [&](const ShownMesh& shown) {
        const std::string& prop = shown.what;
        const Vector3& position = shown.position;
        const std::vector<Vector3>& v = shown.v;
        const std::vector<uint32_t>& t = shown.t;
        ++props;
        if (liesFlat(shown.box))
            return;
        // The fence's distance is convex: a triangle's farthest point is a corner, and so is its
        // nearest unless every corner lies beyond the fence.
        float nearest = 1e9f, farthest = -1e9f;
        Vector3 in, out;
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            Ogre::Vector2 corner[3];
            bool beyond = true;
            for (int k = 0; k < 3; ++k) {
                const Vector3& p = v[t[i + k]];
                corner[k] = Ogre::Vector2(p.x, p.z);
                const float d = fence.beyond(p.x, p.z);
                beyond = beyond && d > 0.0f;
                if (d < nearest) {
                    nearest = d;
                    in = p;
                }
                if (d > farthest) {
                    farthest = d;
                    out = p;
                }
            }
            Ogre::Vector2 at;
            const float d = beyond ? fence.nearestOf(corner, at) : 1e9f;
            if (d < nearest) {
                nearest = d;
                in = Vector3(at.x, v[t[i]].y, at.y);
            }
        }
        if (farthest > -kFenceClearance && nearest < kFenceClearance) {
            std::ostringstream s;
            s << prop << " (" << shown.meshName << ") at " << position << " reaches from " << in << " ("
              << nearest << " from the fence) to " << out << " (" << farthest << ")\n";
            faults += s.str();
        }
    });
    EXPECT_GT(props, 1) << play.map << " shows no prop";
    EXPECT_EQ(faults, "") << play.map << " at border scale " << play.borderScale;
}

namespace {

// The triangles cut to the heights from `low` to `top`: the corners of what is left of each.
std::vector<Vector3> betweenHeights(const std::vector<Vector3>& v, const std::vector<uint32_t>& t, float low,
                                    float top)
{
    std::vector<Vector3> out;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        std::vector<Vector3> part = {v[t[i]], v[t[i + 1]], v[t[i + 2]]};
        for (const float side : {1.0f, -1.0f}) {  // cut below the lowest height, then above the top
            const auto above = [&](const Vector3& p) { return side > 0.0f ? p.y - low : top - p.y; };
            std::vector<Vector3> kept;
            for (size_t k = 0; k < part.size(); ++k) {
                const Vector3& a = part[k];
                const Vector3& b = part[(k + 1) % part.size()];
                const float da = above(a), db = above(b);
                if (da >= 0.0f)
                    kept.push_back(a);
                if ((da >= 0.0f) != (db >= 0.0f))
                    kept.push_back(a + (b - a) * (da / (da - db)));
            }
            part.swap(kept);
        }
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The triangles cut to the heights a tank's hull stands at, from its lowest to its top.
std::vector<Vector3> atHullHeights(const std::vector<Vector3>& v, const std::vector<uint32_t>& t)
{
    return betweenHeights(v, t, kHullHeights[0], kHullHeights[std::size(kHullHeights) - 1]);
}

// The triangles in pieces: those that share a corner are one piece (a box or prism of the blocker).
std::vector<std::vector<uint32_t>> piecesOf(const std::vector<Vector3>& v, const std::vector<uint32_t>& t)
{
    std::vector<size_t> up(t.size() / 3);
    for (size_t i = 0; i < up.size(); ++i)
        up[i] = i;
    const std::function<size_t(size_t)> root = [&](size_t i) { return up[i] == i ? i : up[i] = root(up[i]); };
    std::map<std::array<long, 3>, size_t> firstAt;
    for (size_t i = 0; i < t.size(); ++i) {
        const Vector3& p = v[t[i]];
        const std::array<long, 3> key = {std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000)};
        const auto [it, fresh] = firstAt.emplace(key, i / 3);
        if (!fresh)
            up[root(i / 3)] = root(it->second);
    }
    std::map<size_t, std::vector<uint32_t>> pieces;
    for (size_t i = 0; i < up.size(); ++i) {
        std::vector<uint32_t>& piece = pieces[root(i)];
        piece.insert(piece.end(), {t[3 * i], t[3 * i + 1], t[3 * i + 2]});
    }
    std::vector<std::vector<uint32_t>> out;
    for (auto& [first, piece] : pieces)
        out.push_back(std::move(piece));
    return out;
}

// An outline across the ground and what it is of.
struct NamedOutline {
    std::string what;
    Outline outline;
};

// How far the outline's sides come beyond all of the others at most, and where.
float farthestBeyond(const Outline& outline, const std::vector<NamedOutline>& others, Ogre::Vector2& at)
{
    constexpr float kStep = 0.25f;  // between the points taken along a side
    float farthest = -1e9f;
    const std::vector<Ogre::Vector2>& c = outline.corners();
    for (size_t i = 0; i < c.size(); ++i) {
        const Ogre::Vector2 a = c[i], b = c[(i + 1) % c.size()];
        const int steps = std::max(1, static_cast<int>(std::ceil(a.distance(b) / kStep)));
        for (int k = 0; k < steps; ++k) {
            const Ogre::Vector2 p = a + (b - a) * (static_cast<float>(k) / steps);
            float nearest = 1e9f;
            for (const NamedOutline& o : others)
                nearest = std::min(nearest, o.outline.beyond(p.x, p.y));
            if (nearest > farthest) {
                farthest = nearest;
                at = p;
            }
        }
    }
    return farthest;
}

}  // namespace

// A tank stops where the blocker is, and the player sees it stop at what is drawn: inside the
// fence, at the heights a hull stands at, each prop's outline lies within a unit of the blocker's,
// both ways. A blocker that stands off a prop (a box round a round basin) stops the tank short of
// what it sees; a prop that stands out of its blocker takes the tank's nose inside it.
TEST_P(PropsNearThePlay, StandWithinAUnitOfTheBlockerRoundThem)
{
    constexpr float kNear = 1.0f;
    const MapPlay& play = GetParam();
    const SceneContext& context = headless.context;
    ASSERT_TRUE(context.borderEntity && context.borderNode) << play.map << " has no fence";
    const Outline fence = fenceOf(context);
    ASSERT_FALSE(fence.empty());
    const auto inside = [&](const std::vector<Vector3>& v) {
        return std::all_of(v.begin(), v.end(), [&](const Vector3& p) { return fence.beyond(p.x, p.z) < 0.0f; });
    };

    std::vector<NamedOutline> drawn;
    forEachShownMesh(*headless.creator, [&](const ShownMesh& shown) {
        if (liesFlat(shown.box) || !inside(shown.v))
            return;
        Outline outline(atHullHeights(shown.v, shown.t));
        if (!outline.empty())
            drawn.push_back({shown.what + " (" + shown.meshName + ")", std::move(outline)});
    });
    if (drawn.empty())
        GTEST_SKIP() << play.map << " shows nothing a hull could touch inside its fence";
    ASSERT_NE(context.movementBlocker, nullptr) << play.map << " shows props inside its fence and has no blocker";

    std::vector<Vector3> v;
    std::vector<uint32_t> t;
    const Ogre::Node* node = context.movementBlocker->getParentNode();
    ASSERT_NE(node, nullptr);
    MeshRayCache::extract(*context.movementBlocker->getMesh(), node->_getDerivedPosition(),
                          node->_getDerivedOrientation(), node->_getDerivedScale(), v, t);
    std::vector<NamedOutline> blockers;
    for (const std::vector<uint32_t>& piece : piecesOf(v, t)) {
        std::vector<Vector3> corners;
        for (uint32_t i : piece)
            corners.push_back(v[i]);
        Outline outline(atHullHeights(v, piece));
        if (!inside(corners) || outline.empty())
            continue;
        const Ogre::Vector4 b = outline.bounds();
        std::ostringstream what;
        what << "the blocker over x " << b.x << " to " << b.z << ", z " << b.y << " to " << b.w;
        blockers.push_back({what.str(), std::move(outline)});
    }

    std::ostringstream faults;
    Ogre::Vector2 at;
    for (const NamedOutline& prop : drawn) {
        const float d = farthestBeyond(prop.outline, blockers, at);
        if (d > kNear)
            faults << prop.what << " stands " << d << " out of any blocker at (" << at.x << ", " << at.y << ")\n";
    }
    for (const NamedOutline& blocker : blockers) {
        const float d = farthestBeyond(blocker.outline, drawn, at);
        if (d > kNear)
            faults << blocker.what << " stands " << d << " off anything drawn at (" << at.x << ", " << at.y << ")\n";
    }
    EXPECT_EQ(faults.str(), "") << play.map << " at border scale " << play.borderScale;
}

// A prop drawn through another (a lamp post rising through a stall's roof) reads as a fault of the
// world, and a tank shows where the two meet. Inside the fence, no two props overlap: each is cut
// into layers from a hull's lowest height to its top, and at no height does the outline of one
// reach into another's by more than a hair. A layer's outline is the hull of what the prop shows
// there, so a prop under another's roof, between its posts, is in it too.
TEST_P(PropsNearThePlay, StandClearOfEachOtherInsideTheFence)
{
    constexpr float kLayer = 0.5f;   // the layers' depth
    constexpr float kHair = 0.01f;   // two props this far into each other only touch
    const MapPlay& play = GetParam();
    const SceneContext& context = headless.context;
    ASSERT_TRUE(context.borderEntity && context.borderNode) << play.map << " has no fence";
    const Outline fence = fenceOf(context);
    ASSERT_FALSE(fence.empty());

    struct Layered {
        std::string what;
        std::map<int, Outline> layers;  // by their index from the lowest up
    };
    std::vector<Layered> props;
    forEachShownMesh(*headless.creator, [&](const ShownMesh& shown) {
        const auto inside = [&](const Vector3& p) { return fence.beyond(p.x, p.z) < 0.0f; };
        if (liesFlat(shown.box) || !std::all_of(shown.v.begin(), shown.v.end(), inside))
            return;
        // The meshes of one node are one prop.
        if (props.empty() || props.back().what != shown.what)
            props.push_back({shown.what, {}});
        Layered& prop = props.back();
        const int layers = static_cast<int>(std::ceil((shown.box.getMaximum().y - kHullHeights[0]) / kLayer));
        for (int i = 0; i < layers; ++i) {
            const float low = kHullHeights[0] + i * kLayer;
            std::vector<Vector3> cut = betweenHeights(shown.v, shown.t, low, low + kLayer);
            const auto had = prop.layers.find(i);
            if (had != prop.layers.end())
                for (const Ogre::Vector2& c : had->second.corners())
                    cut.emplace_back(c.x, low, c.y);
            Outline outline(cut);
            if (!outline.empty())
                prop.layers.insert_or_assign(i, std::move(outline));
        }
    });
    if (props.size() < 2)
        GTEST_SKIP() << play.map << " shows fewer than two props inside its fence";

    std::ostringstream faults;
    for (size_t a = 0; a < props.size(); ++a)
        for (size_t b = a + 1; b < props.size(); ++b)
            for (const auto& [layer, outline] : props[a].layers) {
                const auto other = props[b].layers.find(layer);
                if (other == props[b].layers.end() ||
                    !overlaps(outline.corners(), other->second.corners(), -kHair))
                    continue;
                const float low = kHullHeights[0] + layer * kLayer;
                faults << props[a].what << " and " << props[b].what << " stand through each other between heights "
                       << low << " and " << low + kLayer << "\n";
                break;
            }
    EXPECT_EQ(faults.str(), "") << play.map << " at border scale " << play.borderScale;
}

// A gap narrower than a tank, between two blockers or between a blocker and the fence, takes the
// nose of a tank that steers into it and can hold it there. Every upright side of the movement
// blocker inside the fence either touches the next blocker or faces a tank's width of open ground.
TEST_P(PropsNearThePlay, LeaveNoGapThatTakesATanksNose)
{
    constexpr float kTankWidth = 3.4f;  // the hull's probes stand 1.7 each side of its middle
    constexpr float kTouching = 0.05f;  // blockers this near are one
    const MapPlay& play = GetParam();
    const SceneContext& context = headless.context;
    ASSERT_TRUE(context.movementBlocker && context.movementBlocker->getParentSceneNode())
        << play.map << " has no movement blocker";
    const Ogre::SceneNode& node = *context.movementBlocker->getParentSceneNode();
    std::vector<Vector3> v;
    std::vector<uint32_t> t;
    MeshRayCache::extract(*context.movementBlocker->getMesh(), node._getDerivedPosition(),
                          node._getDerivedOrientation(), node._getDerivedScale(), v, t);
    ASSERT_TRUE(context.borderEntity && context.borderNode) << play.map << " has no fence";
    const Outline fence = fenceOf(context);
    std::set<std::string> faults;
    size_t checked = 0;
    for (const SidePoint& p : sidesAtHullHeight(v, t)) {
        if (fence.beyond(p.at.x, p.at.z) > 0.0f)
            continue;
        ++checked;
        const Vector3 from = p.at + p.out * 0.01f;
        float gap = 1e9f, closest = -10.0f;
        const char* what = "the fence";
        Vector3 hit;
        if (raycastBorder(&headless.world->damage(), from, p.out, closest, hit, kTankWidth))
            gap = closest;
        closest = -10.0f;
        if (raycastMoveBlock(&headless.world->damage(), from, p.out, closest, hit, kTankWidth) && closest < gap) {
            gap = closest;
            what = "another blocker";
        }
        if (gap > kTouching && gap < kTankWidth) {
            std::ostringstream s;
            s << "the side at (" << std::round(p.at.x) << ", " << std::round(p.at.z) << ") faces " << what << " "
              << gap << " away\n";
            faults.insert(s.str());
        }
    }
    EXPECT_GT(checked, 0u) << play.map << " has no blocker inside the fence";
    std::string listed;
    for (const std::string& f : faults)
        listed += f;
    EXPECT_EQ(listed, "") << play.map << " at border scale " << play.borderScale;
}

// The streets and the paving of a town, the rails of a yard, run whole under the fence as the
// ground does: what of them shows inside the fence and just beyond it is one piece. A street cut
// short of the fence leaves a strip of grass between it and its next piece, at the fence or inside
// it. Every map lays a street or a track across its arena.
TEST_P(PropsNearThePlay, LayTheirStreetsAndRailsInOnePiece)
{
    constexpr float kCell = 0.5f;    // the ground is looked at in squares this wide
    constexpr float kBeyond = 5.0f;  // how far beyond the fence the piece is followed
    const MapPlay& play = GetParam();
    const SceneContext& context = headless.context;
    ASSERT_TRUE(context.borderEntity && context.borderNode) << play.map << " has no fence";
    const Outline fence = fenceOf(context);
    ASSERT_FALSE(fence.empty());
    const Ogre::Vector4 bounds = fence.bounds();
    const Ogre::Vector2 origin(bounds.x - kBeyond, bounds.y - kBeyond);
    const int columns = static_cast<int>(std::ceil((bounds.z - bounds.x + 2 * kBeyond) / kCell));
    const int rows = static_cast<int>(std::ceil((bounds.w - bounds.y + 2 * kBeyond) / kCell));
    const auto cellLow = [&](int c, int r) { return origin + Ogre::Vector2(c * kCell, r * kCell); };
    std::vector<char> looked(static_cast<size_t>(columns * rows)), marked(looked.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const Ogre::Vector2 middle = cellLow(c, r) + Ogre::Vector2(kCell / 2, kCell / 2);
            looked[r * columns + c] = fence.beyond(middle.x, middle.y) <= kBeyond;
        }

    std::string marks;
    forEachShownMesh(*headless.creator, [&](const ShownMesh& shown) {
        const std::vector<Vector3>& v = shown.v;
        const std::vector<uint32_t>& t = shown.t;
        if (!liesFlat(shown.box) || coversTheArea(v, t, bounds))
            return;  // upright, or the ground
        marks += " " + shown.what + " (" + shown.meshName + ")";
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            Ogre::Vector2 tri[3];
            if (!outlineOf(v[t[i]], v[t[i + 1]], v[t[i + 2]], tri))
                continue;
            const auto cell = [&](float at, float from) { return static_cast<int>(std::floor((at - from) / kCell)); };
            const int c0 = std::max(0, cell(std::min({tri[0].x, tri[1].x, tri[2].x}), origin.x));
            const int c1 = std::min(columns - 1, cell(std::max({tri[0].x, tri[1].x, tri[2].x}), origin.x));
            const int r0 = std::max(0, cell(std::min({tri[0].y, tri[1].y, tri[2].y}), origin.y));
            const int r1 = std::min(rows - 1, cell(std::max({tri[0].y, tri[1].y, tri[2].y}), origin.y));
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    if (looked[r * columns + c] && !marked[r * columns + c]) {
                        const Ogre::Vector2 low = cellLow(c, r);
                        const Ogre::Vector2 square[4] = {low, low + Ogre::Vector2(kCell, 0),
                                                         low + Ogre::Vector2(kCell, kCell),
                                                         low + Ogre::Vector2(0, kCell)};
                        marked[r * columns + c] = overlaps(tri, square);
                    }
        }
    });

    // The pieces: marked squares joined side to side, each told by its bounds.
    std::ostringstream pieces;
    int count = 0;
    std::vector<int> stack;
    for (int start = 0; start < columns * rows; ++start) {
        if (!marked[start])
            continue;
        ++count;
        int c0 = columns, c1 = -1, r0 = rows, r1 = -1;
        marked[start] = 0;
        stack.push_back(start);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int c = at % columns, r = at / columns;
            c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
            static constexpr int kSides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& side : kSides) {
                const int nc = c + side[0], nr = r + side[1];
                if (nc >= 0 && nc < columns && nr >= 0 && nr < rows && marked[nr * columns + nc]) {
                    marked[nr * columns + nc] = 0;
                    stack.push_back(nr * columns + nc);
                }
            }
        }
        const Ogre::Vector2 low = cellLow(c0, r0), high = cellLow(c1 + 1, r1 + 1);
        pieces << "\n  x " << low.x << " to " << high.x << ", z " << low.y << " to " << high.y;
    }
    EXPECT_EQ(count, 1) << play.map << " at border scale " << play.borderScale << " lays its streets and rails in "
                        << count << " pieces inside the fence and " << kBeyond << " beyond it:" << pieces.str()
                        << "\nfrom" << marks;
}

// The streets are the ways a tank races along: from the start up to the square, across it and on,
// under the fence. No lamp stands on one: each stands beside its street, its post clear of the way
// by as much as its blocker reaches round it. The ways are what lies flat on the ground and runs on
// beyond the fence (the square's paving lies inside it); a lamp is its post and head, above a
// hull's lowest height (its pool of light at night lies flat on the street).
TEST_P(PropsNearThePlay, StandTheirLampsBesideTheStreets)
{
    constexpr float kClear = 1.0f;  // the post's blocker reaches this far from its middle
    const MapPlay& play = GetParam();
    ASSERT_TRUE(headless.context.borderEntity && headless.context.borderNode) << play.map << " has no fence";
    const Outline fence = fenceOf(headless.context);
    const Ogre::Vector4 bounds = fence.bounds();
    std::vector<std::array<Ogre::Vector2, 3>> ways;
    struct Lamp {
        std::string what;
        std::vector<std::array<Ogre::Vector2, 3>> outline;
    };
    std::vector<Lamp> lamps;
    forEachShownMesh(*headless.creator, [&](const ShownMesh& shown) {
        const std::vector<Vector3>& v = shown.v;
        const std::vector<uint32_t>& t = shown.t;
        const bool beyond =
            std::any_of(v.begin(), v.end(), [&](const Vector3& p) { return fence.beyond(p.x, p.z) > 0.0f; });
        const bool way = liesFlat(shown.box) && beyond && !coversTheArea(v, t, bounds);
        const bool lamp = shown.meshName.find("lamp") != std::string::npos;
        if (lamp)
            lamps.push_back({shown.what + " at (" + std::to_string(std::lround(shown.position.x)) + ", " +
                                 std::to_string(std::lround(shown.position.z)) + ")",
                             {}});
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            Ogre::Vector2 tri[3];
            if (!outlineOf(v[t[i]], v[t[i + 1]], v[t[i + 2]], tri))
                continue;
            if (way)
                ways.push_back({tri[0], tri[1], tri[2]});
            else if (lamp && std::max({v[t[i]].y, v[t[i + 1]].y, v[t[i + 2]].y}) >= kHullHeights[0])
                lamps.back().outline.push_back({tri[0], tri[1], tri[2]});
        }
    });
    if (lamps.empty())
        GTEST_SKIP() << play.map << " shows no lamp";
    ASSERT_FALSE(ways.empty()) << play.map << " shows lamps and no street";
    std::string faults;
    for (const Lamp& lamp : lamps) {
        EXPECT_FALSE(lamp.outline.empty()) << lamp.what << " has no post";
        const auto onAWay = [&](const std::array<Ogre::Vector2, 3>& part) {
            const Ogre::Vector2 p[3] = {part[0], part[1], part[2]};
            return std::any_of(ways.begin(), ways.end(), [&](const std::array<Ogre::Vector2, 3>& way) {
                const Ogre::Vector2 w[3] = {way[0], way[1], way[2]};
                return overlaps(p, w, kClear);
            });
        };
        if (std::any_of(lamp.outline.begin(), lamp.outline.end(), onAWay))
            faults += lamp.what + " stands on a street, or nearer it than its blocker reaches\n";
    }
    EXPECT_EQ(faults, "") << play.map << " at border scale " << play.borderScale;
}

INSTANTIATE_TEST_SUITE_P(AtEachScale, PropsNearThePlay,
                         ::testing::ValuesIn(testsupport::mapPlays(testsupport::gameTreeDir())),
                         [](const ::testing::TestParamInfo<MapPlay>& info) {
                             return testsupport::mapPlayName(info.param);
                         });

namespace {

// A tank on Town's ground, driven by its keys a tick at a time.
class TownDrive : public ::testing::Test {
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

    // How the tank stopped at a place and heading is held there, "" when it is not: backing off
    // covers a tank's length, and (unless `turns` is false) each steering key turns it 45
    // degrees, in a second.
    std::string held(const Vector3& stopped, float heading, float frame, bool turns = true)
    {
        const GroundVehiParams& hull = *tank->getVehicleParams();
        const float length = std::fabs(hull.CollPointFLeft.z - hull.CollPointBRight.z);
        std::string faults;
        place(stopped, heading);
        tank->reverseInput = 1.0f;
        for (float t = 0.0f; t < 1.0f; t += frame)
            tank->update(frame);
        if (tank->getMainNode()->getPosition().distance(stopped) < length)
            faults += "held: backing off did not cover a tank's length\n";
        for (float steer : {1.0f, -1.0f}) {
            if (!turns)
                break;
            place(stopped, heading);
            tank->steerInput = steer;
            float turned = 0.0f, last = heading;
            for (float t = 0.0f; t < 1.0f; t += frame) {
                tank->update(frame);
                const float now = tank->getMainNode()->getOrientation().getYaw().valueDegrees();
                turned += std::remainder(now - last, 360.0f);
                last = now;
            }
            if (std::fabs(turned) < 45.0f)
                faults += steer > 0 ? "held turning left\n" : "held turning right\n";
        }
        return faults;
    }

    const bool nullOutput = testsupport::useNullSoundOutput();
    testsupport::TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};
    HeadlessWorld headless{options()};
    GroundVehicle* tank = dynamic_cast<GroundVehicle*>(
        headless.world->objects().spawnByName("abrams", {0, 2, 0}, 2, GameObjectKind::GroundVehicle));
};

class LampPosts : public TownDrive {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;
};

class Fountain : public TownDrive {};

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
                const std::string stuck = held(stopped, heading, kFrame);
                if (!stuck.empty())
                    faults += at.str() + stuck;
            }
    EXPECT_EQ(faults, "");
}

// The fountain's basin is round. Driven at from every side, head on and off its middle, at 60 and
// 15 frames a second, a tank never stands over the basin; wherever its way in is clear it comes up
// to the rim, its hull within a unit of it (a box round the basin stopped it up to 3 short on the
// diagonal); and it is never held there: it backs off, and turns where no other prop is in reach.
TEST_F(Fountain, StopsATankAtItsRimAndNeverHoldsIt)
{
    ASSERT_NE(tank, nullptr);
    // The basin as the map shows it: its middle, and its rim, the farthest of its mesh across the
    // ground.
    Vector3 centre;
    float rim = 0.0f;
    for (const SceneNodeRecord& r : headless.creator->nodeRecords())
        for (const SceneMeshSlot& slot : r.meshes)
            if (r.used && slot.entity && slot.meshName == "town_fountain.mesh") {
                std::vector<Vector3> v;
                std::vector<uint32_t> t;
                centre = r.node->_getDerivedPosition();
                MeshRayCache::extract(*slot.entity->getMesh(), centre, r.node->_getDerivedOrientation(),
                                      r.node->_getDerivedScale(), v, t);
                for (const Vector3& p : v)
                    rim = std::max(rim, Ogre::Vector2(p.x - centre.x, p.z - centre.z).length());
            }
    ASSERT_GT(rim, 1.0f) << "Town shows no fountain";
    const GroundVehiParams& hull = *tank->getVehicleParams();
    const float halfWidth = std::fabs(hull.CollPointFLeft.x);
    const float front = hull.CollPointFLeft.z, back = hull.CollPointBRight.z;
    // From the hull's outline to the rim, across the ground: less than 0 when the hull stands over
    // the basin.
    const auto gap = [&] {
        const Ogre::SceneNode* node = tank->getMainNode();
        const Vector3 local = node->getOrientation().Inverse() * (centre - node->getPosition());
        const float dx = std::max(std::fabs(local.x) - halfWidth, 0.0f);
        const float dz = std::max({local.z - front, back - local.z, 0.0f});
        return std::sqrt(dx * dx + dz * dz) - rim;
    };
    const float halfLength = std::fabs(front - back) / 2;
    const float halfDiagonal = std::hypot(halfLength, halfWidth);
    // Where the other props stand at a hull's heights: points along their outlines.
    std::vector<Ogre::Vector2> others;
    forEachShownMesh(*headless.creator, [&](const ShownMesh& shown) {
        if (liesFlat(shown.box) || shown.meshName == "town_fountain.mesh")
            return;
        const Outline outline(atHullHeights(shown.v, shown.t));
        const std::vector<Ogre::Vector2>& c = outline.corners();
        for (size_t i = 0; i < c.size(); ++i)
            for (float k = 0.0f; k < 1.0f; k += 0.25f / std::max(c[i].distance(c[(i + 1) % c.size()]), 0.25f))
                others.push_back(c[i] + (c[(i + 1) % c.size()] - c[i]) * k);
    });
    std::string faults;
    int reached = 0;  // the approaches with a clear way in
    for (float frame : {1.0f / 60.0f, 1.0f / 15.0f})
        for (float yaw = 0.0f; yaw < 360.0f; yaw += 22.5f)
            for (float off : {0.0f, 3.5f, 6.0f}) {
                const Ogre::Quaternion turn(Ogre::Degree(yaw), Vector3::UNIT_Y);
                // Vehicles face -z: the start is 12 beyond the rim and `off` to the side.
                const Vector3 start = centre + turn * Vector3::UNIT_Z * (rim + 12.0f) + turn * Vector3::UNIT_X * off;
                std::ostringstream at;
                at << 1.0f / frame << " frames a second, heading " << yaw << ", " << off << " off the middle: ";
                // The way in is clear when no other prop stands in the hull's way to the middle.
                const Ogre::Vector2 ahead(-std::sin(Ogre::Degree(yaw).valueRadians()),
                                          -std::cos(Ogre::Degree(yaw).valueRadians()));
                const bool clear = std::none_of(others.begin(), others.end(), [&](const Ogre::Vector2& p) {
                    const Ogre::Vector2 d = p - Ogre::Vector2(start.x, start.z);
                    const float along = d.dotProduct(ahead);
                    return along > -halfLength && along < rim + 12.0f && std::fabs(d.crossProduct(ahead)) < halfWidth + 0.5f;
                });
                place(start, yaw);
                tank->accelerateInput = 1.0f;
                float nearest = 1e9f;
                Vector3 contact;
                float heading = yaw;
                for (float t = 0.0f; t < 3.0f; t += frame) {
                    tank->update(frame);
                    if (gap() < nearest) {
                        nearest = gap();
                        contact = tank->getMainNode()->getPosition();
                        heading = tank->getMainNode()->getOrientation().getYaw().valueDegrees();
                    }
                }
                // The rim is drawn with straight sides between its corners, which stand up to
                // 0.06 inside the circle through them.
                if (nearest < -0.1f)
                    faults += at.str() + "the hull stood " + std::to_string(-nearest) + " over the basin\n";
                if (!clear)
                    continue;  // stopped by another prop
                ++reached;
                if (nearest > 1.0f) {
                    faults += at.str() + "the tank stopped " + std::to_string(nearest) + " short of the rim\n";
                    continue;
                }
                // Between the basin and another prop a tank's width away it fits, and need not
                // have room to turn.
                const bool room = std::none_of(others.begin(), others.end(), [&](const Ogre::Vector2& p) {
                    return p.distance(Ogre::Vector2(contact.x, contact.z)) < halfDiagonal + 0.5f;
                });
                const std::string stuck = held(contact, heading, frame, room);
                if (!stuck.empty())
                    faults += at.str() + stuck;
            }
    EXPECT_EQ(faults, "");
    EXPECT_GT(reached, 0) << "no way to the fountain was clear";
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

namespace {

void expectStandsOn(const std::string& dayName, const std::string& nightName)
{
    MapData day, night;
    ASSERT_TRUE(readMap(dayName, day));
    ASSERT_TRUE(readMap(nightName, night));
    ASSERT_FALSE(day.nodes.empty());

    std::map<std::string, const MapData::Node*> nightNodes;
    for (const MapData::Node& n : night.nodes)
        EXPECT_TRUE(nightNodes.emplace(n.name, &n).second) << nightName << " has two nodes " << n.name;
    for (const MapData::Node& d : day.nodes) {
        const auto found = nightNodes.find(d.name);
        if (found == nightNodes.end()) {
            ADD_FAILURE() << dayName << "'s node " << d.name << " is missing from " << nightName;
            continue;
        }
        const MapData::Node& n = *found->second;
        const auto same = [&](const char* field, const auto& inDay, const auto& inNight) {
            EXPECT_EQ(inNight, inDay) << nightName << "'s node " << d.name << " differs from " << dayName << "'s in " << field;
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
                ADD_FAILURE() << nightName << "'s node " << d.name << " lacks the mesh " << dm.entityName;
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
                << nightName << "'s node " << d.name << " lacks the reactor " << reactor;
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
            const std::string which = dayName + "'s static geometry " + ds.name + ", instance " + std::to_string(i + 1) +
                                      " (" + ds.meshName + ")";
            if (!match) {
                ADD_FAILURE() << which << ": no instance of its mesh stands at stMesh_pos " << di.position
                              << " in " << nightName;
                continue;
            }
            EXPECT_EQ(match->orientation, di.orientation) << which << ": " << nightName << "'s stMesh_yaw differs";
            EXPECT_EQ(match->scale, di.scale) << which << ": " << nightName << "'s stMesh_scale differs";
        }
    }

    // The collision: what blocks and carries a tank under does so over too.
    static const char* const kKeys[7] = {"MovBlockMesh",  "ProjBlockMesh", "MovFloor1Mesh", "MovFloor2Mesh",
                                         "MovFloor3Mesh", "MovFloor4Mesh", "ProjFloorMesh"};
    for (int slot = 0; slot < 7; ++slot) {
        const std::string& d = day.collisionMeshes[slot];
        const std::string& n = night.collisionMeshes[slot];
        if (d.empty() || n.empty()) {
            EXPECT_EQ(n.empty(), d.empty()) << "[Colisions] " << kKeys[slot] << ": " << dayName << "'s '" << d << "', "
                                            << nightName << "'s '" << n << "'";
            continue;
        }
        const auto dayTriangles = trianglesOf(d);
        const auto nightTriangles = trianglesOf(n);
        ASSERT_FALSE(dayTriangles.empty()) << d;
        const auto inNight = [&](const auto& t) { return nightTriangles.count(t) > 0; };
        const auto kept = static_cast<size_t>(std::count_if(dayTriangles.begin(), dayTriangles.end(), inNight));
        EXPECT_EQ(kept, dayTriangles.size())
            << "[Colisions] " << kKeys[slot] << ": " << nightName << "'s " << n << " lacks triangles of " << d;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(night.floorReactors[i], day.floorReactors[i]) << "[Colisions] FloorReac" << i + 1;
}

}  // namespace

// TownNight is Town at night, and TownNightRally is TownNight with the rally's lights: a designer
// edits the map files apart, and a change to the day town's layout must reach the others too.
// Every node of the map under (by name) stands in the one over it with the same place, turn, scale
// and meshes, every static instance stands there with its mesh (or the mesh's night form), and the
// collision over holds all of the collision under. A map may add nodes, meshes, reactors and
// static instances of its own.
TEST(TownNight, StandsOnTownsLayoutAndTheRallysTownOnTownNights)
{
    testsupport::ScopedWorkDir cwd{testsupport::gameTreeDir() + "/Bin/Game"};
    testsupport::HeadlessOgre engine;
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(testsupport::gameTreeDir() + "/Data/Meshes",
                                                                  "FileSystem", "NightTown");
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("NightTown");
    for (const auto& [under, over] : {std::pair<const char*, const char*>{"Town", "TownNight"}, {"TownNight", "TownNightRally"}}) {
        SCOPED_TRACE(std::string(over) + " on " + under);
        expectStandsOn(under, over);
    }
}
}  // namespace prop_blockers

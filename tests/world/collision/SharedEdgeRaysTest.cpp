// Rays through the corners and edges that a map's collision triangles share, on every map at each
// border scale: the fence, the movement blocker and the other collision bodies, as the scene
// creator built them. A ray aimed exactly at a point where the surface continues on every side
// must hit it, whatever triangle of those meeting there takes the hit.
#include "core/SceneContext.h"
#include "headless/MapPlays.h"
#include "support/MapPlayWorld.h"
#include "world/collision/CollisionRays.h"
#include "world/collision/MeshRayCache.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace shared_edge_rays {

using Ogre::Vector3;
using testsupport::MapPlay;

namespace {

constexpr float kReaches[] = {6.0f, 90.0f};  // how far before the point a ray starts
constexpr float kFacing = 0.05f;  // a triangle faces a ray when its normal meets it at least this much

using Key = std::tuple<float, float, float>;
Key keyOf(const Vector3& v) { return {v.x, v.y, v.z}; }

// One collision body's triangles in the world, with the triangles meeting at each corner and each
// edge (found by position: a mesh may repeat a corner for each face).
class Surface {
public:
    explicit Surface(Ogre::Entity* entity)
    {
        const Ogre::Node* node = entity->getParentNode();
        MeshRayCache::extract(*entity->getMesh(), node->_getDerivedPosition(), node->_getDerivedOrientation(),
                              node->getScale(), vertices_, indices_);
        for (uint32_t t = 0; t < indices_.size() / 3; ++t) {
            const Vector3 &a = corner(t, 0), &b = corner(t, 1), &c = corner(t, 2);
            const Vector3 n = (b - a).crossProduct(c - a);
            normals_.push_back(n.isZeroLength() ? Vector3::ZERO : n.normalisedCopy());
            for (int k = 0; k < 3; ++k) {
                atCorner_[keyOf(corner(t, k))].push_back(t);
                const Key from = keyOf(corner(t, k)), to = keyOf(corner(t, (k + 1) % 3));
                atEdge_[std::min(from, to)].push_back({t, std::max(from, to)});
            }
        }
    }

    // Calls check(point, triangles meeting there, what) for every corner and every edge midpoint.
    void eachPoint(const std::function<void(const Vector3&, const std::vector<uint32_t>&, const char*)>& check) const
    {
        for (const auto& [key, triangles] : atCorner_)
            check(Vector3(std::get<0>(key), std::get<1>(key), std::get<2>(key)), triangles, "corner");
        for (const auto& [from, uses] : atEdge_) {
            std::map<Key, std::vector<uint32_t>> byEnd;
            for (const auto& [t, to] : uses)
                byEnd[to].push_back(t);
            const Vector3 a(std::get<0>(from), std::get<1>(from), std::get<2>(from));
            for (const auto& [to, triangles] : byEnd)
                check((a + Vector3(std::get<0>(to), std::get<1>(to), std::get<2>(to))) * 0.5f, triangles, "edge");
        }
    }

    // Whether the triangles that meet at p and face along d cover every side of p as the ray sees
    // them: each edge running out of p among them is matched by one running into p, so their
    // projections close round p. On a surface's rim a ray through p may rightly pass beside it.
    bool surrounds(const Vector3& p, const std::vector<uint32_t>& triangles, const Vector3& d) const
    {
        std::map<Key, int> balance;
        bool any = false;
        for (uint32_t t : triangles) {
            if (normals_[t].dotProduct(d) > -kFacing)
                continue;
            any = true;
            for (int k = 0; k < 3; ++k) {
                const Vector3 &from = corner(t, k), &to = corner(t, (k + 1) % 3);
                // An edge through p (a corner's two edges, or the edge p is the middle of).
                const bool endsAtP = from == p || to == p;
                const bool throughP = ((from + to) * 0.5f) == p;
                if (!endsAtP && !throughP)
                    continue;
                if (throughP && !endsAtP) {
                    balance[std::min(keyOf(from), keyOf(to))] += keyOf(from) < keyOf(to) ? 1 : -1;
                } else {
                    const Vector3& other = from == p ? to : from;
                    balance[keyOf(other)] += from == p ? 1 : -1;
                }
            }
        }
        if (!any)
            return false;
        for (const auto& [key, count] : balance)
            if (count != 0)
                return false;
        return true;
    }

    // The ways to aim at p: against each meeting triangle's normal, and against the sum of the
    // normals of those facing the same half-space as it (the outside of a box's corner or edge).
    std::vector<Vector3> aims(const std::vector<uint32_t>& triangles) const
    {
        std::vector<Vector3> out;
        for (uint32_t t : triangles) {
            if (normals_[t] == Vector3::ZERO)
                continue;
            out.push_back(-normals_[t]);
            Vector3 sum = Vector3::ZERO;
            for (uint32_t s : triangles)
                if (normals_[s].dotProduct(normals_[t]) >= -1e-3f)
                    sum += normals_[s];
            if (!sum.isZeroLength())
                out.push_back(-sum.normalisedCopy());
        }
        return out;
    }

    size_t triangleCount() const { return indices_.size() / 3; }

private:
    const Vector3& corner(uint32_t t, int k) const { return vertices_[indices_[3 * t + k]]; }

    std::vector<Vector3> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Vector3> normals_;
    std::map<Key, std::vector<uint32_t>> atCorner_;
    std::map<Key, std::vector<std::pair<uint32_t, Key>>> atEdge_;
};

// A play ray cast from origin along a unit direction: true and the distance on a hit.
using Cast = std::function<bool(const Vector3& origin, const Vector3& direction, float& distance)>;

struct Tally {
    size_t points = 0, rays = 0, misses = 0, rim = 0;
    std::string first;  // the first few misses
};

// Aims at every shared corner and edge midpoint of the surface, from each way that sees the
// surface all round the point, from near and from far (rounding grows with the distance), and
// from where extra says (the ring's middle at the point's height, for the fence).
Tally aimAtSharedPoints(const Surface& surface, const Cast& cast,
                        const std::function<Vector3(const Vector3&)>& extra = nullptr)
{
    Tally tally;
    surface.eachPoint([&](const Vector3& p, const std::vector<uint32_t>& triangles, const char* what) {
        ++tally.points;
        std::vector<Vector3> origins;
        for (const Vector3& d : surface.aims(triangles))
            for (float reach : kReaches)
                origins.push_back(p - d * reach);
        if (extra)
            origins.push_back(extra(p));
        // A flat spot's ways are all one.
        const auto before = [](const Vector3& a, const Vector3& b) { return keyOf(a) < keyOf(b); };
        std::sort(origins.begin(), origins.end(), before);
        origins.erase(std::unique(origins.begin(), origins.end()), origins.end());
        bool aimed = false;
        for (const Vector3& origin : origins) {
            const Vector3 direction = (p - origin).normalisedCopy();
            if (!surface.surrounds(p, triangles, direction))
                continue;
            aimed = true;
            ++tally.rays;
            const float reach = origin.distance(p);
            float distance = -1.0f;
            if (cast(origin, direction, distance) && distance <= reach * (1.0f + 1e-5f) + 1e-3f)
                continue;
            if (tally.misses++ < 5) {
                std::ostringstream s;
                s << "  " << what << " " << p << " from " << origin << " along " << direction << ": "
                  << (distance < 0.0f ? std::string("no hit") : "hit at " + std::to_string(distance)) << "\n";
                tally.first += s.str();
            }
        }
        if (!aimed)
            ++tally.rim;
    });
    return tally;
}

class SharedEdgeRays : public testsupport::MapPlayWorld {
protected:
    DamageRegistry* damage() { return &headless.world->damage(); }

    // Every shared point of the body hit by the play's ray for it.
    void expectWatertight(const char* body, Ogre::Entity* entity, const Cast& cast,
                          const std::function<Vector3(const Vector3&)>& extra = nullptr)
    {
        ASSERT_NE(entity, nullptr) << body;
        const Surface surface(entity);
        const Tally t = aimAtSharedPoints(surface, cast, extra);
        EXPECT_EQ(t.misses, 0u) << body << " of " << GetParam().map << ": " << t.misses << " of " << t.rays
                                << " rays through shared points found nothing there, e.g.\n"
                                << t.first;
        // A surface seen all round its points: most of them are shared, only the rim is not.
        EXPECT_GT(t.rays, 0u) << body << ": no shared point among " << surface.triangleCount() << " triangles";
        std::cout << "[ info ] " << GetParam().map << " x" << GetParam().borderScale << " " << body << ": "
                  << surface.triangleCount() << " triangles, " << t.points << " points, " << t.rays << " rays, "
                  << t.rim << " on the rim\n";
    }
};

}  // namespace

// The ring drives' and the shots' fence: rays against each shared point's faces, and rays from the
// ring's middle at the point's height, as the ring drives measure how far inside a probe stands.
TEST_P(SharedEdgeRays, TheFenceHasNoGapAtASharedCornerOrEdge)
{
    const SceneContext& context = headless.context;
    ASSERT_NE(context.borderNode, nullptr);
    const Vector3 middle = context.borderNode->_getDerivedPosition();
    expectWatertight(
        "fence", context.borderCollisionEntity,
        [&](const Vector3& origin, const Vector3& direction, float& distance) {
            Vector3 point;
            return raycastBorder(damage(), origin, direction, distance, point);
        },
        [&](const Vector3& p) { return Vector3(middle.x, p.y, middle.z); });
}

// The walls the vehicles drive against, the shots' walls and ground, and the floors the vehicles,
// the shots and the mouse's aim stand on.
TEST_P(SharedEdgeRays, TheBlockersAndFloorsHaveNoGapAtASharedCornerOrEdge)
{
    const SceneContext& context = headless.context;
    const auto single = [&](bool (*ray)(DamageRegistry*, const Vector3&, const Vector3&, float&, Vector3&, float)) {
        return [this, ray](const Vector3& origin, const Vector3& direction, float& distance) {
            Vector3 point;
            return ray(damage(), origin, direction, distance, point, std::numeric_limits<float>::infinity());
        };
    };
    expectWatertight("movement blocker", context.movementBlocker, single(&raycastMoveBlock));
    if (context.projectileBlocker)
        expectWatertight("shots' blocker", context.projectileBlocker, single(&raycastProjBlock));
    if (context.projectileFloor)
        expectWatertight("shots' floor", context.projectileFloor, single(&raycastProjFloor));
    for (int k = 0; k < 4; ++k) {
        Ogre::Entity* floor = headless.creator->moveFloor(k);
        if (!floor)
            continue;
        expectWatertight(("floor " + std::to_string(k + 1)).c_str(), floor,
                         [&](const Vector3& origin, const Vector3& direction, float& distance) {
                             Vector3 point, a, b, c;
                             uint32_t number = 0;
                             return raycastToPolygon(damage(), Ogre::Ray(origin, direction), point, distance,
                                                     number, a, b, c);
                         });
    }
}

// The ring drive that found the gap: Foundry at the half border, a marauder's probe 15 units
// inside the fence, whose ray from the ring's middle ran along an edge two fence triangles share.
class FoundryHalfBorder : public testsupport::MapPlayWorld {};

TEST_P(FoundryHalfBorder, TheRingDrivesProbeFindsTheFenceBeyondIt)
{
    const Vector3 probe(-34.9994659f, 0.349999994f, 26.3951626f);
    const Vector3 from(0.0f, probe.y, 0.0f);
    ASSERT_NE(headless.context.borderNode, nullptr);
    ASSERT_EQ(headless.context.borderNode->_getDerivedPosition(), Vector3::ZERO);
    Vector3 out = probe - from;  // as the ring drives aim
    const float r = out.normalise();
    float closest = -10.0f;
    Vector3 point;
    ASSERT_TRUE(raycastBorder(&headless.world->damage(), from, out, closest, point));
    EXPECT_GT(closest, r + 10.0f) << "the probe stands well inside the fence";
}

INSTANTIATE_TEST_SUITE_P(TheFinding, FoundryHalfBorder, ::testing::Values(MapPlay{"Foundry", 0.5f, {}}),
                         [](const ::testing::TestParamInfo<MapPlay>& info) {
                             return testsupport::mapPlayName(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(AtEachScale, SharedEdgeRays,
                         ::testing::ValuesIn(testsupport::mapPlays(testsupport::gameTreeDir())),
                         [](const ::testing::TestParamInfo<MapPlay>& info) {
                             return testsupport::mapPlayName(info.param);
                         });

}  // namespace shared_edge_rays

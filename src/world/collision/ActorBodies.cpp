/*
 * Places the ground outlines of registered bodies in the world and tests them against each other
 * and against rays, in the x–z plane only. placeSpan sets the centre, reach and height span,
 * placeCorners the world corners, and setSides turns each side into a unit outward normal and an
 * offset, so a point p is inside side i when normals[i]·p ≤ offsets[i]. The queries read only
 * these, so a body's corners must run counter-clockwise before setSides.
 */
#include "world/collision/ActorBodies.h"

#include "world/collision/DamageRegistry.h"
#include "world/collision/MeshRayCache.h"

#include <OgreEntity.h>
#include <OgreNode.h>

#include <algorithm>
#include <cmath>
#include <limits>

using Ogre::Vector2;
using Ogre::Vector3;

namespace {

// Each side's outward normal and offset from the corners (counter-clockwise).
void setSides(ActorBody& body)
{
    // For corners (0,0), (2,0), (2,2), (0,2), side 1 gets normal (1,0) and offset 2, so the point
    // (3,1) lies 1 beyond it; clockwise corners would give inward normals.
    const size_t n = body.corners.size();
    body.normals.resize(n);
    body.offsets.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Vector2 side = body.corners[(i + 1) % n] - body.corners[i];
        Vector2 normal(side.y, -side.x);
        normal.normalise();
        body.normals[i] = normal;
        body.offsets[i] = normal.dotProduct(body.corners[i]);
    }
}

// The outline's place, reach and heights with its node at `at`, scaled by `scale`.
void placeSpan(const MeshRayCache::GroundOutline& outline, const Vector3& at, const Vector3& scale, ActorBody& body)
{
    body.centre = Vector2(at.x, at.z);
    body.reach = outlineReach(outline, scale);
    // The min and max keep low ≤ high under a negative y scale: low −1, high 3 and scale.y −2 give
    // at.y − 6 and at.y + 2.
    body.low = at.y + std::min(outline.low * scale.y, outline.high * scale.y);
    body.high = at.y + std::max(outline.low * scale.y, outline.high * scale.y);
}

// The outline's corners and sides with its node at `at`, turned by `turn` and scaled by `scale`.
void placeCorners(const MeshRayCache::GroundOutline& outline, const Vector3& at, const Ogre::Quaternion& turn,
                  const Vector3& scale, ActorBody& body)
{
    const size_t n = outline.corners.size();
    body.corners.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Vector3 w = turn * Vector3(outline.corners[i].x * scale.x, 0.0f, outline.corners[i].y * scale.z);
        body.corners[i] = Vector2(at.x + w.x, at.z + w.z);
    }
    setSides(body);
}

}  // namespace

float outlineReach(const MeshRayCache::GroundOutline& outline, const Vector3& scale)
{
    // The larger horizontal scale, sign dropped, so an unevenly scaled or mirrored node gets the
    // wider reach.
    return outline.reach * std::max(std::fabs(scale.x), std::fabs(scale.z));
}

bool placeActorBody(const DamageRegistry& registry, const DamageRegistry::ActorBodySlot& listed, ActorBody& body,
                    const Vector3* min, const Vector3* max)
{
    const DamageEntry* e = registry.getEntry(listed.slot);
    if (!e || e->free || !e->active || !e->entity)
        return false;
    const Ogre::Node* node = e->entity->getParentNode();
    const MeshRayCache::GroundOutline& outline = listed.outline;
    if (!node || outline.corners.empty())
        return false;
    // Placed as the mesh cache places a body for its rays: the node's world place and turn, its
    // own scale.
    const Vector3& at = node->_getDerivedPosition();
    const Vector3 scale = node->getScale();
    placeSpan(outline, at, scale, body);
    // With a box, the height span and the square of half-side reach around the node are tested
    // first, skipping the corner work; false here leaves centre, reach, low and high already
    // overwritten.
    if (min && max &&
        (body.high < min->y || body.low > max->y || at.x + body.reach < min->x || at.x - body.reach > max->x ||
         at.z + body.reach < min->z || at.z - body.reach > max->z))
        return false;
    placeCorners(outline, at, node->_getDerivedOrientation(), scale, body);
    body.slot = listed.slot;
    return true;
}

void placeOutline(const MeshRayCache::GroundOutline& outline, const Vector3& at, const Ogre::Quaternion& turn,
                  const Vector3& scale, ActorBody& body)
{
    placeSpan(outline, at, scale, body);
    placeCorners(outline, at, turn, scale, body);
}

bool placeActorBody(const DamageRegistry& registry, uint32_t slot, ActorBody& body)
{
    const DamageRegistry::ActorBodySlot* listed = registry.actorBody(slot);
    return listed && placeActorBody(registry, *listed, body);
}

bool isGroundActorBody(const DamageRegistry& registry, uint32_t slot)
{
    const DamageEntry* entry = registry.getEntry(slot);
    return entry && entry->bodyKind != DamageEntry::kAirBody;
}

bool clearOfGroundActors(const DamageRegistry& registry, const ActorBody& body)
{
    ActorBody other;
    for (const DamageRegistry::ActorBodySlot& listed : registry.actorBodies()) {
        if (!isGroundActorBody(registry, listed.slot) || !placeActorBody(registry, listed, other))
            continue;
        // Only horizontal gaps count, not heights; a NaN gap fails like an overlap, and air bodies
        // or bodies that cannot be placed are passed over.
        if (!(outlineGap(body, other) >= kActorProbeMargin))
            return false;
    }
    return true;
}

size_t placeActorBodiesNear(DamageRegistry& registry, const Vector3& min, const Vector3& max, uint32_t ownerId,
                            std::vector<ActorBody>& bodies)
{
    size_t n = 0;
    for (const uint32_t slot : registry.actorBodiesNear(min, max)) {
        const DamageEntry* entry = registry.getEntry(slot);
        const DamageRegistry::ActorBodySlot* listed = registry.actorBody(slot);
        if (!entry || !listed || entry->ownerId == ownerId)
            continue;
        // bodies is a pool kept between calls: it grows only when full, a failed placement leaves
        // bodies[n] to the next candidate, and only the first n returned are current. Five old
        // elements and two placements return 2, with elements 2 to 4 stale.
        if (n == bodies.size())
            bodies.emplace_back();
        if (placeActorBody(registry, *listed, bodies[n], &min, &max))
            ++n;
    }
    return n;
}

void outlineThrough(const Vector2* corners, size_t count, ActorBody& body)
{
    body.corners.assign(corners, corners + count);
    float twiceArea = 0.0f;
    for (size_t i = 0; i < count; ++i)
        twiceArea += body.corners[i].crossProduct(body.corners[(i + 1) % count]);
    // A negative doubled signed area means clockwise corners; reversing them makes the normals
    // from setSides point outward.
    if (twiceArea < 0.0f)
        std::reverse(body.corners.begin(), body.corners.end());
    body.centre = Vector2::ZERO;
    for (const Vector2& c : body.corners)
        body.centre += c / static_cast<float>(count);
    body.reach = 0.0f;
    for (const Vector2& c : body.corners)
        body.reach = std::max(body.reach, c.distance(body.centre));
    setSides(body);
}

float outsideOutline(const ActorBody& body, float x, float z)
{
    // The largest signed distance past any side: for a convex outline at most 0 inside and above 0
    // outside; minus infinity when there are no sides.
    float most = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < body.normals.size(); ++i)
        most = std::max(most, body.normals[i].x * x + body.normals[i].y * z - body.offsets[i]);
    return most;
}

bool rayIntoOutline(const ActorBody& body, const Vector3& origin, const Vector3& direction, float& t, Vector3& normal)
{
    // The ray is inside every side's half-plane from `enter` to `exit`; it enters the outline
    // where that span begins, at or after its origin.
    float enter = -std::numeric_limits<float>::infinity(), exit = std::numeric_limits<float>::infinity();
    float beyond = -std::numeric_limits<float>::infinity();
    size_t side = body.normals.size();
    for (size_t i = 0; i < body.normals.size(); ++i) {
        const Vector2& n = body.normals[i];
        // For the square (0,0)–(2,2), origin (−1, 0, 1) and direction (1, 0, 0), the side along x
        // = 0 gives out 1, toward −1 and enter 1, the side along x = 2 gives exit 3, so t is 1
        // with normal (−1, 0, 0).
        const float out = n.x * origin.x + n.y * origin.z - body.offsets[i];
        const float toward = n.x * direction.x + n.y * direction.z;
        beyond = std::max(beyond, out);
        if (toward < 0.0f) {
            const float at = out / -toward;
            if (at > enter) {
                enter = at;
                side = i;
            }
        } else if (toward > 0.0f) {
            exit = std::min(exit, -out / toward);
        } else if (out > 0.0f) {
            return false;  // along a side's line, beyond it
        }
    }
    // An origin inside every side has no entry, nor has a span beginning behind the origin or
    // closing before it opens; heights are not tested, and t scales direction as given.
    if (!(beyond >= 0.0f) || side == body.normals.size() || !(enter >= 0.0f) || !(enter < exit))
        return false;
    t = enter;
    normal = Vector3(body.normals[side].x, 0.0f, body.normals[side].y);
    return true;
}

float outlineGap(const ActorBody& a, const ActorBody& b, float dx, float dz)
{
    // For convex outlines this is the widest separation of a shifted by (dx, dz) from b along any
    // side normal: above 0 they lie at least that far apart, at most 0 they overlap on every such
    // normal. Unit squares from (0,0) and from (3,0) give 3 − 1 = 2; dx = 1 gives 1.
    const Vector2 d(dx, dz);
    // Along a's sides the shifted a's offsets grow by n.d; along b's sides a's corners move by d.
    float widest = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < a.normals.size(); ++i) {
        const Vector2& n = a.normals[i];
        float nearest = std::numeric_limits<float>::infinity();
        for (const Vector2& c : b.corners)
            nearest = std::min(nearest, n.dotProduct(c));
        widest = std::max(widest, nearest - (a.offsets[i] + n.dotProduct(d)));
    }
    for (size_t j = 0; j < b.normals.size(); ++j) {
        const Vector2& n = b.normals[j];
        float nearest = std::numeric_limits<float>::infinity();
        for (const Vector2& c : a.corners)
            nearest = std::min(nearest, n.dotProduct(c + d));
        widest = std::max(widest, nearest - b.offsets[j]);
    }
    return widest;
}

float outlineGap(const ActorBody& a, const ActorBody& b) { return outlineGap(a, b, 0.0f, 0.0f); }

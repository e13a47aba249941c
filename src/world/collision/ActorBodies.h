#pragma once
// The bodies whose owners' definitions say they collide with other actors (ActorColide): the
// tanks and the heavy Ovni. Each hangs on a node that turns only about y (a vehicle's or an
// Ovni's main node), so across the ground it is the outline of its collision mesh seen from
// above, standing between the heights of the mesh's lowest and highest vertex. A ground
// vehicle's probes meet these outlines as they meet a prop's faces, and a heavy Ovni ends its
// move short of a vehicle's.
#include "world/collision/DamageRegistry.h"

#include <OgreVector.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// How near a vehicle's probe may come to a wall or an actor body; a heavy Ovni keeps as far off a
// vehicle, so the two meet as a vehicle meets a prop.
constexpr float kActorProbeMargin = 0.3f;

struct ActorBody {
    uint32_t slot = 0;
    std::vector<Ogre::Vector2> corners;  // world x, z; counter-clockwise with x to the right, z up
    std::vector<Ogre::Vector2> normals;  // side i (corner i to i + 1): its outward unit normal
    std::vector<float> offsets;          // side i: the normal's dot product with its corners
    Ogre::Vector2 centre = Ogre::Vector2::ZERO;  // the node's place
    float reach = 0.0f;                          // no corner is farther from the centre
    float low = 0.0f, high = 0.0f;               // world heights
};

// The listed body where it stands now, into body (its vectors are reused). False for one that is
// inactive or hangs on no node and, with a box given, for one whose outline or heights cannot
// reach into it (min, max).
bool placeActorBody(const DamageRegistry& registry, const DamageRegistry::ActorBodySlot& listed, ActorBody& body,
                    const Ogre::Vector3* min = nullptr, const Ogre::Vector3* max = nullptr);
// The same by slot; false for a slot that holds no body colliding with actors.
bool placeActorBody(const DamageRegistry& registry, uint32_t slot, ActorBody& body);

// The slot holds a body that is not an air body: one a heavy Ovni keeps off, where it passes the
// air bodies (other Ovni). False for an unknown slot.
bool isGroundActorBody(const DamageRegistry& registry, uint32_t slot);

// The outline stands at least kActorProbeMargin off every listed ground actor body as it stands
// now, across the ground whatever the heights.
bool clearOfGroundActors(const DamageRegistry& registry, const ActorBody& body);

// The listed bodies of owners other than ownerId whose outline or heights may reach into the box
// (min, max), placed where they stand now, in slot order: the first n of bodies (the vector only
// grows, and what stands beyond n is left over from before); returns n. Each costs a placement
// only where the registry's sweep finds it near the box.
size_t placeActorBodiesNear(DamageRegistry& registry, const Ogre::Vector3& min, const Ogre::Vector3& max,
                            uint32_t ownerId, std::vector<ActorBody>& bodies);

// How far across the ground the outline reaches from its node, scaled by the node's `scale`.
float outlineReach(const MeshRayCache::GroundOutline& outline, const Ogre::Vector3& scale);

// Makes body the mesh outline as it stands with its node at `at`, turned by `turn` (about y) and
// scaled by `scale`; its slot is left as it was.
void placeOutline(const MeshRayCache::GroundOutline& outline, const Ogre::Vector3& at, const Ogre::Quaternion& turn,
                  const Ogre::Vector3& scale, ActorBody& body);

// Makes body the outline through the corners (world x, z), given in order round it either way.
void outlineThrough(const Ogre::Vector2* corners, size_t count, ActorBody& body);

// How far the point (x, z) stands outside the outline, along the side it stands farthest beyond;
// negative inside (minus its depth below the nearest side).
float outsideOutline(const ActorBody& body, float x, float z);

// Where a ray that starts outside the outline, or on it, enters it across the ground: the ray
// parameter and the side's outward normal (level). False when it starts inside or misses. The
// ray's height is not looked at.
bool rayIntoOutline(const ActorBody& body, const Ogre::Vector3& origin, const Ogre::Vector3& direction, float& t,
                    Ogre::Vector3& normal);

// How far apart two outlines stand across the ground: the widest gap between them along a side's
// normal of either (a distance no greater than the true one); negative when they overlap.
float outlineGap(const ActorBody& a, const ActorBody& b);

// The same with a shifted by (dx, dz).
float outlineGap(const ActorBody& a, const ActorBody& b, float dx, float dz);

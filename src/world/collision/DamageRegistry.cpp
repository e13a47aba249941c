/*
 * Keeps the play's damage bodies in a slot array that reuses freed slots and grows by half, and
 * records the damage each body takes, singly or over a radius. Bodies registered with ActorColide
 * are also listed by slot with their ground outline; while actor tracking is held, a sweep built
 * from the places their owners report answers the near-body searches. While the bodies are held
 * still, two caches are built lazily from the slots in use: a box tree over the bodies' world
 * boxes for the rays, and a list of positions sorted by x for area damage. Adding a body marks
 * both caches stale, as do the outermost hold and its matching release.
 */
#include "world/collision/DamageRegistry.h"

#include "core/GamePlayData.h"
#include "core/SceneContext.h"
#include "core/Utilities.h"
#include "world/collision/ActorBodies.h"
#include "world/collision/MeshRayCache.h"
#include "world/objects/GameObjectData.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <limits>
#include <cmath>

DamageRegistry::DamageRegistry(GamePlayData* playData, Ogre::SceneManager* sceneManager, RandomGenerator* random,
                               DificultyData* difficulty, SceneContext* sceneContext, SceneCreator* sceneCreator)
    : mPlayData(playData),
      mSceneCreator(sceneCreator),
      mSceneManager(sceneManager),
      mSceneContext(sceneContext),
      mRandom(random),
      mDifficulty(difficulty),
      mMeshCache(std::make_unique<MeshRayCache>())
{
    // Without a scene manager no query is made and mRayQuery stays null, which the destructor
    // checks. The query has every mask bit set and is sorted by distance with no limit on the
    // result count.
    if (mSceneManager) {
        mRayQuery = mSceneManager->createRayQuery(Ogre::Ray(Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Z), 0xFFFFFFFF);
        mRayQuery->setSortByDistance(true, 0);
    }
}

DamageRegistry::~DamageRegistry()
{
    if (mRayQuery)
        mSceneManager->destroyQuery(mRayQuery);
}

// Linear scan for the lowest free slot. With none free, grow appends fresh (free) slots and the
// first of them, the old length, is returned.
uint32_t DamageRegistry::findFreeSlot()
{
    for (uint32_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].free == 1)
            return i;
    return grow();
}

uint32_t DamageRegistry::grow()
{
    const uint32_t n = getNumEntries();
    // From 0 entries this gives 1 slot, from 4 it gives 7 and from 10 it gives 16.
    mEntries.resize(n + n / 2 + 1);
    return n;
}

uint32_t DamageRegistry::add(Ogre::Entity* entity, GameObjectData* ownerData, uint32_t bodyKind, uint8_t actorColide,
                             uint32_t team, uint32_t ownerId, uint8_t subObjectFlag, uint32_t subObjectNumber)
{
    const uint32_t slot = findFreeSlot();
    DamageEntry& e = mEntries[slot];
    if (entity)
        entity->setQueryFlags(1);  // the damage-body ray runs its query with mask 1
    e.entity = entity;
    e.bodyKind = bodyKind;
    // Byte 4 of this pattern is overwritten by actorColide just below.
    const uint8_t flags[6] = {0, 0, 1, 1, 0, 0};
    std::copy(flags, flags + 6, e.flags);
    e.flags[kActorColide] = actorColide;
    e.collidable = 1;
    e.team = team;
    e.ownerId = ownerId;
    e.active = 1;
    e.free = 0;
    e.damageTaken = 0.0f;
    e.subObjectFlag = subObjectFlag;
    e.subObjectNumber = subObjectNumber;
    e.ownerData = ownerData;
    // Drops any listing the slot kept, so the list, sorted by slot, never holds a slot twice.
    unlistActorBody(slot);
    if (actorColide && entity && entity->getMesh()) {
        ActorBodySlot listed;
        listed.slot = slot;
        listed.outline = mMeshCache->groundOutline(entity->getMesh());
        // Inserted at its lower-bound position so mActorBodies stays sorted by slot, which the
        // binary search in actorBodyAt needs.
        mActorBodies.insert(mActorBodies.begin() + static_cast<std::ptrdiff_t>(actorBodyAt(slot)), std::move(listed));
        if (mSweepBuilt)
            mUnswept.push_back(slot);  // until its owner reports it
    }
    // Neither cache holds the new body. The next tree build sees a changed body set and builds
    // anew instead of refitting.
    mTreeBuilt = false;
    mPlacesBuilt = false;
    return slot;
}

void DamageRegistry::remove(uint32_t slot)
{
    if (slot >= mEntries.size())
        return;
    // Damage taken outlives the reset, so it can still be read after the body leaves. The entry is
    // otherwise fresh and free.
    const float damage = mEntries[slot].damageTaken;
    unlistActorBody(slot);
    mEntries[slot] = DamageEntry();
    mEntries[slot].damageTaken = damage;
}

size_t DamageRegistry::actorBodyAt(uint32_t slot) const
{
    // Binary search over the slot-sorted list for the first listed slot not below slot. For listed
    // slots 2, 5 and 9, slot 5 gives 1 and slot 6 gives 2.
    return static_cast<size_t>(std::lower_bound(mActorBodies.begin(), mActorBodies.end(), slot,
                                                [](const ActorBodySlot& a, uint32_t s) { return a.slot < s; }) -
                               mActorBodies.begin());
}

const DamageRegistry::ActorBodySlot* DamageRegistry::actorBody(uint32_t slot) const
{
    const size_t at = actorBodyAt(slot);
    return at < mActorBodies.size() && mActorBodies[at].slot == slot ? &mActorBodies[at] : nullptr;
}

void DamageRegistry::unlistActorBody(uint32_t slot)
{
    const size_t at = actorBodyAt(slot);
    // Only an exact match is erased. The built sweep or the unswept list drops the slot too.
    if (at < mActorBodies.size() && mActorBodies[at].slot == slot) {
        mActorBodies.erase(mActorBodies.begin() + static_cast<std::ptrdiff_t>(at));
        forgetActorSlot(slot);
    }
}

void DamageRegistry::trackActorBodies()
{
    // An inner track keeps the sweep: the owners have reported every move since it was built.
    if (mActorTracks.take())
        mSweepBuilt = false;
}

// The outermost release also drops the sweep, so the next tracked period starts from fresh places.
void DamageRegistry::releaseActorBodies()
{
    if (mActorTracks.give())
        mSweepBuilt = false;
}

bool DamageRegistry::actorSquare(const ActorBodySlot& listed, ActorBodySweep::Square& square) const
{
    const DamageEntry& e = mEntries[listed.slot];
    const Ogre::Node* node = e.entity ? e.entity->getParentNode() : nullptr;
    if (!node)
        return false;
    // As placeActorBody reaches round the node's place.
    const Ogre::Vector3& at = node->_getDerivedPosition();
    square.x = at.x;
    square.z = at.z;
    // The reach is worked out from the ground outline and the node's scale. A non-finite place or
    // reach returns false, which leaves the body out of the sweep.
    square.reach = outlineReach(listed.outline, node->getScale());
    square.item = listed.slot;
    return std::isfinite(square.x) && std::isfinite(square.z) && std::isfinite(square.reach);
}

// Each listed body ends up either in the sweep or in mUnswept.
void DamageRegistry::buildActorSweep()
{
    mSquares.clear();
    mUnswept.clear();
    for (const ActorBodySlot& listed : mActorBodies) {
        ActorBodySweep::Square square;
        // A body its owner does not report may move unseen: it is tried on every search.
        if (listed.reportsMoves && actorSquare(listed, square))
            mSquares.push_back(square);
        else
            mUnswept.push_back(listed.slot);
    }
    mSweep.build(mSquares);
    mSweepBuilt = true;
    ++mSweepBuilds;
}

void DamageRegistry::forgetActorSlot(uint32_t slot)
{
    // Before a build there is nothing to leave, because the build reads mActorBodies afresh.
    if (!mSweepBuilt)
        return;
    mSweep.remove(slot);
    mUnswept.erase(std::remove(mUnswept.begin(), mUnswept.end(), slot), mUnswept.end());
}

void DamageRegistry::actorBodyMoved(uint32_t slot, uint32_t ownerId)
{
    const size_t at = actorBodyAt(slot);
    if (at >= mActorBodies.size() || mActorBodies[at].slot != slot || mEntries[slot].ownerId != ownerId)
        return;
    ActorBodySlot& listed = mActorBodies[at];
    // Set even while untracked, so the next build places this body in the sweep rather than among
    // the unswept.
    listed.reportsMoves = true;
    if (!mSweepBuilt)
        return;
    ActorBodySweep::Square square;
    if (actorSquare(listed, square)) {
        // When move returns false, the slot is dropped from the sweep and from the unswept list,
        // then inserted with its new square.
        if (!mSweep.move(slot, square.x, square.z, square.reach)) {
            forgetActorSlot(slot);
            mSweep.insert(square);
        }
    } else if (mSweep.holds(slot)) {
        mSweep.remove(slot);
        mUnswept.push_back(slot);  // no place to sweep it by
    }
}

const std::vector<uint32_t>& DamageRegistry::actorBodiesNear(const Ogre::Vector3& min, const Ogre::Vector3& max)
{
    mActorsNear.clear();
    // Untracked or in scan mode, every listed body answers, already in slot order.
    if (!mActorTracks.held() || mActorScan) {
        for (const ActorBodySlot& listed : mActorBodies)
            mActorsNear.push_back(listed.slot);
        return mActorsNear;
    }
    if (!mSweepBuilt)
        buildActorSweep();
    // Unswept slots are always candidates. The sweep adds the slots whose squares reach the box,
    // and the sort restores slot order.
    mActorsNear.assign(mUnswept.begin(), mUnswept.end());
    mSweep.near(min, max, mActorsNear);
    std::sort(mActorsNear.begin(), mActorsNear.end());
    return mActorsNear;
}

GameObjectData* DamageRegistry::getOwnerData(uint32_t slot) const
{
    if (slot >= mEntries.size() || mEntries[slot].free)
        return nullptr;
    return mEntries[slot].ownerData;
}

void DamageRegistry::addDamage(uint32_t slot, float amount, uint32_t hitType, int32_t attackerId)
{
    GameObjectData* owner = getOwnerData(slot);
    if (!owner || owner->noDamage)
        return;
    DamageEntry& e = mEntries[slot];
    const bool isPlayer = mSceneContext && owner->objectId == mSceneContext->playerObjectId;
    // Widening both ids to 64 bits compares the unsigned id with the signed attacker id, so -1 (no
    // attacker) never matches an id of 4294967295.
    if (isPlayer && static_cast<int64_t>(owner->objectId) == attackerId)
        e.damageTaken += amount * 0.5f;
    else
        e.damageTaken += amount;
    e.lastHitType = hitType;
    e.lastAttackerId = attackerId;
    // playerHit is only ever set here, never cleared.
    if (isPlayer && mPlayData)
        mPlayData->playerHit = 1;
}

void DamageRegistry::applyAreaDamage(const Ogre::Vector3& centre, float radius, float damage, uint32_t hitType,
                                     const int32_t* attackerTeam, bool fade, bool friendlyFire, int32_t attackerId)
{
    const float r2 = static_cast<float>(saturatingU32(Ogre::Math::Pow(radius, 2.0f)));
    // Held still, only the bodies whose x lies within the radius can be in it; taken in slot
    // order, as the walk over every slot takes them.
    const std::vector<uint32_t>* near = nullptr;
    if (const BodyPlaces* places = bodyPlaces()) {
        // A little wider than the rounding of the root and of the bounds.
        const float reach = std::sqrt(r2) * 1.0001f + 1e-4f + std::abs(centre.x) * 1e-5f;
        auto first = std::lower_bound(places->byX.begin(), places->byX.end(), centre.x - reach,
                                      [](const BodyPlaces::Place& p, float x) { return p.x < x; });
        // Bodies with a non-finite x cannot be ordered, so they are always candidates, joined by
        // the x window round the centre.
        mNear.assign(places->loose.begin(), places->loose.end());
        for (auto p = first; p != places->byX.end() && p->x <= centre.x + reach; ++p)
            mNear.push_back(p->slot);
        std::sort(mNear.begin(), mNear.end());
        near = &mNear;
    }
    const uint32_t count = near ? static_cast<uint32_t>(near->size()) : static_cast<uint32_t>(mEntries.size());
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t i = near ? (*near)[k] : k;
        const DamageEntry& e = mEntries[i];
        // Uses the same filter as bodyPlaces, so the window and the full walk see the same bodies.
        if (e.free || !e.active || !e.ownerData || !e.entity || !e.entity->getParentSceneNode())
            continue;
        // The team is read from the owner, not the entry. A null attackerTeam or friendlyFire hits
        // every team.
        if (attackerTeam && static_cast<int32_t>(e.ownerData->team) == *attackerTeam && !friendlyFire)
            continue;
        // World position: a part's node hangs below its object's node.
        const float d2 = centre.squaredDistance(e.entity->getParentSceneNode()->_getDerivedPosition());
        // Written as a negated test so that a NaN distance also skips the body.
        if (!(d2 < r2))
            continue;
        const float amount = fade ? remapLinear(0.0f, r2, d2, damage, 0.0f) : damage;
        addDamage(i, amount, hitType, attackerId);
    }
}

bool DamageRegistry::findByEntity(Ogre::Entity* entity, uint32_t excludedSlot, uint32_t& slot) const
{
    // On failure slot is 0, which is also a valid index, so only the return value tells a hit from
    // a miss.
    slot = 0;
    for (uint32_t i = 0; i < mEntries.size(); ++i) {
        const DamageEntry& e = mEntries[i];
        if (!e.free && e.active && e.entity == entity && e.collidable == 1 && i != excludedSlot) {
            slot = i;
            return true;
        }
    }
    return false;
}

void DamageRegistry::holdBodiesStill()
{
    // An inner hold keeps the tree and places: nothing has moved since the outer one.
    if (!mStillHolds.take())
        return;
    mTreeBuilt = false;
    mPlacesBuilt = false;
}

void DamageRegistry::releaseBodies()
{
    // Only the matching outermost release marks the caches stale, since bodies may move after it.
    if (!mStillHolds.give())
        return;
    mTreeBuilt = false;
    mPlacesBuilt = false;
}

const DamageRegistry::BodyPlaces* DamageRegistry::bodyPlaces()
{
    // Null outside a hold, because positions may change between calls then.
    if (!mStillHolds.held())
        return nullptr;
    if (mPlacesBuilt)
        return &mPlaces;
    mPlaces.byX.clear();
    mPlaces.loose.clear();
    for (uint32_t i = 0; i < mEntries.size(); ++i) {
        const DamageEntry& e = mEntries[i];
        if (e.free || !e.active || !e.ownerData || !e.entity || !e.entity->getParentSceneNode())
            continue;
        const Ogre::Vector3& p = e.entity->getParentSceneNode()->_getDerivedPosition();
        // A NaN x would break the ordering the sort needs, so non-finite positions go to loose
        // instead.
        if (std::isfinite(p.x))
            mPlaces.byX.push_back({p.x, i});
        else
            mPlaces.loose.push_back(i);
    }
    std::sort(mPlaces.byX.begin(), mPlaces.byX.end(),
              [](const BodyPlaces::Place& a, const BodyPlaces::Place& b) { return a.x < b.x; });
    mPlacesBuilt = true;
    return &mPlaces;
}

const DamageRegistry::BodyTree* DamageRegistry::bodyTree()
{
    if (!mStillHolds.held())
        return nullptr;
    if (mTreeBuilt)
        return &mTree;
    std::vector<BodyTree::Body>& placed = mTree.placed;
    std::vector<Ogre::Vector3>& boxMin = mTree.boxMin;
    std::vector<Ogre::Vector3>& boxMax = mTree.boxMax;
    placed.clear();
    boxMin.clear();
    boxMax.clear();
    mTree.loose.clear();
    float extent = 0.0f;
    for (uint32_t i = 0; i < mEntries.size(); ++i) {
        const DamageEntry& e = mEntries[i];
        BodyTree::Body body;
        body.slot = i;
        // A body without a node or triangles meets no ray.
        if (e.free || !e.active || !mMeshCache->place(e.entity, body.placement) ||
            body.placement.geometry->nodes.empty())
            continue;
        body.box = MeshRayCache::worldBox(body.placement);
        const Ogre::Vector3& lo = body.box.getMinimum();
        const Ogre::Vector3& hi = body.box.getMaximum();
        // far is the largest absolute corner coordinate. It scales the pad to the float rounding
        // at that magnitude, so an extent of 10000 gives a pad of 0.101.
        float far = 0.0f;
        bool finite = body.box.isFinite();
        for (int k = 0; k < 3 && finite; ++k) {
            finite = std::isfinite(lo[k]) && std::isfinite(hi[k]);
            far = std::max({far, std::abs(lo[k]), std::abs(hi[k])});
        }
        // A box that is not finite cannot bound a node, so its slot joins loose and is tried on
        // every ray.
        if (!finite) {
            mTree.loose.push_back(i);
            continue;
        }
        boxMin.push_back(lo);
        boxMax.push_back(hi);
        placed.push_back(body);
        extent = std::max(extent, far);
    }
    // Wider than the rounding of any entry parameter, so a node never starts after a body in it.
    const float pad = 1e-3f + 1e-5f * extent;
    // The tree is refitted first. Only when that fails is it built anew, with leafOf reset for
    // every slot and builtArea taken as the new reference.
    if (!refitTree(pad)) {
        buildBoxTree(boxMin, boxMax, pad, mTree.nodes, mTree.order, &mTree.centres);
        mTree.bodies.resize(mTree.order.size());
        mTree.leafOf.assign(mEntries.size(), UINT32_MAX);
        for (size_t k = 0; k < mTree.order.size(); ++k) {
            // order maps a leaf position to an index in placed, and leafOf inverts it by slot for
            // the next refit.
            mTree.bodies[k] = placed[mTree.order[k]];
            mTree.leafOf[mTree.bodies[k].slot] = static_cast<uint32_t>(k);
        }
        mTree.builtArea = treeArea(mTree.nodes);
        ++mTreeBuilds;
    }
    mTreeBuilt = true;
    return &mTree;
}

// Sums xy + yz + zx over the node boxes, which is half of each box's surface, in double to limit
// rounding over many nodes. A 2 by 3 by 4 box adds 26.
float DamageRegistry::treeArea(const std::vector<BoxTreeNode>& nodes)
{
    double area = 0.0;
    for (const BoxTreeNode& n : nodes) {
        const Ogre::Vector3 d = n.max - n.min;
        area += static_cast<double>(d.x * d.y + d.y * d.z + d.z * d.x);
    }
    return static_cast<float>(area);
}

// The bodies placed now are those the tree was built over (slot for slot, whatever moved): each
// takes its leaf again and the node boxes are grown or shrunk round them from the leaves up. A
// node's children follow it, so walking the nodes backwards meets every child before its parent.
// False, for a build anew, when the bodies differ or the moves have left the boxes overlapping so
// much that the rays would visit far more of them than a new tree's.
bool DamageRegistry::refitTree(float pad)
{
    const std::vector<BodyTree::Body>& placed = mTree.placed;
    // With no tree yet, or a different body count, the tree is built anew.
    if (mTree.nodes.empty() || placed.size() != mTree.bodies.size())
        return false;
    for (const BodyTree::Body& body : placed) {
        // Every body must have had a leaf at the last build. Since slots are unique and the counts
        // match, this proves the body set is unchanged.
        if (body.slot >= mTree.leafOf.size() || mTree.leafOf[body.slot] == UINT32_MAX)
            return false;
    }
    for (const BodyTree::Body& body : placed)
        mTree.bodies[mTree.leafOf[body.slot]] = body;
    for (size_t i = mTree.nodes.size(); i-- > 0;) {
        BoxTreeNode& node = mTree.nodes[i];
        // A leaf (count above 0) spans bodies first to first + count - 1. An inner node's children
        // sit at i + 1 and at first.
        if (node.count > 0) {
            Ogre::Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (uint32_t k = node.first; k < node.first + node.count; ++k) {
                lo.makeFloor(mTree.bodies[k].box.getMinimum());
                hi.makeCeil(mTree.bodies[k].box.getMaximum());
            }
            node.min = lo - Ogre::Vector3(pad);
            node.max = hi + Ogre::Vector3(pad);
        } else {
            const BoxTreeNode& a = mTree.nodes[i + 1];
            const BoxTreeNode& b = mTree.nodes[node.first];
            node.min = a.min;
            node.min.makeFloor(b.min);
            node.max = a.max;
            node.max.makeCeil(b.max);
        }
    }
    // With kRefitSlack at 1.5, a tree built at area 1000 is kept while its refitted sum stays at
    // or below 1500.
    return treeArea(mTree.nodes) <= kRefitSlack * mTree.builtArea;
}

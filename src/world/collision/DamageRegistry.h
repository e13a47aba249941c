#pragma once
// The play's table of every collision body that can take damage: who owns it, how much damage it
// has taken and who dealt the last hit. It also owns the sorted ray query and the mesh geometry
// cache that the ray casts share.
#include "world/collision/ActorBodySweep.h"
#include "world/collision/BoxTree.h"
#include "world/collision/HoldScope.h"
#include "world/collision/MeshRayCache.h"

#include <OgreSphere.h>
#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ogre {
class Entity;
class RaySceneQuery;
class SceneManager;
}
class DificultyData;
class GameObjectData;
class GamePlayData;
class MeshRayCache;
class RandomGenerator;
class SceneContext;
class SceneCreator;

// One registered body. A fresh slot is free with every number 0, no entity, no owner and no
// attacker (-1).
struct DamageEntry {
    static constexpr uint32_t kAirBody = 5;  // bodyKind of an air object or Ovni

    Ogre::Entity* entity = nullptr;
    uint32_t bodyKind = 0;  // 3 plain object and ground vehicle, 4 ground object and part, 5 air object and Ovni
    uint8_t flags[6] = {};  // 0, 0, 1, 1, ActorColide, 0 on registration (DamageRegistry::kActorColide)
    uint8_t collidable = 0;
    uint32_t team = 0;  // as registered; area damage reads the owner's team instead
    uint32_t ownerId = 0;
    uint8_t active = 0;
    uint8_t free = 1;
    float damageTaken = 0.0f;
    uint32_t lastHitType = 0;
    int32_t lastAttackerId = -1;
    uint8_t subObjectFlag = 0;
    uint32_t subObjectNumber = 0;
    GameObjectData* ownerData = nullptr;
};

class DamageRegistry {
public:
    // The flag byte that holds the owner definition's ActorColide: the body collides with actors.
    static constexpr int kActorColide = 4;

    // The difficulty record is kept but not used by the registry; the random generator is the
    // play's, lent to the shots that hold the registry.
    DamageRegistry(GamePlayData* playData, Ogre::SceneManager* sceneManager, RandomGenerator* random,
                   DificultyData* difficulty, SceneContext* sceneContext, SceneCreator* sceneCreator);
    // Destroys the ray query through the scene manager (which must still exist).
    ~DamageRegistry();
    DamageRegistry(const DamageRegistry&) = delete;
    DamageRegistry& operator=(const DamageRegistry&) = delete;

    // First free slot; grows when there is none and returns the first new index.
    uint32_t findFreeSlot();
    // Grows to n + n/2 + 1 slots, keeping the old ones in order; returns the old length n.
    uint32_t grow();

    // Registers a body and marks the entity with query flags 1. The last-hit fields and the damage
    // a previous holder left are reset only here.
    uint32_t add(Ogre::Entity* entity, GameObjectData* ownerData, uint32_t bodyKind, uint8_t actorColide,
                 uint32_t team, uint32_t ownerId, uint8_t subObjectFlag, uint32_t subObjectNumber);
    // Frees the slot; its damage taken stays readable until the slot is reused.
    void remove(uint32_t slot);

    // Null for a free or unknown slot.
    GameObjectData* getOwnerData(uint32_t slot) const;
    // Records a hit on a slot in use (half of it when the player hits itself); nothing for a free
    // or unknown slot or an owner that takes no damage.
    void addDamage(uint32_t slot, float amount, uint32_t hitType, int32_t attackerId);
    // Hits every body whose world position lies strictly within the radius; with fade the damage
    // falls linearly with the squared distance. A null attacker team spares nobody.
    void applyAreaDamage(const Ogre::Vector3& centre, float radius, float damage, uint32_t hitType,
                         const int32_t* attackerTeam, bool fade, bool friendlyFire, int32_t attackerId);
    // First active, collidable slot in use holding the entity, other than excludedSlot.
    bool findByEntity(Ogre::Entity* entity, uint32_t excludedSlot, uint32_t& slot) const;

    // A body registered with ActorColide set and not removed since, with its collision mesh's
    // ground outline worked out at registration.
    struct ActorBodySlot {
        uint32_t slot = 0;
        MeshRayCache::GroundOutline outline;
        bool reportsMoves = false;  // its owner has told actorBodyMoved where it went
    };
    // Those bodies in slot order: the few that vehicles and the heavy Ovni meet, without a walk
    // over every body, or a look-up of each one's mesh, on every probe.
    const std::vector<ActorBodySlot>& actorBodies() const { return mActorBodies; }
    // The listed body in the slot; null when the slot holds none.
    const ActorBodySlot* actorBody(uint32_t slot) const;

    // While the objects update (the play tick tracks them for that time), the vehicles' probes
    // and the heavy Ovni's moves find the actor bodies near them through a sweep along x, built
    // at the first search, instead of placing every listed body for every asker. A body stands
    // in the sweep where its owner last reported it (actorBodyMoved), so every owner that moves
    // its body while tracked must report each move before the next search; a body whose owner
    // never reported is tried on every search, as is a body added since the build until its
    // owner reports it.
    // Untracked, every search tries every listed body. Tracking ends at the release that matches
    // the first track: tracks nest.
    void trackActorBodies();
    void releaseActorBodies();
    bool actorBodiesTracked() const { return mActorTracks.held(); }
    // Tracks the actor bodies for its own life.
    using TrackedActors =
        HoldScope<DamageRegistry, &DamageRegistry::trackActorBodies, &DamageRegistry::releaseActorBodies>;
    // The owner of the body in the slot has moved it (nothing for a slot that lists no actor
    // body, or holds another owner's): from now on the sweep finds it where it stands now.
    void actorBodyMoved(uint32_t slot, uint32_t ownerId);
    // The slots, in order, of the listed bodies that may reach into the box (min, max) across the
    // ground: all of them when untracked. Overwritten by the next search.
    const std::vector<uint32_t>& actorBodiesNear(const Ogre::Vector3& min, const Ogre::Vector3& max);
    // Every search tries every listed body even while tracked: the reference the sweep is
    // checked against.
    void setActorBodyScan(bool scan) { mActorScan = scan; }
    // How often the sweep was built.
    uint32_t actorSweepBuilds() const { return mSweepBuilds; }

    uint32_t getNumEntries() const { return static_cast<uint32_t>(mEntries.size()); }
    // The slot's entry; null for an index beyond the array.
    DamageEntry* getEntry(uint32_t slot) { return slot < mEntries.size() ? &mEntries[slot] : nullptr; }
    const DamageEntry* getEntry(uint32_t slot) const { return slot < mEntries.size() ? &mEntries[slot] : nullptr; }
    const std::vector<DamageEntry>& entries() const { return mEntries; }

    // What the ray casts share.
    GamePlayData* playData() const { return mPlayData; }
    RandomGenerator* random() const { return mRandom; }
    SceneCreator* sceneCreator() const { return mSceneCreator; }
    SceneContext* sceneContext() const { return mSceneContext; }
    Ogre::RaySceneQuery* rayQuery() const { return mRayQuery; }
    Ogre::Sphere& scratchSphere() { return mScratchSphere; }
    MeshRayCache& meshCache() { return *mMeshCache; }
    // Reads every mesh out of its buffers on each ray instead of using the cache: the reference the
    // cache is checked against.
    void setPerRayExtraction(bool perRay) { mPerRayExtraction = perRay; }
    bool perRayExtraction() const { return mPerRayExtraction; }

    // From hold to release nothing moves a registered body (the play tick holds them while its
    // shots fly), so the damage-body rays may find their bodies through a tree over the bodies'
    // world boxes instead of trying each one. The tree is built at the first ray after the hold
    // and again after a body is added; a removed body stays in it and is skipped as free. Holds
    // nest: the bodies are let go at the release that matches the first hold.
    void holdBodiesStill();
    void releaseBodies();
    bool bodiesHeldStill() const { return mStillHolds.held(); }
    // Holds the bodies still for its own life.
    using StillBodies = HoldScope<DamageRegistry, &DamageRegistry::holdBodiesStill, &DamageRegistry::releaseBodies>;
    // The bodies' tree while they are held still; null otherwise.
    struct BodyTree {
        struct Body {
            uint32_t slot = 0;
            MeshRayCache::Placement placement;  // where it stands
            Ogre::AxisAlignedBox box;           // its world box
        };
        std::vector<BoxTreeNode> nodes;  // over the world boxes of the bodies placed at the hold
        std::vector<Body> bodies;        // the leaves' bodies in leaf order
        std::vector<uint32_t> loose;     // slots whose world box is not finite: tried on every ray
        std::vector<Body> placed;        // kept for the next build, with the box corners and centres
        std::vector<Ogre::Vector3> boxMin, boxMax, centres;
        std::vector<uint32_t> order;
        std::vector<uint32_t> leafOf;  // by slot: its place in bodies at the last build, or UINT32_MAX
        float builtArea = 0.0f;        // the nodes' summed box areas just after the last build
    };
    // Built at the first hold and refitted at the next ones while the same bodies stand in it;
    // built anew when bodies come or go or the refitted boxes have grown past kRefitSlack times
    // their summed area at the build.
    const BodyTree* bodyTree();
    static constexpr float kRefitSlack = 1.5f;
    // How often the tree was built anew rather than refitted.
    uint32_t bodyTreeBuilds() const { return mTreeBuilds; }
    // The bodies' world positions by x while they are held still, for area damage; null otherwise.
    struct BodyPlaces {
        struct Place {
            float x;
            uint32_t slot;
        };
        std::vector<Place> byX;
        std::vector<uint32_t> loose;  // positions that are not finite numbers
    };
    const BodyPlaces* bodyPlaces();

private:
    // Where the slot's body stands in the list, or would.
    size_t actorBodyAt(uint32_t slot) const;
    // The slot's body, if listed, leaves the list and the sweep.
    void unlistActorBody(uint32_t slot);
    // The listed body's square across the ground where it stands now; false when it hangs on no
    // node or stands at no finite place.
    bool actorSquare(const ActorBodySlot& listed, ActorBodySweep::Square& square) const;
    void buildActorSweep();
    // The slot's body leaves the built sweep, or the bodies tried on every search.
    void forgetActorSlot(uint32_t slot);
    bool refitTree(float pad);
    static float treeArea(const std::vector<BoxTreeNode>& nodes);

    GamePlayData* mPlayData = nullptr;
    SceneCreator* mSceneCreator = nullptr;
    std::vector<DamageEntry> mEntries;
    Ogre::RaySceneQuery* mRayQuery = nullptr;
    Ogre::SceneManager* mSceneManager = nullptr;
    SceneContext* mSceneContext = nullptr;
    Ogre::Sphere mScratchSphere{Ogre::Vector3::ZERO, 0.0f};
    RandomGenerator* mRandom = nullptr;
    DificultyData* mDifficulty = nullptr;
    std::unique_ptr<MeshRayCache> mMeshCache;
    bool mPerRayExtraction = false;
    HoldCount mStillHolds;
    bool mTreeBuilt = false;
    uint32_t mTreeBuilds = 0;
    BodyTree mTree;
    bool mPlacesBuilt = false;
    BodyPlaces mPlaces;
    std::vector<uint32_t> mNear;
    std::vector<ActorBodySlot> mActorBodies;
    HoldCount mActorTracks;
    bool mActorScan = false;
    bool mSweepBuilt = false;
    uint32_t mSweepBuilds = 0;
    ActorBodySweep mSweep;
    std::vector<ActorBodySweep::Square> mSquares;  // kept for the next build
    std::vector<uint32_t> mUnswept;     // slots of the listed bodies the sweep does not hold
    std::vector<uint32_t> mActorsNear;  // the last search's answer
};
